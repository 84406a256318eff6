#pragma once

// TClipperPath: the outline of a set of axis-aligned rectangles. Rectangles
// are added one by one (their corners rounded to whole numbers, halves to the
// even neighbour); drawing clips them with the chosen operation (the image-map
// tracker uses the union, so that touching or overlapping rectangles become
// one region with one outline) and strokes or fills the polygons that come
// out, each as one closed figure of one path.
//
// Nothing is removed once added: build one, add its rectangles, draw it (as
// often as wanted) and free it.

#include "platform/types.h"

#include <cstdint>
#include <memory>

namespace mirelo {

struct TBrush;
class TCanvas;
class TPathData;
struct TStrokeBrush;

namespace platform {
class TPolygonClipper;
}

class TClipperPath {
public:
    enum class TPathClipType { pctIntersection, pctUnion, pctDifference, pctXor };

    TClipperPath();
    ~TClipperPath();
    TClipperPath(const TClipperPath&) = delete;
    TClipperPath& operator=(const TClipperPath&) = delete;

    // Adds R as one closed subject polygon: (Left, Top), (Right, Top),
    // (Right, Bottom), (Left, Bottom), each coordinate rounded.
    void AddRectangle(const TRectF& R);
    // Rectangles added (those without area add nothing).
    int32_t Count() const;

    // The clipped outline as path data: one figure per polygon of the
    // solution, every point moved by -AWidth / 2 on both axes. False (and an
    // empty path) when the clipping fails.
    bool BuildPath(TPathClipType AType, float AWidth, TPathData& APath) const;
    // Strokes the outline (points moved by half the stroke's thickness) with
    // ABrush, or with the canvas's stroke when there is none; opacity 0..1.
    void DrawPath(TCanvas& ACanvas, TPathClipType AType, float AOpacity, const TStrokeBrush* ABrush = nullptr) const;
    // Fills the outline with ABrush, or with the canvas's fill.
    void FillPath(TCanvas& ACanvas, TPathClipType AType, float AOpacity, const TBrush* ABrush = nullptr) const;

private:
    std::unique_ptr<platform::TPolygonClipper> FClipper;
};

} // namespace mirelo
