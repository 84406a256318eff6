#include "platform/matrix.h"

#include <QTransform>

namespace mirelo {

QTransform TMatrix::ToQt() const { return QTransform(m11, m12, m13, m21, m22, m23, m31, m32, m33); }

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
