/*
 * Converts the value types to their Qt counterparts.
 */
#include "platform/types.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

namespace mirelo {

QPointF TPointF::ToQt() const { return QPointF(X, Y); }

QSizeF TSizeF::ToQt() const { return QSizeF(Width, Height); }

// QRect's right edge is inclusive, so TRect {0,0,10,10} becomes a 10 by 10 QRect whose right() is
// 9.
QRect TRect::ToQt() const { return QRect(Left, Top, Width(), Height()); }

QRectF TRectF::ToQt() const { return QRectF(Left, Top, Width(), Height()); }

TRectF TRectF::FromQt(const QRectF& r)
{
    return TRectF { float(r.left()), float(r.top()), float(r.right()), float(r.bottom()) };
}

} // namespace mirelo
