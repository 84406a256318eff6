#include "engine/transform_geometry.h"

#include "engine/vx_obj_base.h"

#include "platform/arith.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace mirelo {

namespace {

constexpr float kTolerance = 1e-3f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void ExpectRect(const TRectF& actual, const TRectF& expected, const std::string& what)
{
    EXPECT_NEAR(actual.Left, expected.Left, kTolerance) << what;
    EXPECT_NEAR(actual.Top, expected.Top, kTolerance) << what;
    EXPECT_NEAR(actual.Right, expected.Right, kTolerance) << what;
    EXPECT_NEAR(actual.Bottom, expected.Bottom, kTolerance) << what;
}

void ExpectPoint(const TPointF& actual, const TPointF& expected, const std::string& what)
{
    EXPECT_NEAR(actual.X, expected.X, kTolerance) << what;
    EXPECT_NEAR(actual.Y, expected.Y, kTolerance) << what;
}

bool IsFiniteRect(const TRectF& r)
{
    return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom);
}

// A 100 by 50 object at (200, 300).
TTransformFrame Object(int32_t flipX = 1, int32_t flipY = 1)
{
    return TTransformFrame::Make(200, 300, 100, 50, flipX, flipY);
}

} // namespace

TEST(TransformGeometry, UntransformedIsIdentity)
{
    const TTransformFrame obj = Object();
    const TRectF own { 200, 300, 300, 350 };
    const TPointF C { 0.3f, 0.8f };
    ExpectRect(ScaleRotateBounds(obj, C, 0, 1, 1), own, "ScaleRotateBounds");
    ExpectRect(RotateBounds(obj, C, 0), own, "RotateBounds");
    ExpectRect(RotateSkewBounds(obj, 0, false, false, 0, C), own, "RotateSkewBounds");
    ExpectRect(RotateSkewBounds(obj, 0, true, true, 0, C), own, "RotateSkewBounds flag on, distance 0");
    ExpectRect(RotateSkewBoundsCentered(obj, 0, false, false, 0), own, "RotateSkewBoundsCentered");
    ExpectRect(ScaleRotateSkewBounds(obj, 0, { 1, 1 }, false, false, 0, C), own, "ScaleRotateSkewBounds");

    const TPointF scenePoints[] = { { 200, 300 }, { 237.5f, 311 }, { 300, 350 }, { 150, 400 } };
    for (const TPointF& q : scenePoints) {
        const TPointF local { q.X - 200, q.Y - 300 };
        const std::string at = " at " + std::to_string(q.X) + "," + std::to_string(q.Y);
        ExpectPoint(UnscaleRotatePoint(q.X, q.Y, obj, C, 0, 1, 1), local, "UnscaleRotatePoint" + at);
        ExpectPoint(UnrotatePoint(q.X, q.Y, obj, C, 0), local, "UnrotatePoint" + at);
        ExpectPoint(UnrotateSkewPoint(q.X, q.Y, obj, 0, false, false, 0, C), local, "UnrotateSkewPoint" + at);
        ExpectPoint(UnrotateSkewPointCentered(q.X, q.Y, obj, 0, true, false, 0), local, "Centered" + at);
        ExpectPoint(UnscaleRotateSkewPoint(q.X, q.Y, obj, 0, { 1, 1 }, false, false, 0, C), local,
                    "UnscaleRotateSkewPoint" + at);
        ExpectPoint(ScaleRotatePoint(local.X, local.Y, obj, C, 0, 1, 1), local, "ScaleRotatePoint" + at);
    }
}

TEST(TransformGeometry, FrameOfASceneObject)
{
    TVXObjBase obj;
    obj.Fx = 200;
    obj.Fy = 300;
    obj.FWidth = 100;
    obj.FHeight = 50;
    obj.FFlipX = -1;
    const TTransformFrame frame = TransformFrameOf(obj);
    EXPECT_EQ(frame.X, 200);
    EXPECT_EQ(frame.Y, 300);
    EXPECT_EQ(frame.Width, 100);
    EXPECT_EQ(frame.Height, 50);
    EXPECT_TRUE(frame.FlippedX);
    EXPECT_FALSE(frame.FlippedY);
    EXPECT_EQ(frame.ObjRect, obj.ObjRect());
    ExpectPoint(UnrotatePoint(200, 310, frame, CentrePoint, 0), { 100, 10 }, "flipped object");
}

TEST(TransformGeometry, QuarterTurnAboutCentreSwapsTheSides)
{
    // 100 by 50 turned by 90 degrees about its centre (250, 325): 50 wide, 100 tall.
    const TTransformFrame obj = Object();
    const TRectF turned { 225, 275, 275, 375 };
    for (float angle : { 90.0f, -90.0f, 270.0f }) {
        const std::string a = " angle " + std::to_string(angle);
        ExpectRect(RotateBounds(obj, CentrePoint, angle), turned, "RotateBounds" + a);
        ExpectRect(ScaleRotateBounds(obj, CentrePoint, angle, 1, 1), turned, "ScaleRotateBounds" + a);
        ExpectRect(RotateSkewBoundsCentered(obj, angle, false, false, 30), turned, "RotateSkewBoundsCentered" + a);
        ExpectRect(ScaleRotateSkewBounds(obj, angle, { 1, 1 }, true, false, 0, CentrePoint), turned,
                   "ScaleRotateSkewBounds" + a);
    }
    // Doubling the scale doubles the turned rectangle about the same centre.
    ExpectRect(ScaleRotateBounds(obj, CentrePoint, 90, 2, 2), { 200, 225, 300, 425 }, "scaled");
}

TEST(TransformGeometry, FlipsComeBeforeTheTurn)
{
    // Pivot at the top-left corner: mirroring on x first sends the right edge
    // to the left; turning by 90 degrees then sends it up.
    const TTransformFrame flipped = Object(-1, 1);
    const TPointF corner { 0, 0 };
    ExpectRect(RotateBounds(flipped, corner, 0), { 100, 300, 200, 350 }, "mirrored only");
    ExpectRect(RotateBounds(flipped, corner, 90), { 150, 200, 200, 300 }, "RotateBounds");
    ExpectRect(ScaleRotateBounds(flipped, corner, 90, 1, 1), { 150, 200, 200, 300 }, "ScaleRotateBounds");
    // The centred pivot hides a flip in the bounds.
    ExpectRect(RotateBounds(flipped, CentrePoint, 0), { 200, 300, 300, 350 }, "centred");
    // The skew family ignores flips.
    ExpectRect(RotateSkewBounds(flipped, 0, false, false, 0, corner), { 200, 300, 300, 350 }, "skew family");
    ExpectPoint(UnrotateSkewPoint(210, 305, flipped, 0, false, false, 0, corner), { 10, 5 }, "skew inverse");
}

TEST(TransformGeometry, InversePointEdgeCases)
{
    // Flipped on x, angle 0, centred: the scene's left edge is the picture's right edge.
    ExpectPoint(UnrotatePoint(200, 310, Object(-1, 1), CentrePoint, 0), { 100, 10 }, "flip x");
    ExpectPoint(UnrotatePoint(210, 300, Object(1, -1), CentrePoint, 0), { 10, 50 }, "flip y");
    // Scale 2 about the centre: the picture's middle stays the middle.
    ExpectPoint(UnscaleRotatePoint(250, 325, Object(), CentrePoint, 0, 2, 2), { 50, 25 }, "middle");
    // ... and the scene point at the object's left edge lies a quarter in.
    ExpectPoint(UnscaleRotatePoint(200, 325, Object(), CentrePoint, 0, 2, 2), { 25, 25 }, "left edge");
    ExpectPoint(UnscaleRotateSkewPoint(200, 325, Object(), 0, { 2, 2 }, false, false, 0, CentrePoint), { 25, 25 },
                "skew form");
    // Turned by 90 about the centre: the scene point above the middle maps to the left.
    ExpectPoint(UnrotatePoint(250, 305, Object(), CentrePoint, 90), { 30, 25 }, "quarter turn");
}

TEST(TransformGeometry, ScaleRotateInverseUndoesTheForwardMapping)
{
    struct Case {
        TPointF C;
        float Angle, Sx, Sy;
        int32_t FlipX, FlipY;
    };
    const Case cases[] = {
        { CentrePoint, 0, 1, 1, 1, 1 },      { CentrePoint, 33, 1, 1, 1, 1 },  { { 0, 0 }, 90, 2, 0.5f, 1, 1 },
        { { 0.2f, 0.7f }, -140, 1.5f, 3, -1, 1 }, { CentrePoint, 200, 0.25f, 0.25f, 1, -1 },
        { { 1, 1 }, 45, 0.7f, 1.2f, -1, -1 },
    };
    const TPointF locals[] = { { 0, 0 }, { 100, 50 }, { 13, 41 }, { -20, 70 } };
    for (const Case& c : cases) {
        const TTransformFrame obj = Object(c.FlipX, c.FlipY);
        for (const TPointF& p : locals) {
            const TPointF forward = ScaleRotatePoint(p.X, p.Y, obj, c.C, c.Angle, c.Sx, c.Sy);
            const TPointF scene { forward.X + obj.X, forward.Y + obj.Y };
            const std::string what = "angle " + std::to_string(c.Angle) + " point " + std::to_string(p.X) + ","
                + std::to_string(p.Y);
            ExpectPoint(UnscaleRotatePoint(scene.X, scene.Y, obj, c.C, c.Angle, c.Sx, c.Sy), p, what);
            if (c.Sx == 1 && c.Sy == 1)
                ExpectPoint(UnrotatePoint(scene.X, scene.Y, obj, c.C, c.Angle), p, "unrotate " + what);
            // Every forward point lies inside the bounds of the same transform.
            const TRectF bounds = ScaleRotateBounds(obj, c.C, c.Angle, c.Sx, c.Sy);
            if (p.X >= 0 && p.X <= obj.Width && p.Y >= 0 && p.Y <= obj.Height) {
                EXPECT_GE(scene.X, bounds.Left - kTolerance) << what;
                EXPECT_LE(scene.X, bounds.Right + kTolerance) << what;
                EXPECT_GE(scene.Y, bounds.Top - kTolerance) << what;
                EXPECT_LE(scene.Y, bounds.Bottom + kTolerance) << what;
            }
        }
    }
}

TEST(TransformGeometry, ScaleRotateBoundsStartFromObjRect)
{
    // A kind whose ObjRect is inset by margins: the corners come from it, the
    // pivot from the full size.
    TTransformFrame obj = Object();
    obj.ObjRect = { 210, 305, 290, 345 };
    ExpectRect(ScaleRotateBounds(obj, CentrePoint, 0, 1, 1), { 210, 305, 290, 345 }, "unscaled");
    ExpectRect(ScaleRotateBounds(obj, CentrePoint, 0, 2, 2), { 160, 280, 320, 360 }, "scaled about the full size");
}

TEST(TransformGeometry, Shear)
{
    const TTransformFrame obj = Object();
    // Horizontal, 45 degrees: x' = x + (y - 25).
    ExpectRect(RotateSkewBounds(obj, 0, true, false, 45, CentrePoint), { 175, 300, 325, 350 }, "horizontal");
    // Vertical, 45 degrees: y' = y + (x - 50).
    ExpectRect(RotateSkewBounds(obj, 0, true, true, 45, CentrePoint), { 200, 250, 300, 400 }, "vertical");
    // The skew flag switches the shear off for the rotate-skew pair only.
    ExpectRect(RotateSkewBoundsCentered(obj, 0, false, false, 45), { 200, 300, 300, 350 }, "flag off");
    ExpectRect(ScaleRotateSkewBounds(obj, 0, { 1, 1 }, false, false, 45, CentrePoint), { 175, 300, 325, 350 },
               "scale form ignores the flag");
    ExpectPoint(UnrotateSkewPointCentered(250, 300, obj, 0, false, false, 45), { 50, 0 }, "inverse flag off");
    ExpectPoint(UnscaleRotateSkewPoint(250, 300, obj, 0, { 1, 1 }, false, false, 45, CentrePoint), { 75, 0 },
                "scale inverse ignores the flag");

    // Without a turn the inverse undoes the shear: local (10, 0) is drawn at
    // x = 10 + (0 - 25) = -15.
    ExpectPoint(UnrotateSkewPoint(200 - 15, 300, obj, 0, true, false, 45, CentrePoint), { 10, 0 }, "shear inverse");
    ExpectPoint(UnrotateSkewPoint(210, 300 - 40, obj, 0, true, true, 45, CentrePoint), { 10, 0 },
                "vertical shear inverse");
}

TEST(TransformGeometry, SkewInverseTurnsBeforeItShears)
{
    // With a turn and a shear the inverse is the turn back, then the shear by
    // -d, computed here by hand; it is not the inverse of the forward chain.
    const TTransformFrame obj = Object();
    const float angle = 30;
    const float d = 20;
    const TPointF P { 50, 25 };
    const TPointF q { 240, 330 };
    const double a = -angle * std::numbers::pi / 180;
    const double vx = (q.X - 200 - P.X) * std::cos(a) - (q.Y - 300 - P.Y) * std::sin(a) + P.X;
    const double vy = (q.X - 200 - P.X) * std::sin(a) + (q.Y - 300 - P.Y) * std::cos(a) + P.Y;
    const double t = std::tan(-d * std::numbers::pi / 180);
    ExpectPoint(UnrotateSkewPoint(q.X, q.Y, obj, angle, true, false, d, CentrePoint),
                { float(vx + t * (vy - P.Y)), float(vy) }, "horizontal");
    ExpectPoint(UnrotateSkewPoint(q.X, q.Y, obj, angle, true, true, d, CentrePoint),
                { float(vx), float(vy + t * (vx - P.X)) }, "vertical");
}

TEST(TransformGeometry, DegenerateInputsStayFinite)
{
    const TTransformFrame obj = Object();
    // A zero scale has no inverse: the answer lies outside every object.
    for (const TPointF& s : { TPointF { 0, 1 }, TPointF { 1, 0 }, TPointF { 0, 0 } }) {
        const TPointF a = UnscaleRotatePoint(250, 325, obj, CentrePoint, 10, s.X, s.Y);
        const TPointF b = UnscaleRotateSkewPoint(250, 325, obj, 10, s, true, false, 5, CentrePoint);
        EXPECT_EQ(a, NoLocalPoint);
        EXPECT_EQ(b, NoLocalPoint);
        EXPECT_LT(Round(a.X), 0);
        // The bounds of a zero scale collapse onto the pivot.
        const TRectF r = ScaleRotateBounds(obj, CentrePoint, 10, s.X, s.Y);
        EXPECT_TRUE(IsFiniteRect(r));
        EXPECT_LE(r.Width(), 100.0f);
        EXPECT_LE(r.Height(), 100.0f);
    }
    EXPECT_TRUE(ScaleRotateBounds(obj, CentrePoint, 0, 0, 0).IsEmpty());
    // A scale so small that its reciprocal overflows.
    EXPECT_EQ(UnscaleRotateSkewPoint(250, 325, obj, 0, { 1e-39f, 1 }, false, false, 0, CentrePoint), NoLocalPoint);

    // NaN and infinite angles, scales, distances and positions.
    const TTransformFrame lost = TTransformFrame::Make(kNaN, 0, 100, 50);
    for (float bad : { kNaN, kInf, -kInf }) {
        EXPECT_EQ(UnrotatePoint(250, 325, obj, CentrePoint, bad), NoLocalPoint);
        EXPECT_EQ(UnscaleRotatePoint(250, 325, obj, CentrePoint, 0, bad, 1), NoLocalPoint);
        EXPECT_EQ(UnrotateSkewPoint(250, 325, obj, 0, true, false, bad, CentrePoint), NoLocalPoint);
        EXPECT_EQ(UnscaleRotateSkewPoint(bad, 325, obj, 0, { 1, 1 }, false, false, 0, CentrePoint), NoLocalPoint);
        EXPECT_EQ(RotateBounds(obj, CentrePoint, bad), (TRectF { 200, 300, 200, 300 }));
        EXPECT_EQ(ScaleRotateBounds(obj, CentrePoint, 0, bad, 1), (TRectF { 200, 300, 200, 300 }));
        EXPECT_EQ(RotateSkewBounds(obj, 0, true, true, bad, CentrePoint), (TRectF { 200, 300, 200, 300 }));
        EXPECT_EQ(ScaleRotateSkewBounds(obj, bad, { 1, 1 }, false, false, 0, CentrePoint),
                  (TRectF { 200, 300, 200, 300 }));
        EXPECT_EQ(ScaleRotatePoint(10, 10, obj, CentrePoint, bad, 1, 1), (TPointF { 50, 25 }));
    }
    EXPECT_EQ(RotateBounds(lost, CentrePoint, 0), TRectF {});
    EXPECT_EQ(UnrotatePoint(250, 325, lost, CentrePoint, 0), NoLocalPoint);
    // A shear of 90 degrees is very large but finite.
    EXPECT_TRUE(IsFiniteRect(RotateSkewBounds(obj, 0, true, false, 90, CentrePoint)));
    // Empty objects have empty bounds and no divisions by their size.
    const TTransformFrame empty = TTransformFrame::Make(10, 20, 0, 0);
    EXPECT_EQ(RotateBounds(empty, CentrePoint, 45), (TRectF { 10, 20, 10, 20 }));
    ExpectPoint(UnscaleRotatePoint(15, 20, empty, CentrePoint, 0, 2, 2), { 2.5f, 0 }, "empty object");
}

} // namespace mirelo
