/*
 * Checks the path object and its point list through tables of cases. It covers straight lines
 * traced point by point with a step, sine lines that swing across the line between two ends, paths
 * copied to and from a path mover, and the item list's indexed edits, old fixed-size buffer and
 * text form. The table tests build a new path for each case, fill it with one creating call, and
 * read the points and angles back through MaxPoint, GetPoint and GetAngle. Ends out of range, ends
 * that are not numbers, and overlong spans are expected to leave an empty path. Out-of-range
 * indexes are expected to leave the list as it was.
 */
#include "engine/vx_path.h"

#include "equation/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace mirelo {
namespace {

// Reads the points from index 0 up to MaxPoint minus one, so the vector's size is the path's point
// count and an empty path gives an empty vector.
std::vector<TPointF> Points(const TVXPathObject& path)
{
    std::vector<TPointF> points;
    for (int32_t i = 0; i < path.MaxPoint(); ++i)
        points.push_back(path.GetPoint(i));
    return points;
}

// One straight-line case: the ends and the step passed to CreateLinear, and the points expected in
// path order, start first.
struct TLinearCase {
    const char* name;
    int32_t x1, y1, x2, y2, step;
    std::vector<TPointF> expected;
};

TEST(Path, LinearTable)
{
    const TLinearCase cases[] = {
        { "shallow down-right", 0, 0, 4, 2, 1, { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 2 } } },
        // Traced from (0, 0), every second point kept, then reversed.
        { "reversed with step 2", 4, 2, 0, 0, 2, { { 4, 2 }, { 2, 1 }, { 0, 0 } } },
        // A forward horizontal trace drops the end point when the count does not work out.
        { "horizontal left, end dropped", 3, 0, 0, 0, 2, { { 3, 0 }, { 1, 0 } } },
        { "single point", 5, 5, 5, 5, 1, { { 5, 5 } } },
        { "vertical up", 2, 3, 2, 0, 1, { { 2, 3 }, { 2, 2 }, { 2, 1 }, { 2, 0 } } },
        { "steep down-left", 2, 0, 0, 4, 1, { { 2, 0 }, { 1, 1 }, { 1, 2 }, { 0, 3 }, { 0, 4 } } },
        // Steep and reversed: traced from (0, 0) up to y = 4. The deltas count
        // both ends (|x2 - x1| + 1), so the minor axis may take one step more
        // than the line needs: the trace ends at (2, 4), and reversed that is
        // where the path starts.
        { "steep reversed, one step over", 1, 4, 0, 0, 1, { { 2, 4 }, { 1, 3 }, { 1, 2 }, { 0, 1 }, { 0, 0 } } },
        // Step 0 and negative steps count as 1 (the sampling divides by them).
        { "step 0 as 1", 0, 0, 2, 0, 0, { { 0, 0 }, { 1, 0 }, { 2, 0 } } },
        { "negative step as 1", 0, 0, 0, -2, -5, { { 0, 0 }, { 0, -1 }, { 0, -2 } } },
    };
    // Each case gets a new path with EnableRotating switched on beforehand, so the check below
    // shows that CreateLinear switches it off.
    for (const TLinearCase& c : cases) {
        SCOPED_TRACE(c.name);
        TVXPathObject path;
        path.EnableRotating = true;
        path.CreateLinear(c.x1, c.y1, c.x2, c.y2, c.step);
        EXPECT_EQ(Points(path), c.expected);
        EXPECT_FALSE(path.EnableRotating);
        // Every point of a straight path is expected to carry one angle: the one
        // AngleBetweenPoints gives for the two ends, computed here from the same integers as
        // floats.
        const float angle = float(AngleBetweenPoints(float(c.x1), float(c.y1), float(c.x2), float(c.y2)));
        for (int32_t i = 0; i < path.MaxPoint(); ++i)
            EXPECT_EQ(path.GetAngle(i), angle);
    }
}

TEST(Path, LinearAnglesFollowTheDirection)
{
    TVXPathObject path;
    path.CreateLinear(0, 0, 4, 2, 1);
    // 90 + arctan(3/5) in degrees.
    EXPECT_NEAR(path.GetAngle(0), 90.0 + std::atan(3.0 / 5.0) * 180.0 / 3.141592653589793, 1e-4);
    // Equal ends give angle 0, which is the angle every point of the single-point case in the
    // table also carries.
    path.CreateLinear(5, 5, 5, 5, 1);
    EXPECT_EQ(path.GetAngle(0), 0.0f);
}

TEST(Path, LinearRefusesAPathBeyondTheTraceCap)
{
    TVXPathObject path;
    path.CreateLinear(0, 0, 10, 0, 1);
    // The span 0..10 with step 1 gives 11 points, both ends kept.
    ASSERT_EQ(path.MaxPoint(), 11);
    // The whole 32-bit range: the deltas overflow 32 bits and the trace would
    // never fit in memory.
    path.CreateLinear(std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max(), 7, 1);
    EXPECT_EQ(path.MaxPoint(), 0);
    // The longest span the cap still allows, sampled with a step of 1 << 20: only the start is
    // expected, so a path at the cap is traced rather than refused.
    path.CreateLinear(0, 0, int32_t(kMaxPathTrace) - 1, 0, 1 << 20);
    EXPECT_EQ(Points(path), (std::vector<TPointF> { { 0, 0 } }));
    // A steep line whose y span, counted with both ends, is kMaxPathTrace + 1: it is refused, so
    // the cap holds for the longer axis however short the other one is.
    path.CreateLinear(0, 0, 3, int32_t(kMaxPathTrace), 1);
    EXPECT_EQ(path.MaxPoint(), 0);
}

// One sine-line case: the ends, the size and frequency of the swing, the step, and the number of
// points CreateSineLine is expected to make.
struct TSineCase {
    const char* name;
    float x1, y1, x2, y2, amplitude, frequency;
    int32_t step;
    int32_t count;
};

TEST(Path, SineTable)
{
    const TSineCase cases[] = {
        { "flat right, step 1", 0, 0, 10, 0, 0, 5, 1, 11 },
        { "wave right, step 1", 0, 0, 10, 0, 3, 2, 1, 11 },
        { "wave down, step 3", 5, 5, 5, 15, 2, 1, 3, 4 },
        { "step 0 as 1", 0, 0, 0, -4, 1, 1, 0, 5 },
        { "frequency 0: no swing", 0, 0, 6, 0, 4, 0, 1, 7 },
        { "equal ends", 3, 4, 3, 4, 5, 1, 1, 1 },
        { "step longer than the path", 0, 0, 4, 0, 1, 1, 10, 1 },
    };
    for (const TSineCase& c : cases) {
        SCOPED_TRACE(c.name);
        TVXPathObject path;
        path.CreateSineLine(c.x1, c.y1, c.x2, c.y2, c.amplitude, c.frequency, c.step);
        ASSERT_EQ(path.MaxPoint(), c.count);
        // With a single point only the end is checked, as in the case of a step longer than the
        // path, where that one point is (x2, y2) and not the start.
        if (c.count > 1)
            EXPECT_EQ(path.GetPoint(0), (TPointF { c.x1, c.y1 }));
        // Whatever the step, every sine path is expected to end exactly on its second end.
        EXPECT_EQ(path.GetPoint(c.count - 1), (TPointF { c.x2, c.y2 }));
        for (int32_t i = 0; i < path.MaxPoint(); ++i) {
            EXPECT_TRUE(std::isfinite(path.GetPoint(i).X) && std::isfinite(path.GetPoint(i).Y));
            // Sine points carry no direction: every angle reads 0.
            EXPECT_EQ(path.GetAngle(i), 0.0f);
        }
    }
}

TEST(Path, SineWithoutAmplitudeIsTheStraightLine)
{
    TVXPathObject path;
    path.CreateSineLine(0, 0, 10, 0, 0, 3, 1);
    ASSERT_EQ(path.MaxPoint(), 11);
    // The direction of (0,0)->(10,0) is 90 - arctan(1/11) degrees by the
    // +1 deltas, so the points lie a hair off the axis; the last is exact.
    const double phi = AngleBetweenPoints(0, 0, 10, 0) * 3.141592653589793 / 180;
    for (int32_t i = 0; i < 10; ++i) {
        // Point i lies i units along the direction phi, x by its sine and y by minus its cosine;
        // with phi just under 90 degrees, y comes out slightly negative.
        EXPECT_NEAR(path.GetPoint(i).X, i * std::sin(phi), 1e-4);
        EXPECT_NEAR(path.GetPoint(i).Y, -i * std::cos(phi), 1e-4);
    }
    // Only the last point is compared exactly, which is why the loop above stops at index 9.
    EXPECT_EQ(path.GetPoint(10), (TPointF { 10, 0 }));
}

TEST(Path, SineSwingsAcrossTheLine)
{
    TVXPathObject path;
    // Straight down: the line direction is 180, so the swing runs along -x.
    path.CreateSineLine(0, 0, 0, 20, 5, 2, 1);
    ASSERT_EQ(path.MaxPoint(), 21);
    const double phi = AngleBetweenPoints(0, 0, 0, 20) * 3.141592653589793 / 180;
    for (int32_t i = 0; i < 20; ++i) {
        // Before turning, point i sits u = 5 sin(i / 2) across the line and v = -i along it; the
        // divisor 2 matches the frequency passed above. The pair (u, v) is then turned by phi with
        // the usual rotation.
        const double u = 5 * std::sin(i / 2.0);
        const double v = -i;
        EXPECT_NEAR(path.GetPoint(i).X, u * std::cos(phi) - v * std::sin(phi), 1e-4);
        EXPECT_NEAR(path.GetPoint(i).Y, u * std::sin(phi) + v * std::cos(phi), 1e-4);
    }
}

TEST(Path, SineRefusesEndsThatAreNotNumbersAndOverlongPaths)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    TVXPathObject path;
    path.CreateSineLine(nan, 0, 10, 0, 1, 1, 1);
    EXPECT_EQ(path.MaxPoint(), 0);
    path.CreateSineLine(0, 0, inf, 0, 1, 1, 1);
    EXPECT_EQ(path.MaxPoint(), 0);
    // An end 3e9 away is refused as well, leaving no points.
    path.CreateSineLine(0, 0, 3e9f, 0, 1, 1, 1);
    EXPECT_EQ(path.MaxPoint(), 0);
    // A non-finite amplitude makes no swing instead of points that are no numbers.
    path.CreateSineLine(0, 0, 0, -5, 3e38f, 1, 1);
    // From 0 to -5 with step 1 there are 6 points, both ends included.
    ASSERT_EQ(path.MaxPoint(), 6);
    for (int32_t i = 0; i < path.MaxPoint(); ++i)
        EXPECT_TRUE(std::isfinite(path.GetPoint(i).X)) << "a huge swing stays within single precision";
    path.CreateSineLine(0, 0, 0, -5, inf, 1, 1);
    ASSERT_EQ(path.MaxPoint(), 6);
    for (int32_t i = 0; i < path.MaxPoint(); ++i)
        EXPECT_TRUE(std::isfinite(path.GetPoint(i).X));
}

TEST(Path, PointsOutsideThePathAreTheOrigin)
{
    TVXPathObject path;
    path.CreateLinear(1, 1, 3, 1, 1);
    // Index 7 is past the three points of (1, 1)..(3, 1), so the current point reads as the origin
    // and the current angle as 0.
    path.SetIndex(7);
    EXPECT_EQ(path.CurrentPoint(), (TPointF {}));
    EXPECT_EQ(path.CurrentAngle(), 0.0f);
    EXPECT_EQ(path.GetPoint(-1), (TPointF {}));
    // Index 2 is the last of the three points, the end (3, 1).
    path.SetIndex(2);
    EXPECT_EQ(path.CurrentPoint(), (TPointF { 3, 1 }));
    path.Clear();
    EXPECT_EQ(path.MaxPoint(), 0);
    EXPECT_EQ(path.Index(), 2) << "Clear keeps the index";
}

TEST(Path, PathMoverCopiesShiftAndKeepAngles)
{
    TPathItemList mover;
    mover.Add(TPathItem::Create(10, 10, 30));
    mover.Add(TPathItem::Create(20, 15, 45));
    TVXPathObject path;
    path.CreateLinear(0, 0, 5, 0, 1);
    // The mover's points are shifted so its first point lands on the given origin: (10, 10) goes
    // to (100, 200) and (20, 15) to (110, 205). Angles are copied as they stand, and the linear
    // points made before are replaced.
    path.CreateFromPathMover(&mover, TPointF { 100, 200 });
    ASSERT_EQ(path.MaxPoint(), 2);
    EXPECT_EQ(path.Path().Items()[0], TPathItem::Create(100, 200, 30));
    EXPECT_EQ(path.Path().Items()[1], TPathItem::Create(110, 205, 45));

    path.SetAngle(12);
    TPathItemList target;
    target.Add(TPathItem::Create(1, 1, 1));
    // CopyToPathMover appends to the target: its one item plus the two copied make three, and the
    // last copied item carries the angle 12 set just above.
    path.CopyToPathMover(&target);
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(*target.GetItem(2), TPathItem::Create(110, 205, 12));
    // A null target must be passed over with no effect.
    path.CopyToPathMover(nullptr);

    TPathItemList empty;
    // An empty mover and a null mover both leave the path empty, even when it held points before.
    path.CreateFromPathMover(&empty, TPointF { 1, 1 });
    EXPECT_EQ(path.MaxPoint(), 0);
    path.CreateLinear(0, 0, 5, 0, 1);
    path.CreateFromPathMover(nullptr, TPointF { 1, 1 });
    EXPECT_EQ(path.MaxPoint(), 0);
}

TEST(PathItemList, IndexedOperationsIgnoreOutOfRange)
{
    TPathItemList list;
    for (int32_t i = 0; i < 4; ++i)
        list.Add(TPathItem::Create(float(i), 0, 0));
    list.Insert(4, TPathItem::Create(9, 9, 9)); // appending is Add's job
    list.Insert(-1, TPathItem::Create(9, 9, 9));
    EXPECT_EQ(list.Count(), 4);
    // An insert at index 0 is in range and goes before the first item, giving five items.
    list.Insert(0, TPathItem::Create(-1, 0, 0));
    EXPECT_EQ(list.GetItem(0)->X, -1);
    list.SetPoint(1, 7, 8);
    // Index 5 is past the end and is ignored, so item 1 keeps the point set just before.
    list.SetPoint(5, 7, 8);
    EXPECT_EQ(*list.GetItem(1), TPathItem::Create(7, 8, 0));
    EXPECT_EQ(list.GetItem(5), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    // Out of range ExtractItem gives no value; in range it returns the item and removes it, so
    // five items become four.
    EXPECT_FALSE(list.ExtractItem(5).has_value());
    EXPECT_EQ(list.ExtractItem(1), TPathItem::Create(7, 8, 0));
    EXPECT_EQ(list.Count(), 4);
    // DeleteItem past the end is ignored. At 0 it removes the -1 item, leaving 1, 2 and 3, so item
    // 0 now has X 1.
    list.DeleteItem(10);
    list.DeleteItem(0);
    EXPECT_EQ(list.GetItem(0)->X, 1);
    // DeleteFrom removes every item from the index on: from 2 leaves two items, and a negative
    // start clears them all.
    list.DeleteFrom(2);
    EXPECT_EQ(list.Count(), 2);
    list.DeleteFrom(-3);
    EXPECT_EQ(list.Count(), 0);

    TPathItemList source;
    source.Add(TPathItem::Create(1, 2, 3));
    // CopyFrom replaces the items with the source's; copying a list onto itself, or from null,
    // leaves the items as they are.
    list.CopyFrom(&source);
    list.CopyFrom(&list);
    list.CopyFrom(nullptr);
    EXPECT_EQ(list.Items(), source.Items());
    // BoundRectSize(2) reaches 2 on each side of the point, so (5, 6) spans 3..7 by 4..8.
    EXPECT_EQ(TPathItem::Create(5, 6, 0).BoundRectSize(2), (TRectF { 3, 4, 7, 8 }));
}

TEST(PathItemList, OldBufferReadsUpToMaxInclusive)
{
    // Point i of the old buffer is (i, -i), so every index is told apart by its value.
    TPathPoints points {};
    for (int32_t i = 0; i < kOldPathPointCount; ++i)
        points[size_t(i)] = TPoint { i, -i };
    const QByteArray bytes = WriteOldPathPoints(points);
    // 8200 bytes is 1025 points of 8 bytes each, x before y.
    ASSERT_EQ(bytes.size(), 8200);
    // Point 1 at offset 8: x = 1, y = -1, little-endian.
    EXPECT_EQ(bytes.mid(8, 8), QByteArray::fromHex("01000000ffffffff"));
    TPathPoints read {};
    ASSERT_TRUE(ReadOldPathPoints(bytes, read));
    EXPECT_EQ(read, points);
    // A buffer one byte short is refused, and the output is cleared to all zero points, not left
    // partly read.
    EXPECT_FALSE(ReadOldPathPoints(bytes.left(8199), read));
    EXPECT_EQ(read, TPathPoints {});

    const struct {
        int32_t max;
        int32_t count;
    } cases[] = { { -1, 0 }, { 0, 1 }, { 2, 3 }, { 1024, 1025 }, { 5000, 1025 } };
    for (const auto& c : cases) {
        TPathItemList list;
        list.Add(TPathItem::Create(9, 9, 9));
        // The buffer replaces the list's items, so the (9, 9, 9) added first is gone; with max -1
        // the list ends empty.
        list.SetItemsFromOldBuffer(points, c.max);
        ASSERT_EQ(list.Count(), c.count) << c.max;
        if (c.count > 0)
            EXPECT_EQ(*list.GetItem(c.count - 1), TPathItem::Create(float(c.count - 1), float(1 - c.count), 0));
    }
}

// A text form and the items SetItemsFromText is expected to make from it, in order.
struct TTextCase {
    const char* text;
    std::vector<TPathItem> expected;
};

TEST(PathItemList, TextTable)
{
    const TTextCase cases[] = {
        { "10.00:20.00:0.00,30.00:40.00:90.00,", { { 10, 20, 0 }, { 30, 40, 90 } } },
        { "1.5:2.5", { { 1.5f, 0, 0 } } }, // one colon: Y stays 0
        { "1,5:2:0", { { 5, 2, 0 } } }, // split at the comma; "1" has no colon
        { "nocolon,3:4:5", { { 3, 4, 5 } } },
        { "  7 : 8 : 9  ,\t,", { { 7, 8, 9 } } },
        { "a:b:c", { { 0, 0, 0 } } },
        { ":5:", { { 0, 5, 0 } } },
        { "1:2:3:4", { { 1, 2, 0 } } }, // the angle text "3:4" is no number
        { "1:2:3\r4:5:6\n7:8", { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 0, 0 } } },
        { "", {} },
        { ",,,", {} },
        // Beyond single precision: the largest single; no number: 0.
        { "1e300:-1e300:nan", { { std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 0 } } },
    };
    for (const TTextCase& c : cases) {
        SCOPED_TRACE(c.text);
        TPathItemList list;
        // A dummy item is added first, so every case also shows that the text replaces the items:
        // an empty text, or one of commas only, ends with no items.
        list.Add(TPathItem::Create(99, 99, 99));
        list.SetItemsFromText(QString::fromLatin1(c.text));
        EXPECT_EQ(list.Items(), c.expected);
    }
}

TEST(PathItemList, TextRoundTrips)
{
    TPathItemList list;
    list.Add(TPathItem::Create(10, 20, 0));
    list.Add(TPathItem::Create(30, 40, 90));
    // Each item is written as x, y and angle with two decimals, joined by colons, and a comma
    // follows every item, the last one included.
    EXPECT_EQ(list.ToText(), QStringLiteral("10.00:20.00:0.00,30.00:40.00:90.00,"));
    list.Add(TPathItem::Create(-1.25f, 1e6f, 359.5f));
    TPathItemList again;
    again.SetItemsFromText(list.ToText());
    // Values with two decimals or fewer come back equal after a ToText and SetItemsFromText round.
    EXPECT_EQ(again.Items(), list.Items());
    // An empty list writes an empty string.
    EXPECT_EQ(TPathItemList().ToText(), QString());
}

} // namespace
} // namespace mirelo
