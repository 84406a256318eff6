/*
 * Holds a range's rectangles and paints them, or reports its ends, each shifted by the origin.
 */
#include "document/fe_selection.h"

#include "platform/canvas.h"

namespace mirelo {

void TDocumentSelection::Clear()
{
    List.clear();
    FOrigin = {};
}

void TDocumentSelection::Draw(TCanvas& Canvas) const
{
    if (List.empty())
        return;
    Canvas.Fill().Kind = TBrushKind::Solid;
    Canvas.Fill().Color = FColor;
    for (TRectF r : List) {
        r.Offset(FOrigin.X, FOrigin.Y);
        // Zero radii give square corners; FOpacity sets the fill's opacity.
        Canvas.FillRect(r, 0, 0, 0, FOpacity);
    }
}

TPointF TDocumentSelection::GetSelStartPoint() const
{
    if (List.empty())
        return {};
    // Example: a first rectangle at (10, 20) with origin (0, -5) gives (10, 15).
    return { List.front().Left + FOrigin.X, List.front().Top + FOrigin.Y };
}

TPointF TDocumentSelection::GetSelEndPoint() const
{
    if (List.empty())
        return {};
    return { List.back().Right + FOrigin.X, List.back().Bottom + FOrigin.Y };
}

} // namespace mirelo
