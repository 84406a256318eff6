#pragma once

// TPathData: a figure of lines and curves to fill or stroke, over QPainterPath.

#include "platform/types.h"

#include <QPainterPath>

namespace mirelo {

class TPathData {
public:
    void MoveTo(TPointF p) { FPath.moveTo(p.X, p.Y); }
    void LineTo(TPointF p) { FPath.lineTo(p.X, p.Y); }
    void QuadCurveTo(TPointF control, TPointF end) { FPath.quadTo(control.X, control.Y, end.X, end.Y); }
    void CurveTo(TPointF c1, TPointF c2, TPointF end) { FPath.cubicTo(c1.X, c1.Y, c2.X, c2.Y, end.X, end.Y); }
    void ClosePath() { FPath.closeSubpath(); }
    void AddRectangle(const TRectF& r) { FPath.addRect(r.ToQt()); }
    void AddEllipse(const TRectF& r) { FPath.addEllipse(r.ToQt()); }
    void Clear() { FPath.clear(); }
    bool IsEmpty() const { return FPath.isEmpty(); }
    TRectF GetBounds() const { return TRectF::FromQt(FPath.boundingRect()); }

    const QPainterPath& Path() const { return FPath; }
    QPainterPath& Path() { return FPath; }

private:
    QPainterPath FPath;
};

} // namespace mirelo
