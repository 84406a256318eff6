#pragma once

// TPolygonClipper: boolean operations on polygons of integer points (union,
// intersection, difference, exclusive or) with the non-zero fill rule, so that
// a set of overlapping or touching rectangles becomes the outlines of the
// regions they cover. The clipping itself is the Clipper library's
// (polyclipping); only its backend (clipper/) sees that library.
//
// Coordinates are whole numbers; |x| and |y| up to 2^62 - 1. Polygons are
// closed; a polygon of fewer than three distinct points or without area adds
// nothing.

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo::platform {

struct TClipPoint {
    int64_t X = 0;
    int64_t Y = 0;
    friend bool operator==(const TClipPoint&, const TClipPoint&) = default;
};
using TClipPolygon = std::vector<TClipPoint>;

// The same meaning and order as the library's clip types.
enum class TClipOperation { Intersection, Union, Difference, Xor };

class TPolygonClipper {
public:
    TPolygonClipper();
    ~TPolygonClipper();
    TPolygonClipper(const TPolygonClipper&) = delete;
    TPolygonClipper& operator=(const TPolygonClipper&) = delete;

    // Adds a closed polygon as a subject (or, with clip set, as a clip
    // polygon). False when it adds nothing: too few points, no area, or a
    // coordinate out of range.
    bool AddPolygon(const TClipPolygon& polygon, bool clip = false);
    // Forgets every polygon.
    void Clear();
    // The polygons added so far, subjects and clips.
    int32_t Count() const { return FCount; }

    // Runs the operation on everything added (which stays added) with the
    // non-zero fill rule for subjects and clips, into solution (replaced).
    // Nothing added gives an empty solution. False when the library reports
    // a failure; solution is then empty.
    bool Execute(TClipOperation operation, std::vector<TClipPolygon>& solution) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    int32_t FCount = 0;
};

} // namespace mirelo::platform
