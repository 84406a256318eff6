#pragma once

// TMatrix: a 2-D affine transform in the row-vector convention (a point is
// multiplied on the left: p' = p × M), so A * B applies A first and then B. Single
// precision, as the drawing code computes in it. QTransform uses the same
// convention.

#include "platform/types.h"

#include <cmath>

class QTransform;

namespace mirelo {

struct TMatrix {
    float m11 = 1, m12 = 0, m13 = 0;
    float m21 = 0, m22 = 1, m23 = 0;
    float m31 = 0, m32 = 0, m33 = 1;

    static TMatrix Identity() { return {}; }
    static TMatrix CreateTranslation(float dx, float dy)
    {
        TMatrix m;
        m.m31 = dx;
        m.m32 = dy;
        return m;
    }
    static TMatrix CreateScaling(float sx, float sy)
    {
        TMatrix m;
        m.m11 = sx;
        m.m22 = sy;
        return m;
    }
    // Turns by angle radians: x' = x cos − y sin, y' = x sin + y cos (clockwise on
    // a screen whose y axis points down).
    static TMatrix CreateRotation(float angle)
    {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        TMatrix m;
        m.m11 = c;
        m.m12 = s;
        m.m21 = -s;
        m.m22 = c;
        return m;
    }

    // this applied first, then other.
    TMatrix operator*(const TMatrix& o) const
    {
        TMatrix r;
        r.m11 = m11 * o.m11 + m12 * o.m21 + m13 * o.m31;
        r.m12 = m11 * o.m12 + m12 * o.m22 + m13 * o.m32;
        r.m13 = m11 * o.m13 + m12 * o.m23 + m13 * o.m33;
        r.m21 = m21 * o.m11 + m22 * o.m21 + m23 * o.m31;
        r.m22 = m21 * o.m12 + m22 * o.m22 + m23 * o.m32;
        r.m23 = m21 * o.m13 + m22 * o.m23 + m23 * o.m33;
        r.m31 = m31 * o.m11 + m32 * o.m21 + m33 * o.m31;
        r.m32 = m31 * o.m12 + m32 * o.m22 + m33 * o.m32;
        r.m33 = m31 * o.m13 + m32 * o.m23 + m33 * o.m33;
        return r;
    }

    TPointF Map(TPointF p) const { return { p.X * m11 + p.Y * m21 + m31, p.X * m12 + p.Y * m22 + m32 }; }

    bool IsIdentity() const { return *this == TMatrix {}; }
    // No element is infinite or NaN.
    bool IsFinite() const
    {
        return std::isfinite(m11) && std::isfinite(m12) && std::isfinite(m13) && std::isfinite(m21) && std::isfinite(m22)
            && std::isfinite(m23) && std::isfinite(m31) && std::isfinite(m32) && std::isfinite(m33);
    }
    friend bool operator==(const TMatrix&, const TMatrix&) = default;

    QTransform ToQt() const;
    static TMatrix FromQt(const QTransform& t);
};

} // namespace mirelo
