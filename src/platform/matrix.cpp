#include "platform/matrix.h"

#include <QTransform>

namespace mirelo {

QTransform TMatrix::ToQt() const
{
    // A plain move, the usual matrix of a picture, goes in already typed: the
    // raster engine asks for the type of every matrix it is given.
    if (m11 == 1 && m12 == 0 && m13 == 0 && m21 == 0 && m22 == 1 && m23 == 0 && m33 == 1)
        return QTransform::fromTranslate(m31, m32);
    return QTransform(m11, m12, m13, m21, m22, m23, m31, m32, m33);
}

TMatrix TMatrix::FromQt(const QTransform& t)
{
    TMatrix m;
    m.m11 = float(t.m11());
    m.m12 = float(t.m12());
    m.m13 = float(t.m13());
    m.m21 = float(t.m21());
    m.m22 = float(t.m22());
    m.m23 = float(t.m23());
    m.m31 = float(t.m31());
    m.m32 = float(t.m32());
    m.m33 = float(t.m33());
    return m;
}

} // namespace mirelo
