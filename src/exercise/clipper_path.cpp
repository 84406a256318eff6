/*
 * Turns a set of rectangles into paintable outlines. AddRectangle gives the owned polygon clipper
 * one integer polygon per rectangle. BuildPath runs the chosen clip operation and copies each
 * resulting polygon into a closed figure of a path. DrawPath and FillPath build that path and
 * paint it on a canvas; polygons only accumulate.
 */
#include "exercise/clipper_path.h"

#include "platform/arith.h"
#include "platform/canvas.h"
#include "platform/path_data.h"
#include "platform/polygon_clip.h"

#include <vector>

namespace mirelo {

namespace {

platform::TClipOperation Operation(TClipperPath::TPathClipType AType)
{
    switch (AType) {
    case TClipperPath::TPathClipType::pctIntersection:
        return platform::TClipOperation::Intersection;
    case TClipperPath::TPathClipType::pctDifference:
        return platform::TClipOperation::Difference;
    case TClipperPath::TPathClipType::pctXor:
        return platform::TClipOperation::Xor;
    case TClipperPath::TPathClipType::pctUnion:
        break;
    }
    // pctUnion and any value not listed above map to Union.
    return platform::TClipOperation::Union;
}

} // namespace

TClipperPath::TClipperPath()
    : FClipper(std::make_unique<platform::TPolygonClipper>())
{
}

TClipperPath::~TClipperPath() = default;

void TClipperPath::AddRectangle(const TRectF& R)
{
    const int64_t l = Round(R.Left), t = Round(R.Top), r = Round(R.Right), b = Round(R.Bottom);
    FClipper->AddPolygon({ { l, t }, { r, t }, { r, b }, { l, b } });
}

int32_t TClipperPath::Count() const { return FClipper->Count(); }

bool TClipperPath::BuildPath(TPathClipType AType, float AWidth, TPathData& APath) const
{
    // Cleared first, so a failed clip leaves an empty path.
    APath.Clear();
    std::vector<platform::TClipPolygon> solution;
    if (!FClipper->Execute(Operation(AType), solution))
        return false;
    // With a stroke thickness of 3, every point moves by -1.5 on both axes. FillPath passes 0, so
    // filled outlines stay in place.
    const float d = AWidth / 2;
    for (const platform::TClipPolygon& polygon : solution) {
        // front() below needs at least one point, so empty polygons are skipped.
        if (polygon.empty())
            continue;
        APath.MoveTo({ float(polygon.front().X) - d, float(polygon.front().Y) - d });
        for (size_t i = 1; i < polygon.size(); ++i)
            APath.LineTo({ float(polygon[i].X) - d, float(polygon[i].Y) - d });
        APath.ClosePath();
    }
    return true;
}

void TClipperPath::DrawPath(TCanvas& ACanvas, TPathClipType AType, float AOpacity, const TStrokeBrush* ABrush) const
{
    TPathData path;
    if (!BuildPath(AType, ACanvas.Stroke().Thickness, path))
        return;
    if (!ABrush) {
        ACanvas.DrawPath(path, AOpacity);
        return;
    }
    // The canvas's own stroke is swapped out only for this call and put back afterwards; FillPath
    // does the same with the fill.
    const TStrokeBrush saved = ACanvas.Stroke();
    ACanvas.Stroke() = *ABrush;
    ACanvas.DrawPath(path, AOpacity);
    ACanvas.Stroke() = saved;
}

void TClipperPath::FillPath(TCanvas& ACanvas, TPathClipType AType, float AOpacity, const TBrush* ABrush) const
{
    TPathData path;
    if (!BuildPath(AType, 0, path))
        return;
    if (!ABrush) {
        ACanvas.FillPath(path, AOpacity);
        return;
    }
    const TBrush saved = ACanvas.Fill();
    ACanvas.Fill() = *ABrush;
    ACanvas.FillPath(path, AOpacity);
    ACanvas.Fill() = saved;
}

} // namespace mirelo
