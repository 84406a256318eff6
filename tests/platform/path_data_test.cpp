#include "platform/path_data.h"

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/locale_services.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cmath>
#include <limits>
#include <vector>

using namespace mirelo;

namespace {

using K = TPathPointKind;

std::vector<TPathPoint> Entries(const QString& text, bool expectOk = true)
{
    TPathData p;
    EXPECT_EQ(p.SetData(text), expectOk) << text.toStdString();
    return p.Entries();
}

std::string Describe(const std::vector<TPathPoint>& e)
{
    std::string s;
    for (const TPathPoint& p : e)
        s += "MLCZ"[int(p.Kind)] + std::to_string(p.Point.X) + "," + std::to_string(p.Point.Y) + " ";
    return s;
}

// The symbol tables' dot, in design units, as the symbol tables store it.
const char* const kDot =
    "M81.73828125,144.7265625 C81.73828125,154.622406005859 78.2552032470703,163.05339050293 71.2890625,170.01953125 "
    "C64.3229141235352,176.98567199707 55.9244766235352,180.46875 46.09375,180.46875 C36.1979141235352,180.46875 "
    "27.7669258117676,176.98567199707 20.80078125,170.01953125 C13.8346347808838,163.05339050293 10.3515625,154.622406005859 "
    "10.3515625,144.7265625 C10.3515625,134.895843505859 13.8346347808838,126.497398376465 20.80078125,119.53125 "
    "C27.7669258117676,112.56510925293 36.1979141235352,109.08203125 46.09375,109.08203125 C55.9244766235352,109.08203125 "
    "64.3229141235352,112.56510925293 71.2890625,119.53125 C78.2552032470703,126.497398376465 81.73828125,134.895843505859 "
    "81.73828125,144.7265625 Z ";

} // namespace

// The entry list is what symbol fittings index into: one entry per move,
// line and close, three per cubic, and the letters that have no entry kind
// of their own mapped onto those.
TEST(PathData, EntryLayoutIsPinned)
{
    struct Case {
        const char* text;
        std::vector<TPathPoint> entries;
    };
    const Case cases[] = {
        { "M1,2 L3,4 Z", { { K::MoveTo, { 1, 2 } }, { K::LineTo, { 3, 4 } }, { K::Close, { 1, 2 } } } },
        { "M0,0 C1,2 3,4 5,6 Z",
            { { K::MoveTo, { 0, 0 } }, { K::CurveTo, { 1, 2 } }, { K::CurveTo, { 3, 4 } }, { K::CurveTo, { 5, 6 } },
                { K::Close, { 0, 0 } } } },
        // Pairs after M are lines; H and V are lines.
        { "M1,1 2,2 3,3 H7 V9", { { K::MoveTo, { 1, 1 } }, { K::LineTo, { 2, 2 } }, { K::LineTo, { 3, 3 } },
                                  { K::LineTo, { 7, 3 } }, { K::LineTo, { 7, 9 } } } },
        // Relative forms, from the pen; m after a close starts from the figure's start.
        { "m10,10 l5,0 h5 v-5 z m1,1 l1,1", { { K::MoveTo, { 10, 10 } }, { K::LineTo, { 15, 10 } }, { K::LineTo, { 20, 10 } },
                                             { K::LineTo, { 20, 5 } }, { K::Close, { 10, 10 } }, { K::MoveTo, { 11, 11 } },
                                             { K::LineTo, { 12, 12 } } } },
        { "M1,1 c1,1 2,2 3,0", { { K::MoveTo, { 1, 1 } }, { K::CurveTo, { 2, 2 } }, { K::CurveTo, { 3, 3 } },
                                 { K::CurveTo, { 4, 1 } } } },
        // S reflects the last control point; after anything but C or S it is the pen.
        { "M0,0 C0,1 2,3 4,4 S8,5 8,8", { { K::MoveTo, { 0, 0 } }, { K::CurveTo, { 0, 1 } }, { K::CurveTo, { 2, 3 } },
                                          { K::CurveTo, { 4, 4 } }, { K::CurveTo, { 6, 5 } }, { K::CurveTo, { 8, 5 } },
                                          { K::CurveTo, { 8, 8 } } } },
        { "M0,0 S3,3 6,0", { { K::MoveTo, { 0, 0 } }, { K::CurveTo, { 0, 0 } }, { K::CurveTo, { 3, 3 } },
                             { K::CurveTo, { 6, 0 } } } },
        // A quadratic becomes the equal cubic: controls at 2/3 toward its control point.
        { "M0,0 Q3,6 6,0 T12,0", { { K::MoveTo, { 0, 0 } }, { K::CurveTo, { 2, 4 } }, { K::CurveTo, { 4, 4 } },
                                   { K::CurveTo, { 6, 0 } }, { K::CurveTo, { 8, -4 } }, { K::CurveTo, { 10, -4 } },
                                   { K::CurveTo, { 12, 0 } } } },
        // Numbers run together the SVG way; exponents; commas and blanks anywhere.
        { "M-1.5-2.5L.5.5,1e1,2E-1", { { K::MoveTo, { -1.5f, -2.5f } }, { K::LineTo, { 0.5f, 0.5f } }, { K::LineTo, { 10, 0.2f } } } },
        { " \t\r\nM 1 , 2\nZ Z", { { K::MoveTo, { 1, 2 } }, { K::Close, { 1, 2 } }, { K::Close, { 1, 2 } } } },
        { "", {} },
        { "Z", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(Entries(QString::fromLatin1(c.text))), Describe(c.entries)) << c.text;
}

// An arc command becomes cubics of at most 90 degrees on the ellipse through
// the pen and its end point.
TEST(PathData, ArcCommandsBecomeCubics)
{
    struct Case {
        const char* text;
        int entries; // after the MoveTo
        TPointF middle; // entry 3: the end of the first cubic
    };
    const Case cases[] = {
        { "M0,0 A10,10 0 0 1 20,0", 6, { 10, -10 } }, // half circle over the top (y down)
        { "M0,0 A10,10 0 0 0 20,0", 6, { 10, 10 } }, // the other way round
        { "M0,0 A1,1 0 0 1 20,0", 6, { 10, -10 } }, // radii grow to reach the end
        { "M0,0 a10,10 0 0120,0", 6, { 10, -10 } }, // relative, flags run together
        { "M0,0 A20,10 90 0 1 0,40", 6, { 10, 20 } }, // turned a quarter: the long axis vertical
        { "M0,0 A10,10 0 1 1 10,10", 9, { 10, -10 } }, // three quarters about (10, 0), the large way
    };
    for (const Case& c : cases) {
        TPathData p;
        ASSERT_TRUE(p.SetData(QString::fromLatin1(c.text))) << c.text;
        ASSERT_EQ(p.Count(), 1 + c.entries) << c.text;
        for (int i = 1; i < p.Count(); ++i)
            EXPECT_EQ(p.Points(i).Kind, K::CurveTo) << c.text;
        EXPECT_NEAR(p.Points(3).Point.X, c.middle.X, 1e-4) << c.text;
        EXPECT_NEAR(p.Points(3).Point.Y, c.middle.Y, 1e-4) << c.text;
    }
    EXPECT_EQ(Describe(Entries(QStringLiteral("M0,0 A0,5 0 0 1 20,0"))), "M0.000000,0.000000 L20.000000,0.000000 ")
        << "no radius: a line";
    EXPECT_EQ(Entries(QStringLiteral("M3,4 A5,5 0 0 1 3,4")).size(), 1u) << "an arc to the pen: nothing";
    TPathData p;
    EXPECT_FALSE(p.SetData(QStringLiteral("M2.3e38,2.3e38 A3.26e38,3.26e38 0 0 1 -2.3e38,2.3e38 L1,1"))) << "handles beyond single precision";
    EXPECT_EQ(p.Count(), 1);
}

TEST(PathData, BuiltInDotHasTwentySixEntriesAndWritesBackItsOwnText)
{
    TPathData p;
    ASSERT_TRUE(p.SetData(QString::fromLatin1(kDot)));
    ASSERT_EQ(p.Count(), 26);
    EXPECT_EQ(p.Points(0).Kind, K::MoveTo);
    for (int i = 1; i <= 24; ++i)
        EXPECT_EQ(p.Points(i).Kind, K::CurveTo) << i;
    EXPECT_EQ(p.Points(25).Kind, K::Close);
    EXPECT_EQ(p.Points(3).Point, (TPointF { 71.2890625f, 170.01953125f }));
    // Every coordinate is a single widened to double and written with 15 digits.
    EXPECT_EQ(p.Data(), QString::fromLatin1(kDot));
}

TEST(PathData, TextRoundTripsKeepEveryEntry)
{
    struct Case {
        const char* text;
        bool asWritten; // every number is a single already written in full
    };
    const Case cases[] = {
        { "M0,0 L10,0 L10,10 Z ", true },
        { "M0.100000001490116,-3.5 C0.5,2.5 -1E20,-1E15 16777216,0.00001 Z M5,5 L6,6 ", false },
        { "M-0.333333343267441,16777216 L3.40282346638529E38,-1.17549435082229E-38 ", true },
        { "m1e-7,1 h3 v4 s1,1 2,2 t5,5 q1,2 3,4 z", false },
    };
    for (const Case& c : cases) {
        TPathData a;
        ASSERT_TRUE(a.SetData(QString::fromLatin1(c.text))) << c.text;
        if (c.asWritten)
            EXPECT_EQ(a.Data(), QString::fromLatin1(c.text)) << "written back as read";
        TPathData b;
        ASSERT_TRUE(b.SetData(a.Data()));
        EXPECT_EQ(b.Entries(), a.Entries()) << c.text;
        EXPECT_EQ(b.Data(), a.Data()) << c.text;
    }
    // Built through the calls and with odd values, then through the text.
    TPathData built;
    built.MoveTo({ 0.1f, 1.0f / 3.0f });
    built.CurveTo({ 1e-7f, -2e30f }, { 3.14159f, 2.71828f }, { 1e-5f, 99999.99f });
    built.QuadCurveTo({ 7, 7 }, { -1, -1 });
    built.ClosePath();
    built.AddArc({ 50, 50 }, { 20, 10 }, 200, 140);
    TPathData back;
    ASSERT_TRUE(back.SetData(built.Data()));
    EXPECT_EQ(back.Entries(), built.Entries());
}

TEST(PathData, NumbersAreWrittenWithFifteenDigitsWhateverTheLocale)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        { 0, "0" },
        { -0.0, "0" },
        { double(0.1f), "0.100000001490116" },
        { 0.1, "0.1" },
        { -2.5, "-2.5" },
        { 100, "100" },
        { 0.00001, "0.00001" },
        { 0.0000099999, "9.9999E-6" },
        { 1.5e-7, "1.5E-7" },
        { 123456789012345, "123456789012345" },
        { 999999999999999.4, "999999999999999" },
        { 1e15, "1E15" },
        { -1.25e20, "-1.25E20" },
        { 2.0 / 3.0, "0.666666666666667" },
        { std::numeric_limits<double>::infinity(), "0" },
    };
    const QLocale pinned = platform::CurrentLocale();
    platform::SetLocaleForTesting(QLocale(QLocale::German, QLocale::Germany));
    for (const Case& c : cases)
        EXPECT_EQ(TPathData::FormatNumber(c.value), QString::fromLatin1(c.text)) << c.text;
    TPathData p;
    EXPECT_TRUE(p.SetData(QStringLiteral("M0.5,1.25")));
    EXPECT_EQ(p.Data(), QStringLiteral("M0.5,1.25 "));
    platform::SetLocaleForTesting(pinned);
}

// Text that breaks off keeps the commands read before it and answers false;
// numbers that are no finite singles are refused.
TEST(PathData, BrokenTextStopsAndKeepsWhatWasRead)
{
    struct Case {
        const char* text;
        int kept;
    };
    const Case cases[] = {
        { "M0,0 L1,1 X2,2", 2 }, // unknown command
        { "M0,0 A1,1 0 2 1 5,5", 1 }, // an arc flag that is neither 0 nor 1
        { "M0,0 A1,1 0 0 1 5", 1 },
        { "M0,0 L1", 1 }, // missing number
        { "M0,0 L1,1 C1,2 3,4", 2 }, // cubic cut short
        { "5,5 L1,1", 0 }, // numbers before any command
        { "M0,0 L-,1", 1 }, // a sign alone
        { "M0,0 L.,1", 1 },
        { "M1e39,0", 0 }, // beyond single precision
        { "M0,0 L1e400,0", 1 }, // beyond double precision
        { "M0,0 Lnan,0", 1 },
        { "M0,0 Linf,0", 1 },
        { "M3e38,0 l3e38,0", 1 }, // the relative sum overflows
        { "M0,0 L1,1 Z 4", 3 }, // numbers after a close
    };
    for (const Case& c : cases) {
        TPathData p;
        p.MoveTo({ 9, 9 }); // replaced
        EXPECT_FALSE(p.SetData(QString::fromLatin1(c.text))) << c.text;
        EXPECT_EQ(p.Count(), c.kept) << c.text;
        for (const TPathPoint& e : p.Entries())
            EXPECT_TRUE(std::isfinite(e.Point.X) && std::isfinite(e.Point.Y)) << c.text;
    }
}

TEST(PathData, PointsOutsideTheListRaiseAndMovedPointsKeepTheirKind)
{
    TPathData p;
    ASSERT_TRUE(p.SetData(QStringLiteral("M0,0 C1,2 3,4 5,6")));
    for (int32_t i : { -1, 4, 1000 }) {
        EXPECT_THROW((void)p.Points(i), EListError) << i;
        EXPECT_THROW(p.SetPoint(i, {}), EListError) << i;
    }
    p.SetPoint(2, { 30, 40 });
    EXPECT_EQ(p.Points(2), (TPathPoint { K::CurveTo, { 30, 40 } }));
    EXPECT_EQ(p.Data(), QStringLiteral("M0,0 C1,2 30,40 5,6 "));
}

// Bounds are the hull of all entry points, control points included.
TEST(PathData, BoundsHoldEveryControlPoint)
{
    struct Case {
        const char* text;
        TRectF bounds;
    };
    const Case cases[] = {
        { "", { 0, 0, 0, 0 } },
        { "M5,7", { 5, 7, 5, 7 } },
        { "M0,0 L10,0 L10,5 Z", { 0, 0, 10, 5 } },
        // The curve itself only reaches y = -7.5; its control points reach -10.
        { "M0,0 C0,-10 10,-10 10,0", { 0, -10, 10, 0 } },
        { "M-3,4 Q-9,1 3,4", { -7, 2, 3, 4 } }, // the cubic's controls (-7, 2) and (-5, 2)
    };
    for (const Case& c : cases) {
        TPathData p;
        ASSERT_TRUE(p.SetData(QString::fromLatin1(c.text)));
        const TRectF b = p.GetBounds();
        EXPECT_NEAR(b.Left, c.bounds.Left, 1e-5) << c.text;
        EXPECT_NEAR(b.Top, c.bounds.Top, 1e-5) << c.text;
        EXPECT_NEAR(b.Right, c.bounds.Right, 1e-5) << c.text;
        EXPECT_NEAR(b.Bottom, c.bounds.Bottom, 1e-5) << c.text;
    }
    TPathData dot;
    ASSERT_TRUE(dot.SetData(QString::fromLatin1(kDot)));
    const TRectF b = dot.GetBounds();
    EXPECT_FLOAT_EQ(b.Left, 10.3515625f);
    EXPECT_FLOAT_EQ(b.Top, 109.08203125f);
    EXPECT_FLOAT_EQ(b.Right, 81.73828125f);
    EXPECT_FLOAT_EQ(b.Bottom, 180.46875f);
}

TEST(PathData, TransformsMoveEveryEntryAndTheFigureStart)
{
    auto make = [] {
        TPathData p;
        EXPECT_TRUE(p.SetData(QStringLiteral("M1,2 C3,4 5,6 7,8 L-1,-2")));
        return p;
    };
    TPathData t = make();
    t.Translate(10, -1);
    EXPECT_EQ(t.Data(), QStringLiteral("M11,1 C13,3 15,5 17,7 L9,-3 "));
    t.ClosePath();
    EXPECT_EQ(t.Points(t.Count() - 1).Point, (TPointF { 11, 1 })) << "the start moved with the figure";

    TPathData s = make();
    s.Scale(2, -0.5f);
    EXPECT_EQ(s.Data(), QStringLiteral("M2,-1 C6,-2 10,-3 14,-4 L-2,1 "));

    TPathData m = make();
    m.ApplyMatrix(TMatrix::CreateScaling(2, 3) * TMatrix::CreateTranslation(1, 1));
    EXPECT_EQ(m.Data(), QStringLiteral("M3,7 C7,13 11,19 15,25 L-1,-5 "));

    TPathData f = make(); // bounds (-1, -2, 7, 8)
    f.FitToRect({ 0, 0, 16, 5 });
    EXPECT_EQ(f.GetBounds(), (TRectF { 0, 0, 16, 5 }));
    EXPECT_EQ(f.Points(0).Point, (TPointF { 4, 2 }));
    TPathData flat; // no height: left alone
    ASSERT_TRUE(flat.SetData(QStringLiteral("M0,1 L5,1")));
    flat.FitToRect({ 0, 0, 10, 10 });
    EXPECT_EQ(flat.Data(), QStringLiteral("M0,1 L5,1 "));
}

// An arc is cut into ceil(|sweep| / 90) cubics; each end point lies on the
// ellipse and the handles follow its tangents.
TEST(PathData, ArcsBecomeCubicsOfAtMostNinetyDegrees)
{
    struct Case {
        float start, sweep;
        int cubics;
    };
    const Case cases[] = { { 200, 140, 2 }, { 0, 90, 1 }, { 0, 90.5f, 2 }, { 45, -270, 3 }, { 0, 360, 4 }, { 0, 720, 4 },
        { 10, 0, 1 } };
    const TPointF c { 50, 40 };
    const TPointF r { 20, 10 };
    for (const Case& k : cases) {
        TPathData p;
        p.AddArc(c, r, k.start, k.sweep);
        ASSERT_EQ(p.Count(), 1 + 3 * k.cubics) << k.start << " " << k.sweep;
        EXPECT_EQ(p.Points(0).Kind, K::MoveTo);
        const double sweep = std::clamp(double(k.sweep), -360.0, 360.0);
        for (int i = 0; i <= k.cubics; ++i) {
            const double a = (k.start + sweep * i / k.cubics) * 3.141592653589793 / 180;
            const TPointF e = p.Points(i == 0 ? 0 : 3 * i).Point;
            EXPECT_NEAR(e.X, c.X + r.X * std::cos(a), 1e-4) << i;
            EXPECT_NEAR(e.Y, c.Y + r.Y * std::sin(a), 1e-4) << i;
        }
    }
    // The upper part of the ellipse from 200 to 340 degrees: the point before
    // the last end is the second handle, which points back along the tangent.
    TPathData arc;
    arc.AddArc(c, r, 200, 140);
    const TPointF end = arc.Points(6).Point;
    const TPointF handle = arc.Points(5).Point;
    EXPECT_LT(handle.X, end.X);
    EXPECT_LT(handle.Y, end.Y) << "340 degrees climbs toward 360 on a y-down screen";
    for (const TPathPoint& e : arc.Entries())
        EXPECT_LE(e.Point.Y, c.Y + 1e-4);
    // Appended to an open figure it starts with a line; after a close with a move.
    TPathData more;
    more.MoveTo({ 0, 0 });
    more.AddArc(c, r, 0, 90);
    EXPECT_EQ(more.Points(1).Kind, K::LineTo);
    more.ClosePath();
    more.AddArc(c, r, 0, 90);
    EXPECT_EQ(more.Points(6).Kind, K::MoveTo);
    TPathData none;
    none.AddArc(c, r, std::numeric_limits<float>::quiet_NaN(), 90);
    none.AddArc(c, { std::numeric_limits<float>::infinity(), 1 }, 0, 90);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(PathData, BuildingCallsGiveTheirEntries)
{
    TPathData p;
    p.ClosePath();
    EXPECT_TRUE(p.IsEmpty()) << "nothing to close";
    p.AddRectangle({ 1, 2, 5, 6 });
    EXPECT_EQ(p.Data(), QStringLiteral("M1,2 L5,2 L5,6 L1,6 Z "));
    p.Clear();
    p.AddEllipse({ 0, 0, 20, 10 });
    ASSERT_EQ(p.Count(), 14);
    EXPECT_EQ(p.Points(0).Point, (TPointF { 20, 5 }));
    EXPECT_EQ(p.Points(3).Point, (TPointF { 10, 10 }));
    EXPECT_EQ(p.GetBounds(), (TRectF { 0, 0, 20, 10 }));
    EXPECT_EQ(p.Points(13).Kind, K::Close);
}

// The canvas fills and strokes the entries (cubics included) after every change.
TEST(PathData, CanvasFillsTheEntriesAfterEachChange)
{
    TBitmap target(20, 20);
    TPathData p;
    ASSERT_TRUE(p.SetData(QStringLiteral("M2,2 L8,2 L8,8 L2,8 Z")));
    {
        TBitmapCanvas canvas(target);
        ASSERT_TRUE(canvas.BeginScene());
        canvas.Clear(0);
        canvas.Fill().Color = 0xFFFF0000u;
        canvas.FillPath(p, 1);
        p.Translate(10, 10); // the canvas must see the moved figure
        canvas.Fill().Color = 0xFF0000FFu;
        canvas.FillPath(p, 1);
        canvas.EndScene();
    }
    EXPECT_EQ(target.ScanLine(5)[5], qRgba(255, 0, 0, 255));
    EXPECT_EQ(target.ScanLine(15)[15], qRgba(0, 0, 255, 255));
    EXPECT_EQ(qAlpha(target.ScanLine(10)[5]), 0);
    EXPECT_EQ(qAlpha(target.ScanLine(1)[1]), 0);
}
