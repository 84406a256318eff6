/*
 * Pins the geometry helpers with case tables: float remainders, angle-to-octant codes, where a ray
 * from a point leaves a rectangle (with clamping to the 32-bit range), the angle and distance
 * between two points, and TPathDataEx. TPathDataEx loads a platform path as one entry per segment,
 * edits entries by index and writes them back as path text. The angle tests share one convention:
 * 0 points up (negative y), 90 right, 180 down, and 270 left. NaN, infinite and overflowing inputs
 * are each given a fixed result rather than propagating.
 */
#include "equation/geometry.h"

#include "platform/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mirelo;

namespace {

using K = TPathPointKind;
// Non-finite inputs make the helpers return fixed values such as 0 or NaN, as each case table
// shows.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(Geometry, FloatModuloKeepsTheFractionAndTheSign)
{
    struct Case {
        double value;
        int32_t divisor;
        double result;
    };
    // The remainder keeps the value's fraction and sign, like fmod (−725.5 gives −5.5). The
    // divisor's sign does not matter (7.5 mod −2 is 1.5), and a zero divisor returns the value
    // unchanged.
    const Case cases[] = {
        { 370.5, 360, 10.5 },
        { -40.25, 360, -40.25 },
        { 720, 360, 0 },
        { -725.5, 360, -5.5 },
        { 359.999, 360, 359.999 },
        { 7.5, -2, 1.5 },
        { 1e300, 360, std::fmod(1e300, 360.0) }, // beyond the 64-bit integers: still a remainder
        { 12.5, 0, 12.5 }, // no divisor: the value itself
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FloatModulo(c.value, c.divisor), c.result) << c.value << " mod " << c.divisor;
    EXPECT_FALSE(std::signbit(FloatModulo(-360, 360))) << "a zero remainder is +0";
    EXPECT_TRUE(std::isnan(FloatModulo(kNaN, 360)));
}

TEST(Geometry, AngleOctantCodes)
{
    struct Case {
        double angle;
        int32_t code;
    };
    // Exact multiples of 45, after reducing into 0..360, return the angle itself (405 gives 45,
    // −90 gives 270). Any other angle returns its octant 1..8, so 44.9 is 1 and 315.5 is 8. Angles
    // below −360, NaN and the infinities give 0 here.
    const Case cases[] = {
        { 0, 0 }, { 360, 0 }, { 45, 45 }, { 90, 90 }, { 135, 135 }, { 180, 180 }, { 225, 225 }, { 270, 270 }, { 315, 315 },
        { 44.9, 1 }, { 0.001, 1 }, { 45.1, 2 }, { 100, 3 }, { 170, 4 }, { 200, 5 }, { 250, 6 }, { 300, 7 }, { 315.5, 8 },
        { 359.9999, 8 }, { -90, 270 }, { -45, 315 }, { 405, 45 }, { 765, 45 }, { -360, 0 }, { -400, 0 }, { -1000, 0 },
        { kNaN, 0 }, { kInf, 0 }, { -kInf, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AngleOctant(c.angle), c.code) << c.angle;
}

TEST(Geometry, RayRectExitMeetsTheEdgeOfItsOctant)
{
    struct Case {
        double angle;
        int32_t x, y;
        TRect r;
        TPoint result;
    };
    const TRect box { 0, 0, 100, 100 };
    // For the point (50, 50), 0 exits through the top and 90 through the right, and the multiples
    // of 45 hit corners. In between, the exit is offset by round(tan × distance), so 30 gives x =
    // 50 + round(0.577 × 50) = 79.
    const Case cases[] = {
        { 45, 50, 50, box, { 100, 0 } },
        { 90, 50, 50, box, { 100, 50 } },
        { 180, 50, 50, box, { 50, 100 } },
        { 270, 50, 50, box, { 0, 50 } },
        { 0, 50, 50, box, { 50, 0 } },
        { 135, 50, 50, box, { 100, 100 } },
        { 225, 50, 50, box, { 0, 100 } },
        { 315, 50, 30, box, { 0, -20 } }, // left-edge row: beyond the top
        { 316, 50, 30, box, { 21, 0 } }, // top-edge row
        { 30, 50, 50, box, { 79, 0 } }, // 50 + round(tan 30 × 50) = 50 + 29
        { 80, 90, 50, box, { 374, 0 } }, // code 2 goes to the top whatever the point: 90 + round(50 × tan 80)
        { 100, 50, 50, box, { 100, 59 } },
        { 170, 50, 50, box, { 59, 100 } },
        { 190, 50, 50, box, { 41, 100 } },
        { 260, 50, 50, box, { 0, 59 } },
        { 280, 50, 50, box, { 0, 41 } },
        { 350, 50, 50, box, { 41, 0 } },
        { -90, 50, 50, box, { 0, 50 } },
        // On the left or top edge: that edge moves 10 outward.
        { 270, 0, 50, box, { -10, 50 } },
        { 0, 50, 0, box, { 50, -10 } },
        { 315, 0, 0, box, { -10, -10 } },
        // On the right or bottom edge, or outside: unchanged.
        { 90, 100, 50, box, { 100, 50 } },
        { 180, 50, 100, box, { 50, 100 } },
        { 45, -5, 50, box, { -5, 50 } },
        { 45, 50, 50, { 0, 0, 0, 0 }, { 50, 50 } },
    };
    for (const Case& c : cases) {
        const TPoint p = RayRectExit(c.angle, c.x, c.y, c.r);
        EXPECT_EQ(p, c.result) << c.angle << " from " << c.x << "," << c.y << " gives " << p.X << "," << p.Y;
    }
}

// A ray almost along its edge meets the edge line very far away: the result
// stays in the 32-bit range instead of wrapping.
TEST(Geometry, RayRectExitClampsFarMeetingPoints)
{
    const TRect box { 0, 0, 100, 100 };
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    const TRect huge { kMin, kMin, kMax, kMax };
    struct Case {
        double angle;
        int32_t x, y;
        TRect r;
        TPoint result;
    };
    // Near 90 degrees the top-edge meeting point is enormously far to the right, so x is clamped
    // to INT32_MAX instead of wrapping.
    const Case cases[] = {
        { 89.9999999999, 50, 50, box, { kMax, 0 } }, // 50 / tan(1e-10 degrees)
        { 89.99999999999999, 50, 50, box, { kMax, 0 } },
        { 44, kMax - 1, kMax - 1, huge, { kMax, kMin } }, // 2^32 × tan 44 beyond the range
        { 300, kMin, 0, huge, { kMin, -6 } }, // the left edge moved below the range
        { 0, 0, kMin, huge, { 0, kMin } }, // the top edge moved below the range
        { 225, kMin + 1, kMin + 1, huge, { kMin, kMax } },
    };
    for (const Case& c : cases) {
        const TPoint p = RayRectExit(c.angle, c.x, c.y, c.r);
        EXPECT_EQ(p, c.result) << c.angle << " from " << c.x << "," << c.y << " gives " << p.X << "," << p.Y;
    }
}

TEST(Geometry, AngleBetweenPointsAddsOneToTheDeltas)
{
    struct Case {
        float x1, y1, x2, y2;
        double angle;
    };
    // Each delta is moved one further from zero before the angle is taken: (1, −3) becomes (2,
    // −4), giving atan(2 / 4) from up. Equal points, points equal within the relative tolerance,
    // and NaN all give 0; a 0.0002 step is already outside the tolerance and gives 90.
    const Case cases[] = {
        { 0, 0, 0, -5, 0 },
        { 0, 0, 5, 0, 90 },
        { 0, 0, 0, 5, 180 },
        { 0, 0, -5, 0, 270 },
        { 0, 0, 10, -10, 45 },
        { 0, 0, 10, 10, 135 },
        { 0, 0, -10, 10, 225 },
        { 0, 0, -10, -10, 315 },
        { 3, 3, 3, 3, 0 },
        { 0, 0, 0, 9, 180 },
        { 0, 0, 1, -3, std::atan(2.0 / 4.0) * 180 / 3.141592653589793 },
        { 0, 0, 3, 1, 90 + std::atan(2.0 / 4.0) * 180 / 3.141592653589793 },
        { 1000, 1000, 1000.05f, 1000.05f, 0 }, // the same within the relative tolerance
        { 0, 0, 0.00005f, 0.00005f, 0 },
        { 0, 0, 0.0002f, 0, 90 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AngleBetweenPoints(c.x1, c.y1, c.x2, c.y2), c.angle, 1e-9)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    EXPECT_EQ(AngleBetweenPoints(0, 0, std::numeric_limits<float>::quiet_NaN(), 1), 0);
}

TEST(Geometry, DistanceBetweenPoints)
{
    struct Case {
        float x1, y1, x2, y2;
        float d;
    };
    const float kHuge = std::numeric_limits<float>::max();
    const float kInfF = std::numeric_limits<float>::infinity();
    // This is the Euclidean distance, except that an overflowing or NaN result gives 0. When one
    // coordinate is equal in both points, the difference of the other is returned even at
    // infinity.
    const Case cases[] = {
        { 0, 0, 3, 4, 5 },
        { 1, 1, 1, 7, 6 },
        { 2, 2, 2, 2, 0 },
        { 5, -1, -4, -1, 9 },
        { -kHuge, -kHuge, kHuge, kHuge, 0 }, // beyond single precision: 0
        { 0, 0, kInfF, 1, 0 },
        { kInfF, 0, kInfF, 5, 5 }, // the same x: the y distance
        { 0, kInfF, 3, kInfF, 3 },
        { 0, 0, std::numeric_limits<float>::quiet_NaN(), 1, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DistanceBetweenPoints(c.x1, c.y1, c.x2, c.y2), c.d) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
}

TEST(PathDataEx, PathFromMakesOneEntryPerSegment)
{
    TPathData path;
    path.MoveTo({ 0, 0 });
    path.CurveTo({ 1, 2 }, { 3, 4 }, { 5, 6 });
    path.ClosePath();
    TPathDataEx ex;
    ex.AddLinePoint({ 9, 9 }); // replaced
    // PathFrom drops what ex held; the close entry carries the point (0, 0).
    ex.PathFrom(path);
    ASSERT_EQ(ex.Count(), 3);
    EXPECT_EQ(ex.GetPoints(0), TPathPointEx::Create(K::MoveTo, { 0, 0 }));
    EXPECT_EQ(ex.GetPoints(1), TPathPointEx::CreateCurve({ 1, 2 }, { 3, 4 }, { 5, 6 }));
    EXPECT_EQ(ex.GetPoints(2), TPathPointEx::Create(K::Close, { 0, 0 }));
    // Data() writes each entry followed by a space, and an empty list gives an empty string.
    EXPECT_EQ(ex.Data(), QStringLiteral("M0,0 C1,2 3,4 5,6 Z "));
    EXPECT_EQ(TPathDataEx().Data(), QString());
    for (int32_t i : { -1, 3 })
        EXPECT_THROW((void)ex.GetPoints(i), EListError) << i;
}

TEST(PathDataEx, MovesCarryTheHandlesOfACurve)
{
    TPathDataEx ex;
    ASSERT_TRUE(ex.SetData(QStringLiteral("M0,0 L10,0 C1,2 3,4 5,6 Z")));
    ASSERT_EQ(ex.Count(), 4);
    // A relative move shifts both handles and the end point of a curve together.
    ex.MoveRelPointTo(2, 1, -1);
    EXPECT_EQ(ex.GetPoints(2), TPathPointEx::CreateCurve({ 2, 1 }, { 4, 3 }, { 6, 5 }));
    ex.MoveRelPointTo(1, 0, 5);
    EXPECT_EQ(ex.GetPoints(1), TPathPointEx::Create(K::LineTo, { 10, 5 })) << "a line moves its end point only";
    // An absolute move of a curve shifts its handles by the end point's delta (−6, −5), so (2, 1)
    // becomes (−4, −4).
    ex.MovePointTo(2, { 0, 0 });
    EXPECT_EQ(ex.GetPoints(2), TPathPointEx::CreateCurve({ -4, -4 }, { -2, -2 }, { 0, 0 }));
    // Indices outside the list do nothing.
    const QString before = ex.Data();
    // Out-of-range indices are ignored by all four editors, so the text is unchanged.
    for (int32_t i : { -1, 4, 1000 }) {
        ex.MoveRelPointTo(i, 5, 5);
        ex.MovePointTo(i, { 1, 1 });
        ex.Delete(i);
        ex.InsertLinePoint(i, { 1, 1 });
    }
    EXPECT_EQ(ex.Data(), before);
    EXPECT_EQ(before, QStringLiteral("M0,0 L10,5 C-4,-4 -2,-2 0,0 Z "));
}

TEST(PathDataEx, InsertDeleteAndAddLinePoints)
{
    TPathDataEx ex;
    ASSERT_TRUE(ex.SetData(QStringLiteral("M1,1 C2,2 3,3 4,4")));
    // Inserting at i turns entry i into a line and adds the new line after it; this is why the
    // opening move became L1,1.
    ex.InsertLinePoint(0, { 7, 7 });
    ASSERT_EQ(ex.Count(), 3);
    EXPECT_EQ(ex.GetPoints(0), TPathPointEx::Create(K::LineTo, { 1, 1 })) << "the first entry becomes a line";
    EXPECT_EQ(ex.GetPoints(1), TPathPointEx::Create(K::LineTo, { 7, 7 }));
    ex.InsertLinePoint(2, { 8, 8 });
    EXPECT_EQ(ex.GetPoints(2).Kind, K::LineTo);
    EXPECT_EQ(ex.GetPoints(2).CtrPoint1, (TPointF { 2, 2 })) << "only the kind changes";
    ex.AddLinePoint({ 9, 9 });
    // Data() writes a line by its end point only, so the curve's kept handles do not appear.
    EXPECT_EQ(ex.Data(), QStringLiteral("L1,1 L7,7 L4,4 L8,8 L9,9 "));
    ex.Delete(0);
    ex.Delete(3);
    EXPECT_EQ(ex.Data(), QStringLiteral("L7,7 L4,4 L8,8 "));
}

// The pattern of the symbol fittings: load an outline, move fixed entries,
// write the text back into a platform path.
TEST(PathDataEx, DataRoundTripsThroughThePlatformPath)
{
    TPathData outline;
    // The ellipse gives six entries; the fractional translation checks that non-integer
    // coordinates survive the text round trip.
    outline.AddEllipse({ 0, 0, 40, 20 });
    outline.Translate(0.1f, 0.3f);
    TPathDataEx ex;
    ex.PathFrom(outline);
    ASSERT_EQ(ex.Count(), 6);
    ex.MoveRelPointTo(1, 5, 0);
    TPathData back;
    ASSERT_TRUE(back.SetData(ex.Data()));
    ASSERT_EQ(back.Count(), outline.Count());
    // Entry 1 is a curve, so its platform points 1..3 shift by 5, and point 4 (the next curve's
    // first handle) stays.
    EXPECT_EQ(back.Points(3).Point.X, outline.Points(3).Point.X + 5);
    EXPECT_EQ(back.Points(1).Point.X, outline.Points(1).Point.X + 5);
    EXPECT_EQ(back.Points(4).Point, outline.Points(4).Point);
    EXPECT_EQ(ex.ToPathData().Entries(), back.Entries());
    TPathDataEx again;
    ASSERT_TRUE(again.SetData(ex.Data()));
    EXPECT_EQ(again.Data(), ex.Data());
    // Parsing stops at the incomplete command: SetData returns false and keeps the two entries
    // read before it.
    EXPECT_FALSE(again.SetData(QStringLiteral("M0,0 L1,1 Q")));
    EXPECT_EQ(again.Count(), 2);
}
