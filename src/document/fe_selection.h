#pragma once

// TDocumentSelection: a range of a formatted document shown over its drawn
// text as translucent rectangles, one per line piece of the range. The
// document viewer keeps three: the selection, the highlight and the marked
// ranges. The rectangles are in document (or page) coordinates, in range
// order; Origin is added to each when drawn, so that the scroll position and
// the overscroll shift move them with the text.

#include "platform/types.h"

#include <cstdint>
#include <vector>

namespace mirelo {

class TCanvas;

class TDocumentSelection {
public:
    // 0.3 opaque, the colour $FF0050A0, no origin.
    TDocumentSelection() = default;

    int32_t Count() const { return int32_t(List.size()); }
    void AddRect(const TRectF& Rt) { List.push_back(Rt); }
    // Empties the list and resets the origin to (0, 0).
    void Clear();
    // Fills every rectangle moved by Origin with Color at Opacity (square corners).
    void Draw(TCanvas& Canvas) const;
    // The top-left corner of the first rectangle and the bottom-right corner
    // of the last, moved by Origin; (0, 0) without rectangles.
    TPointF GetSelStartPoint() const;
    TPointF GetSelEndPoint() const;

    float Opacity() const { return FOpacity; }
    void SetOpacity(float Value) { FOpacity = Value; }
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value) { FColor = Value; }
    TPointF Origin() const { return FOrigin; }
    void SetOrigin(TPointF Value) { FOrigin = Value; }

    std::vector<TRectF> List;

private:
    float FOpacity = 0.3f;
    TAlphaColor FColor = 0xFF0050A0u;
    TPointF FOrigin;
};

} // namespace mirelo
