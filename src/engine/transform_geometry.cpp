/*
 * Implements the bounds and inverse-mapping pairs declared in the header with a few small helpers.
 * Pivot turns the fractional centre into pixels, Flip mirrors a vector on the flipped axes, and
 * Turn rotates it. BoundsOf folds four mapped corners into one rectangle at the object's position
 * and replaces any non-finite result. Forward bounds map the four local corners and then offset
 * them by the position. Inverses subtract the position first, undo the steps in reverse order and
 * pass the result through LocalOrNone. The skewed variants build a TMatrix chain instead and map
 * the corners through it in MatrixBounds.
 */
#include "engine/transform_geometry.h"

#include "engine/vx_obj_base.h"
#include "platform/arith.h"
#include "platform/matrix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace mirelo {

namespace {

constexpr float kDegToRad = float(std::numbers::pi / 180.0);

// Example: C = (0.5, 0.5) on a 100 x 40 object gives the pivot (50, 20).
TPointF Pivot(const TTransformFrame& Obj, TPointF C) { return { C.X * Obj.Width, C.Y * Obj.Height }; }

// Example: (1, 0) turned by 90 gives about (0, 1), which is a quarter turn clockwise when y grows
// downward.
TPointF Turn(TPointF v, float angle)
{
    const float a = angle * kDegToRad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return { v.X * c - v.Y * s, v.X * s + v.Y * c };
}

// Callers pass vectors measured from the pivot, so the mirror is about the pivot. Applying the
// flip twice restores the vector, which is why the forward and inverse paths both use this one
// function.
TPointF Flip(TPointF v, const TTransformFrame& Obj)
{
    if (Obj.FlippedX)
        v.X = -v.X;
    if (Obj.FlippedY)
        v.Y = -v.Y;
    return v;
}

bool IsFinite(TPointF p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// Example: a NaN angle makes the turned point NaN, so the caller gets NoLocalPoint and the hit
// test misses.
TPointF LocalOrNone(TPointF p) { return IsFinite(p) ? p : NoLocalPoint; }

// A scale without an inverse: 0, or not finite.
bool IsSingularScale(float sx, float sy)
{
    // This is checked before any division by the scale, so the inverses never divide by 0 or
    // produce NaN from an infinite scale.
    return sx == 0.0f || sy == 0.0f || !std::isfinite(sx) || !std::isfinite(sy);
}

// The shear of the orientation by distance degrees about the pivot's line.
TMatrix Shear(bool orientation, float distance, TPointF P)
{
    // Example: a distance of 45 gives t of about 1, so with P.Y = 20 a point at y = 30 moves 10
    // along x. A distance of 0 gives t = 0 and the identity matrix.
    const float t = std::tan(distance * kDegToRad);
    TMatrix m;
    if (!orientation) {
        m.m21 = t; // x' = x + t (y - P.Y)
        m.m31 = -t * P.Y;
    } else {
        m.m12 = t; // y' = y + t (x - P.X)
        m.m32 = -t * P.X;
    }
    return m;
}

// Translation by -P, turning by angle, translation by +P.
TMatrix TurnAbout(TPointF P, float angle)
{
    return TMatrix::CreateTranslation(-P.X, -P.Y) * TMatrix::CreateRotation(angle * kDegToRad)
        * TMatrix::CreateTranslation(P.X, P.Y);
}

// The four corners of (0, 0, W, H) relative to the object's corner, in the
// order (left, top), (right, top), (left, bottom), (right, bottom).
std::array<TPointF, 4> LocalCorners(float width, float height)
{
    return { TPointF { 0, 0 }, TPointF { width, 0 }, TPointF { 0, height }, TPointF { width, height } };
}

// The bounding rectangle of the corners moved by (dx, dy); the empty rectangle
// at (dx, dy) (or at the origin) when anything is not finite.
TRectF BoundsOf(const std::array<TPointF, 4>& corners, float dx, float dy)
{
    // The first corner seeds the rectangle, so min and max need no sentinel values.
    TRectF r { corners[0].X, corners[0].Y, corners[0].X, corners[0].Y };
    bool finite = std::isfinite(dx) && std::isfinite(dy);
    for (const TPointF& p : corners) {
        finite = finite && IsFinite(p);
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    // An infinite or NaN offset cannot place even an empty rectangle, so the default rectangle is
    // returned instead.
    if (!finite) {
        if (!std::isfinite(dx) || !std::isfinite(dy))
            return {};
        return { dx, dy, dx, dy };
    }
    // Finite corners plus a huge finite offset can still overflow to infinity, hence the second
    // check after the offset.
    r.Offset(dx, dy);
    if (!std::isfinite(r.Left) || !std::isfinite(r.Top) || !std::isfinite(r.Right) || !std::isfinite(r.Bottom))
        return { dx, dy, dx, dy };
    return r;
}

TRectF MatrixBounds(const TTransformFrame& Obj, const TMatrix& M)
{
    // The corners span Width x Height from (0, 0), not ObjRect.
    std::array<TPointF, 4> corners = LocalCorners(Obj.Width, Obj.Height);
    for (TPointF& p : corners)
        p = M.Map(p);
    return BoundsOf(corners, Obj.X, Obj.Y);
}

} // namespace

TTransformFrame TTransformFrame::Make(float x, float y, float width, float height, int32_t flipX, int32_t flipY)
{
    TTransformFrame frame;
    frame.X = x;
    frame.Y = y;
    frame.Width = width;
    frame.Height = height;
    // Only a negative factor mirrors; 0 and positive factors leave the axis as it is.
    frame.FlippedX = flipX < 0;
    frame.FlippedY = flipY < 0;
    // This is the default rectangle; TransformFrameOf replaces it with the object's own.
    frame.ObjRect = { x, y, x + width, y + height };
    return frame;
}

TTransformFrame TransformFrameOf(const TVXObjBase& Obj)
{
    TTransformFrame frame = TTransformFrame::Make(Obj.Fx, Obj.Fy, float(Obj.FWidth), float(Obj.FHeight), Obj.FFlipX,
                                                  Obj.FFlipY);
    // The object's ObjRect may differ from (x, y, x + w, y + h); only ScaleRotateBounds reads it.
    frame.ObjRect = Obj.ObjRect();
    return frame;
}

TPointF ScaleRotatePoint(float X, float Y, const TTransformFrame& Obj, TPointF C, float angle, float sx, float sy)
{
    const TPointF P = Pivot(Obj, C);
    // Example: 100 x 40 object, centre pivot (50, 20), point (60, 20), sx = 2. The scaled vector
    // is (20, 0); a 90 degree turn gives about (0, 20); adding the pivot gives (50, 40).
    const TPointF v = Turn(Flip({ (X - P.X) * sx, (Y - P.Y) * sy }, Obj), angle);
    // A forward point has no "outside" answer: a non-finite one stays at the pivot.
    const TPointF result { v.X + P.X, v.Y + P.Y };
    return IsFinite(result) ? result : (IsFinite(P) ? P : TPointF {});
}

TRectF ScaleRotateBounds(const TTransformFrame& Obj, TPointF C, float angle, float sx, float sy)
{
    // The corner size and the final offset come from ObjRect (R.Left, R.Top), not from X, Y, Width
    // and Height.
    const TRectF& R = Obj.ObjRect;
    const TPointF P = Pivot(Obj, C);
    std::array<TPointF, 4> corners = LocalCorners(R.Width(), R.Height());
    for (TPointF& corner : corners) {
        const TPointF v = Turn(Flip({ (corner.X - P.X) * sx, (corner.Y - P.Y) * sy }, Obj), angle);
        corner = { v.X + P.X, v.Y + P.Y };
    }
    return BoundsOf(corners, R.Left, R.Top);
}

TPointF UnscaleRotatePoint(float X, float Y, const TTransformFrame& Obj, TPointF C, float angle, float sx, float sy)
{
    if (IsSingularScale(sx, sy))
        return NoLocalPoint;
    const TPointF P = Pivot(Obj, C);
    // The forward steps in reverse: remove position and pivot, turn by -angle, then flip.
    const TPointF v = Flip(Turn({ X - Obj.X - P.X, Y - Obj.Y - P.Y }, -angle), Obj);
    const TPointF u { v.X + P.X, v.Y + P.Y };
    const float W = Obj.Width;
    const float H = Obj.Height;
    // This solves u = (x - P) s + P for x, giving x = u / s + C W (1 - 1 / s). Example: W = 100, C
    // = 0.5, s = 2, u = 70 gives 35 + 25 = 60, and forward 60 maps back to 70.
    return LocalOrNone({ u.X / sx + (W - W / sx) * C.X, u.Y / sy + (H - H / sy) * C.Y });
}

TRectF RotateBounds(const TTransformFrame& Obj, TPointF C, float angle)
{
    const TPointF P = Pivot(Obj, C);
    std::array<TPointF, 4> corners = LocalCorners(Obj.Width, Obj.Height);
    for (TPointF& corner : corners) {
        const TPointF v = Turn(Flip({ corner.X - P.X, corner.Y - P.Y }, Obj), angle);
        corner = { v.X + P.X, v.Y + P.Y };
    }
    return BoundsOf(corners, Obj.X, Obj.Y);
}

TPointF UnrotatePoint(float X, float Y, const TTransformFrame& Obj, TPointF C, float angle)
{
    const TPointF P = Pivot(Obj, C);
    const TPointF v = Flip(Turn({ X - Obj.X - P.X, Y - Obj.Y - P.Y }, -angle), Obj);
    return LocalOrNone({ v.X + P.X, v.Y + P.Y });
}

TRectF RotateSkewBounds(const TTransformFrame& Obj, float angle, bool skew, bool orientation, float distance, TPointF C)
{
    const TPointF P = Pivot(Obj, C);
    // With no shear a plain turn is enough. This path, like the matrix path, ignores the flips.
    if (!skew || distance == 0.0f) {
        std::array<TPointF, 4> corners = LocalCorners(Obj.Width, Obj.Height);
        for (TPointF& corner : corners) {
            const TPointF v = Turn({ corner.X - P.X, corner.Y - P.Y }, angle);
            corner = { v.X + P.X, v.Y + P.Y };
        }
        return BoundsOf(corners, Obj.X, Obj.Y);
    }
    return MatrixBounds(Obj, TurnAbout(P, angle) * Shear(orientation, distance, P));
}

TPointF UnrotateSkewPoint(float X, float Y, const TTransformFrame& Obj, float angle, bool skew, bool orientation,
                          float distance, TPointF C)
{
    const TPointF P = Pivot(Obj, C);
    if (!skew || distance == 0.0f) {
        const TPointF v = Turn({ X - Obj.X - P.X, Y - Obj.Y - P.Y }, -angle);
        return LocalOrNone({ v.X + P.X, v.Y + P.Y });
    }
    // The matrix is built in the same product order as the forward chain, only with negated angle
    // and distance.
    const TMatrix M = TurnAbout(P, -angle) * Shear(orientation, -distance, P);
    return LocalOrNone(M.Map({ X - Obj.X, Y - Obj.Y }));
}

TRectF RotateSkewBoundsCentered(const TTransformFrame& Obj, float angle, bool skew, bool orientation, float distance)
{
    return RotateSkewBounds(Obj, angle, skew, orientation, distance, CentrePoint);
}

TPointF UnrotateSkewPointCentered(float X, float Y, const TTransformFrame& Obj, float angle, bool skew,
                                  bool orientation, float distance)
{
    return UnrotateSkewPoint(X, Y, Obj, angle, skew, orientation, distance, CentrePoint);
}

TRectF ScaleRotateSkewBounds(const TTransformFrame& Obj, float angle, TPointF scale, bool /*skew*/, bool orientation,
                             float distance, TPointF C)
{
    const TPointF P = Pivot(Obj, C);
    // The shear is always part of the chain; distance 0 makes it the identity, so the skew flag is
    // not needed.
    const TMatrix M = TMatrix::CreateTranslation(-P.X, -P.Y) * TMatrix::CreateScaling(scale.X, scale.Y)
        * TMatrix::CreateRotation(angle * kDegToRad) * TMatrix::CreateTranslation(P.X, P.Y)
        * Shear(orientation, distance, P);
    return MatrixBounds(Obj, M);
}

TPointF UnscaleRotateSkewPoint(float X, float Y, const TTransformFrame& Obj, float angle, TPointF scale, bool /*skew*/,
                               bool orientation, float distance, TPointF C)
{
    if (IsSingularScale(scale.X, scale.Y))
        return NoLocalPoint;
    const TPointF P = Pivot(Obj, C);
    // The reciprocals are finite here because singular scales returned earlier.
    const TMatrix M = TMatrix::CreateTranslation(-P.X, -P.Y) * TMatrix::CreateScaling(1.0f / scale.X, 1.0f / scale.Y)
        * TMatrix::CreateRotation(-angle * kDegToRad) * TMatrix::CreateTranslation(P.X, P.Y)
        * Shear(orientation, -distance, P);
    // The matrix works in object-relative coordinates, so the position is removed before mapping.
    return LocalOrNone(M.Map({ X - Obj.X, Y - Obj.Y }));
}

bool LocalPixel(TPointF local, int32_t width, int32_t height, TPoint& pixel)
{
    // NoLocalPoint rounds to a large negative pixel, so it always fails the range test. Example:
    // (2.5, 3.4) rounds to (2, 3) with halves going to even.
    pixel = {Round(local.X), Round(local.Y)};
    return pixel.X >= 0 && pixel.Y >= 0 && pixel.X < width && pixel.Y < height;
}

} // namespace mirelo
