// The polygon clipper over the Clipper library (polyclipping 6).

#include "platform/polygon_clip.h"

#include <clipper.hpp>

namespace mirelo::platform {

// Holds the library object behind the pointer, so the header needs no library include.
struct TPolygonClipper::TImpl {
    // Execute does not change what was added, but the library's call is not const.
    mutable ClipperLib::Clipper Clipper;
};

TPolygonClipper::TPolygonClipper()
    : FImpl(std::make_unique<TImpl>())
{
}

TPolygonClipper::~TPolygonClipper() = default;

bool TPolygonClipper::AddPolygon(const TClipPolygon& polygon, bool clip)
{
    // Coordinates are copied into the library's integer type, and every path is added closed (the
    // last argument), as a subject or, with clip set, as a clip polygon.
    ClipperLib::Path path;
    path.reserve(polygon.size());
    for (const TClipPoint& p : polygon)
        path.emplace_back(ClipperLib::cInt(p.X), ClipperLib::cInt(p.Y));
    try {
        // A path that the library refuses returns false and is not counted.
        if (!FImpl->Clipper.AddPath(path, clip ? ClipperLib::ptClip : ClipperLib::ptSubject, true))
            return false;
    } catch (const ClipperLib::clipperException&) {
        return false; // a coordinate out of the library's range
    }
    // FCount counts only accepted polygons; Execute relies on it to tell an empty clipper apart.
    ++FCount;
    return true;
}

void TPolygonClipper::Clear()
{
    FImpl->Clipper.Clear();
    FCount = 0;
}

bool TPolygonClipper::Execute(TClipOperation operation, std::vector<TClipPolygon>& solution) const
{
    // Cleared first, so the solution is empty after every failure.
    solution.clear();
    if (FCount == 0)
        return true; // nothing added: an empty solution (the library calls that a failure)
    // Starting from ctUnion covers an operation value outside the four cases.
    ClipperLib::ClipType type = ClipperLib::ctUnion;
    switch (operation) {
    case TClipOperation::Intersection:
        type = ClipperLib::ctIntersection;
        break;
    case TClipOperation::Union:
        type = ClipperLib::ctUnion;
        break;
    case TClipOperation::Difference:
        type = ClipperLib::ctDifference;
        break;
    case TClipOperation::Xor:
        type = ClipperLib::ctXor;
        break;
    }
    ClipperLib::Paths paths;
    try {
        // Non-zero filling for subjects and clips alike: an area covered by overlapping polygons
        // of one set counts as inside.
        if (!FImpl->Clipper.Execute(type, paths, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
            return false;
    } catch (const ClipperLib::clipperException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    solution.reserve(paths.size());
    // Each output path becomes one polygon, its coordinates widened back to int64_t.
    for (const ClipperLib::Path& path : paths) {
        TClipPolygon polygon;
        polygon.reserve(path.size());
        for (const ClipperLib::IntPoint& p : path)
            polygon.push_back({ int64_t(p.X), int64_t(p.Y) });
        solution.push_back(std::move(polygon));
    }
    return true;
}

} // namespace mirelo::platform
