/*
 * Computes geometry on compass angles: reducing angles and sorting them into octants, finding
 * where a ray from inside a rectangle meets an edge line, and the angle and distance between two
 * points. RayRectExit builds on the rest: AngleOctant picks the edge and formula, ReducedAngle
 * feeds the tangents, and Offset and Clamp32 keep the far meeting points of steep rays within 32
 * bits.
 */
#include "equation/geometry.h"

#include "platform/arith.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo {

namespace {

constexpr double kPi = 3.141592653589793;

double DegToRad(double degrees) { return degrees * kPi / 180; }
double RadToDeg(double radians) { return radians * 180 / kPi; }
double TanDeg(double degrees) { return std::tan(DegToRad(degrees)); }

// base + round(delta), halves to even, kept inside the 32-bit range: a ray
// nearly parallel to its edge meets it very far away.
int32_t Offset(int64_t base, double delta)
{
    // A NaN offset counts as none, and the clamp keeps base plus the rounded offset well inside 64
    // bits before the 32-bit clamp.
    if (std::isnan(delta))
        delta = 0;
    delta = std::clamp(delta, -1e12, 1e12);
    const int64_t r = base + Round64(delta);
    return int32_t(std::clamp<int64_t>(r, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double ReducedAngle(double angle)
{
    // Only one 360 is added, so −90 becomes 270 but −400 stays −40, which AngleOctant answers with
    // 0.
    if (angle < 0)
        angle += 360;
    return FloatModulo(angle, 360);
}

// Equal within a relative tolerance, computed in single precision.
bool SameSingle(float a, float b)
{
    // The tolerance is 0.0001 of the smaller magnitude, at least 0.0001: 1000 and 1000.05 compare
    // equal (tolerance 0.1).
    const float tolerance = std::max(std::min(std::fabs(a), std::fabs(b)) * 0.0001f, 0.0001f);
    return std::fabs(a - b) <= tolerance;
}

} // namespace

double FloatModulo(double value, int32_t divisor)
{
    if (divisor == 0)
        return value;
    // fmod is exact and equals value − trunc(trunc(value) / divisor) × divisor
    // for a whole divisor; + 0.0 turns a zero result's sign positive.
    return std::fmod(value, double(divisor)) + 0.0;
}

int32_t AngleOctant(double angle)
{
    const double a = ReducedAngle(angle);
    if (a == 0)
        return 0;
    static constexpr int32_t kEdges[] = { 45, 90, 135, 180, 225, 270, 315, 360 };
    double low = 0;
    // An angle strictly between two edges answers its octant number, one exactly on an edge
    // answers the edge in degrees: 100 gives 3, 135 gives 135.
    for (int32_t i = 0; i < 8; ++i) {
        const double high = kEdges[i];
        if (a > low && a < high)
            return i + 1;
        if (a == high && high < 360)
            return kEdges[i];
        low = high;
    }
    return 0;
}

TPoint RayRectExit(double angle, int32_t X, int32_t Y, const TRect& R)
{
    if (!(R.Left <= X && X < R.Right && R.Top <= Y && Y < R.Bottom))
        return { X, Y };
    const int32_t c = AngleOctant(angle);
    const double h = ReducedAngle(angle);
    int64_t L = R.Left, T = R.Top;
    const int64_t Rt = R.Right, B = R.Bottom;
    // A point on the left or top edge would be 0 from it; moving the edge out 10 gives the ray a
    // distance to cover along it.
    if (X == R.Left)
        L = int64_t(X) - 10;
    if (Y == R.Top)
        T = int64_t(Y) - 10;
    const double dTop = double(int64_t(Y) - T);
    const double dBottom = double(B - Y);
    const double dLeft = double(int64_t(X) - L);
    const double dRight = double(Rt - X);
    switch (c) {
    case 0:
        return { X, Clamp32(T) };
    case 1:
    case 45:
        // Top edge, x moving by tan h times the height above the point: from (50, 100) in (0, 0,
        // 200, 200) at 45 degrees, 50 + 1 × 100 gives (150, 0).
        return { Offset(X, TanDeg(h) * dTop), Clamp32(T) };
    case 2:
        return { Offset(X, dTop / TanDeg(90 - h)), Clamp32(T) };
    case 90:
        return { Clamp32(Rt), Y };
    case 3:
    case 135:
        return { Clamp32(Rt), Offset(Y, TanDeg(h - 90) * dRight) };
    case 4:
        return { Offset(X, TanDeg(180 - h) * dBottom), Clamp32(B) };
    case 180:
        return { X, Clamp32(B) };
    case 5:
    case 225:
        return { Offset(X, -TanDeg(h - 180) * dBottom), Clamp32(B) };
    case 6:
        return { Clamp32(L), Offset(Y, TanDeg(270 - h) * dLeft) };
    case 270:
        return { Clamp32(L), Y };
    case 7:
    case 315:
        return { Clamp32(L), Offset(Y, -TanDeg(h - 270) * dLeft) };
    case 8:
        return { Offset(X, -TanDeg(360 - h) * dTop), Clamp32(T) };
    default:
        return { X, Y };
    }
}

double AngleBetweenPoints(float X1, float Y1, float X2, float Y2)
{
    if (SameSingle(X1, X2) && SameSingle(Y1, Y2))
        return 0;
    // The deltas are summed in single precision after adding 1; from (0, 0) to (10, −10) both are
    // 11, and the up-right case gives atan(1) = 45.
    const double dx = double(float(std::fabs(X2 - X1) + 1.0f));
    const double dy = double(float(std::fabs(Y2 - Y1) + 1.0f));
    if (X2 > X1 && Y2 < Y1)
        return RadToDeg(std::atan(dx / dy));
    if (X2 > X1 && Y2 > Y1)
        return 90 + RadToDeg(std::atan(dy / dx));
    if (X2 < X1 && Y2 > Y1)
        return 180 + RadToDeg(std::atan(dx / dy));
    if (X2 < X1 && Y2 < Y1)
        return 270 + RadToDeg(std::atan(dy / dx));
    // The axis cases need an exactly equal coordinate; NaN coordinates fail every test and fall
    // through to the final 0.
    if (X2 == X1 && Y2 < Y1)
        return 0;
    if (X2 > X1 && Y2 == Y1)
        return 90;
    if (X2 == X1 && Y2 > Y1)
        return 180;
    if (X2 < X1 && Y2 == Y1)
        return 270;
    return 0;
}

float DistanceBetweenPoints(float X1, float Y1, float X2, float Y2)
{
    float d = 0;
    if (X1 == X2 && Y1 == Y2)
        d = 0;
    else if (X1 == X2)
        d = std::fabs(Y2 - Y1);
    else if (Y1 == Y2)
        d = std::fabs(X2 - X1);
    else {
        // The general case squares in double so that large float differences cannot overflow; a
        // length beyond the float range answers 0.
        const double dx = double(X2) - double(X1);
        const double dy = double(Y2) - double(Y1);
        const double r = std::sqrt(dx * dx + dy * dy);
        d = std::isfinite(r) && r <= double(std::numeric_limits<float>::max()) ? float(r) : 0.0f;
    }
    return std::isfinite(d) ? d : 0.0f;
}

} // namespace mirelo
