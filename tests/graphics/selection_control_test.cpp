// The selection frame driven through a window host: handle hit tests, moves
// inside bounds and along one axis, resizing by every handle (free and
// proportional), the start-moving refusal, the skew mapping, the update
// rectangle and painting (recorded calls and pixels).

#include "graphics/dex_ctrls.h"
#include "graphics/selection_control.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/control_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace mirelo {
namespace {

using TGrabHandle = TSelectionControl::TGrabHandle;
using TConstrain = TSelectionControl::TSelectionConstrain;
using TSkewOrientation = TSelectionControl::TSkewOrientation;
using TRecord = TRecordingCanvas::TRecord;
using TOp = TRecordingCanvas::TOp;

// Absolute tolerance for every float comparison below; skewed points come out of tan() and are not
// exact.
constexpr float kEps = 1e-3f;

std::string Str(const TRectF& r)
{
    std::ostringstream s;
    s << "(" << r.Left << ", " << r.Top << ")-(" << r.Right << ", " << r.Bottom << ")";
    return s.str();
}

std::string Str(TPointF p)
{
    std::ostringstream s;
    s << "(" << p.X << ", " << p.Y << ")";
    return s.str();
}

// True when the two values differ by at most kEps, the bound included.
bool Near(float a, float b) { return std::abs(a - b) <= kEps; }
bool RectNear(const TRectF& a, const TRectF& b)
{
    return Near(a.Left, b.Left) && Near(a.Top, b.Top) && Near(a.Right, b.Right) && Near(a.Bottom, b.Bottom);
}
bool PointNear(TPointF a, TPointF b) { return Near(a.X, b.X) && Near(a.Y, b.Y); }

// Position and size as one rectangle (x, y, x + w, y + h) in the parent.
TRectF Bounds(const TControl& c)
{
    // Uses Width and Height as they are, without the scale, so a scaled control reports its
    // unscaled size here.
    return { c.Position().X, c.Position().Y, c.Position().X + c.Width(), c.Position().Y + c.Height() };
}
TRectF XYWH(float x, float y, float w, float h) { return { x, y, x + w, y + h }; }

// Names used in failure messages and test names; "?" for any value outside the enum.
const char* Name(TGrabHandle h)
{
    switch (h) {
    case TGrabHandle::None: return "None";
    case TGrabHandle::LeftTop: return "LeftTop";
    case TGrabHandle::RightTop: return "RightTop";
    case TGrabHandle::LeftBottom: return "LeftBottom";
    case TGrabHandle::RightBottom: return "RightBottom";
    case TGrabHandle::MiddleLeft: return "MiddleLeft";
    case TGrabHandle::MiddleTop: return "MiddleTop";
    case TGrabHandle::MiddleRight: return "MiddleRight";
    case TGrabHandle::MiddleBottom: return "MiddleBottom";
    }
    return "?";
}

// The centre of a handle in the control's unskewed local coordinates.
TPointF HandleCentre(const TSelectionControl& c, TGrabHandle h)
{
    // Midpoint of the handle's square before any skew is applied; SkewPoint maps it to where the
    // square is drawn.
    const TRectF r = c.HandleRect(h);
    return { (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 };
}

// A window 300 x 300 with a panel of 200 x 150 at (20, 30) holding a selection
// frame of 40 x 20 at (50, 40), so that every move goes through a parent that
// is not at the origin.
class SelectionFixture : public ::testing::Test {
protected:
    // The panel sits at (20, 30) and the frame at (50, 40) inside it, so the frame's local (0, 0)
    // is window point (70, 70). A mistake between panel and window coordinates therefore shows as
    // an offset of (20, 30).
    SelectionFixture()
        : host(300, 300)
    {
        panel = new TControl();
        panel->SetBounds(20, 30, 200, 150);
        panel->SetParent(&host.Root());
        sel = new TSelectionControl();
        sel->SetBounds(50, 40, 40, 20);
        sel->SetParent(panel);
        // tracks counts OnTrack calls and changes counts OnChange calls; the tests check both
        // after each drag.
        sel->OnTrack = [this](TObject*) { ++tracks; };
        sel->OnChange = [this](TObject*) { ++changes; };
    }

    // The absolute window point of a local point of the frame.
    TPointF Abs(TPointF local) const { return sel->LocalToAbsolute(local); }

    // Presses the left button at local point from, moves by each step in turn
    // (window units, from the press point) and releases at the last point.
    void Drag(TPointF from, const std::vector<TPointF>& steps)
    {
        // Each step is an offset from the press point, not from the previous step, so steps (5,
        // 1), (12, 3) end at the press point plus (12, 3). With no steps, the release happens at
        // the press point.
        TPointF p = Abs(from);
        const TPointF start = p;
        host.SendMouseDown(TMouseButton::Left, ssLeft, p);
        for (TPointF s : steps) {
            p = { start.X + s.X, start.Y + s.Y };
            host.SendMouseMove(ssLeft, p);
        }
        // The release is sent with no button state, as a real release would be.
        host.SendMouseUp(TMouseButton::Left, 0, p);
    }
    void Drag(TPointF from, TPointF by) { Drag(from, std::vector<TPointF> { by }); }

    TControlHost host;
    // Created with new and handed to the window's tree through SetParent, which deletes them; the
    // fixture never deletes them itself.
    TControl* panel = nullptr; // owned by the tree
    TSelectionControl* sel = nullptr; // owned by the tree
    int tracks = 0;
    int changes = 0;
};

// --- properties ---------------------------------------------------------------------

TEST(SelectionControl, DefaultsAndClamps)
{
    TSelectionControl c;
    EXPECT_EQ(c.MinSize(), 15);
    EXPECT_EQ(c.GripSize(), 3.0f);
    EXPECT_TRUE(c.CanResize());
    EXPECT_TRUE(c.ParentBounds());
    EXPECT_FALSE(c.UseCustomBounds());
    EXPECT_FALSE(c.Proportional());
    EXPECT_EQ(c.LineColor(), 0xFF1072C5u);
    EXPECT_EQ(c.Color(), 0xFFFFFFFFu);
    EXPECT_EQ(c.SelColor(), 0xFFFF0000u);
    EXPECT_EQ(c.Constraint(), TConstrain::Anywhere);
    EXPECT_EQ(c.SkewOrientation(), TSkewOrientation::skewHorizontal);
    EXPECT_TRUE(c.AutoCapture());
    EXPECT_FALSE(c.AcceptsChildren());

    struct GripCase {
        float set;
        float expected;
    };
    // The grip is clamped to the range 1 to 20. An infinite value goes to 20, and so does NaN.
    const GripCase grips[] = { { 30, 20 }, { 20, 20 }, { 0.5f, 1 }, { -4, 1 }, { 7.5f, 7.5f },
        { std::numeric_limits<float>::infinity(), 20 }, { std::numeric_limits<float>::quiet_NaN(), 20 } };
    for (const GripCase& g : grips) {
        c.SetGripSize(g.set);
        EXPECT_EQ(c.GripSize(), g.expected) << "set " << g.set;
    }
    struct MinCase {
        int32_t set;
        int32_t expected;
    };
    // The minimum size never drops below 1.
    const MinCase mins[] = { { 0, 1 }, { -7, 1 }, { 1, 1 }, { 40, 40 } };
    for (const MinCase& m : mins) {
        c.SetMinSize(m.set);
        EXPECT_EQ(c.MinSize(), m.expected) << "set " << m.set;
    }
    // A control that takes no children refuses them.
    TControl child;
    // SetParent reports the refusal by returning false, because AcceptsChildren is false for this
    // control.
    EXPECT_FALSE(child.SetParent(&c));
}

TEST(SelectionControl, UpdateRectCoversTheHandles)
{
    TSelectionControl c;
    c.SetSize(40, 20);
    // The margin is the grip plus 1 on each side: with a grip of 3, a 40 x 20 frame gives (-4,
    // -4)-(44, 24), and with a grip of 9 the margin is 10.
    EXPECT_TRUE(RectNear(c.LocalUpdateRect(), { -4, -4, 44, 24 })) << Str(c.LocalUpdateRect());
    c.SetGripSize(9);
    EXPECT_TRUE(RectNear(c.LocalUpdateRect(), { -10, -10, 50, 30 })) << Str(c.LocalUpdateRect());
    // The scale multiplies only the margin, not the size: 10 * 2 = 20 across, 10 * 3 = 30 down, so
    // right is 40 + 20 and bottom is 20 + 30.
    c.SetScale({ 2, 3 });
    EXPECT_TRUE(RectNear(c.LocalUpdateRect(), { -20, -30, 60, 50 })) << Str(c.LocalUpdateRect());
    // A slant of 45 degrees moves the top row left by half the height and the
    // bottom row right by as much; the rectangle follows the drawing.
    c.SetScale({ 1, 1 });
    c.SetGripSize(3);
    c.SetSkewDistance(45);
    c.SetSkew(true);
    const TRectF r = c.LocalUpdateRect();
    // With tan 45 = 1 and half height 10, the top of the margin at y = -4 shifts by -4 - 10 = -14.
    // That gives -4 - 14 on the left, and the bottom at y = 24 gives 44 + 14 on the right.
    EXPECT_TRUE(RectNear(r, { -4 - 14, -4, 44 + 14, 24 })) << Str(r);
}

// --- skew mapping -------------------------------------------------------------------

TEST(SelectionControl, SkewPointAndUnskewPointAreInverse)
{
    TSelectionControl c;
    c.SetSize(40, 20);
    // Off, or on with a distance of 0: the identity.
    EXPECT_EQ(c.SkewPoint({ 3, 4 }), (TPointF { 3, 4 }));
    c.SetSkewDistance(45);
    // A distance alone does nothing while skew is off.
    EXPECT_EQ(c.SkewPoint({ 3, 4 }), (TPointF { 3, 4 }));
    c.SetSkew(true);

    struct Case {
        TSkewOrientation orient;
        float degrees;
        TPointF in;
        TPointF skewed;
    };
    // tan(-30 degrees) is -t30, so for the horizontal -30 case (5, 0) maps to 5 + (-t30)(0 - 10) =
    // 5 + 10 * t30.
    const float t30 = float(std::tan(30 * std::numbers::pi / 180));
    const Case cases[] = {
        // horizontal: x + t (y - H/2)
        { TSkewOrientation::skewHorizontal, 45, { 0, 0 }, { -10, 0 } },
        { TSkewOrientation::skewHorizontal, 45, { 40, 20 }, { 50, 20 } },
        { TSkewOrientation::skewHorizontal, 45, { 7, 10 }, { 7, 10 } },
        { TSkewOrientation::skewHorizontal, -30, { 5, 0 }, { 5 + 10 * t30, 0 } },
        // vertical: y + t (x - W/2)
        { TSkewOrientation::skewVertical, 45, { 0, 0 }, { 0, -20 } },
        { TSkewOrientation::skewVertical, 45, { 40, 5 }, { 40, 25 } },
        { TSkewOrientation::skewVertical, 30, { 30, 1 }, { 30, 1 + 10 * t30 } },
    };
    for (const Case& k : cases) {
        c.SetSkewOrientation(k.orient);
        c.SetSkewDistance(k.degrees);
        const TPointF s = c.SkewPoint(k.in);
        EXPECT_TRUE(PointNear(s, k.skewed)) << Str(k.in) << " -> " << Str(s);
        EXPECT_TRUE(PointNear(c.UnskewPoint(s), k.in)) << Str(s);
        // The matrix does the same as SkewPoint.
        EXPECT_TRUE(PointNear(c.SkewMatrix().Map(k.in), k.skewed));
    }
    // Non-finite distances are ignored.
    c.SetSkewDistance(std::numeric_limits<float>::quiet_NaN());
    // The NaN is dropped and the last distance set in the loop, 30, stays.
    EXPECT_EQ(c.SkewDistance(), 30.0f);
}

// --- hit tests ----------------------------------------------------------------------

TEST(SelectionControl, HandleAtPointFindsEveryHandle)
{
    TSelectionControl c;
    c.SetSize(40, 20);
    const TGrabHandle all[] = { TGrabHandle::LeftTop, TGrabHandle::RightTop, TGrabHandle::LeftBottom,
        TGrabHandle::RightBottom, TGrabHandle::MiddleLeft, TGrabHandle::MiddleTop, TGrabHandle::MiddleRight,
        TGrabHandle::MiddleBottom };
    const bool corner[] = { true, true, true, true, false, false, false, false };
    for (bool proportional : { false, true }) {
        c.SetProportional(proportional);
        for (size_t i = 0; i < std::size(all); ++i) {
            const TPointF centre = HandleCentre(c, all[i]);
            // Proportional mode has only the four corner handles; a middle handle's square then
            // hits nothing.
            const TGrabHandle expected = (!proportional || corner[i]) ? all[i] : TGrabHandle::None;
            // the centre, the left-top edge of the square (inside) and just
            // short of its right-bottom edge (inside); the right-bottom edge
            // itself is outside.
            EXPECT_EQ(c.HandleAtPoint(centre), expected) << Name(all[i]) << " proportional " << proportional;
            // A handle's square is half-open: it spans [centre - 3, centre + 3) on each axis for a
            // grip of 3, so the left and top edges are inside and the right and bottom edges are
            // not.
            EXPECT_EQ(c.HandleAtPoint({ centre.X - 3, centre.Y - 3 }), expected) << Name(all[i]);
            EXPECT_EQ(c.HandleAtPoint({ centre.X + 2.9f, centre.Y + 2.9f }), expected) << Name(all[i]);
            EXPECT_EQ(c.HandleAtPoint({ centre.X + 3, centre.Y }), TGrabHandle::None) << Name(all[i]);
        }
    }
    // Between the handles and in the middle: none.
    c.SetProportional(false);
    // The centre and (10, 0) on the top edge lie between squares: LeftTop reaches x = 3, and
    // MiddleTop starts at x = 17.
    EXPECT_EQ(c.HandleAtPoint({ 20, 10 }), TGrabHandle::None);
    EXPECT_EQ(c.HandleAtPoint({ 10, 0 }), TGrabHandle::None);
    // No handles at all without CanResize.
    c.SetCanResize(false);
    // HandleRect still gives the squares, but HandleAtPoint ignores them without CanResize.
    for (TGrabHandle h : all)
        EXPECT_EQ(c.HandleAtPoint(HandleCentre(c, h)), TGrabHandle::None) << Name(h);
}

TEST(SelectionControl, OverlappingSquaresFollowTheTestOrder)
{
    // On controls this small the squares of a grip of 3 overlap their
    // neighbours; the order of the test decides.
    struct Case {
        float size;
        bool proportional;
        TPointF p;
        TGrabHandle expected;
        const char* why;
    };
    // On a 6 x 6 control the squares of a grip of 3 overlap their neighbours, so the handle found
    // at a point shows which handle HandleAtPoint tests first.
    const Case cases[] = {
        { 6, false, { 0, 0 }, TGrabHandle::MiddleLeft, "MiddleLeft before LeftTop" },
        { 6, false, { 6, 0 }, TGrabHandle::MiddleRight, "MiddleRight before RightTop" },
        { 6, false, { 3, 0 }, TGrabHandle::MiddleRight, "MiddleRight before MiddleTop and RightTop" },
        { 6, false, { 2, -1 }, TGrabHandle::MiddleTop, "MiddleTop before LeftTop" },
        { 6, false, { 3, 6 }, TGrabHandle::MiddleBottom, "MiddleBottom before the bottom corners" },
        { 4, true, { 2, 0 }, TGrabHandle::LeftTop, "LeftTop before RightTop" },
        { 4, true, { 0, 2 }, TGrabHandle::LeftTop, "LeftTop before LeftBottom" },
        { 4, true, { 4, 2 }, TGrabHandle::RightTop, "RightTop before RightBottom" },
        { 4, true, { 2, 4 }, TGrabHandle::RightBottom, "RightBottom before LeftBottom" },
    };
    TSelectionControl c;
    for (const Case& k : cases) {
        // The same control is reused for every case; the handle squares follow its current size
        // and mode.
        c.SetSize(k.size, k.size);
        c.SetProportional(k.proportional);
        EXPECT_EQ(c.HandleAtPoint(k.p), k.expected) << k.why << ": got " << Name(c.HandleAtPoint(k.p));
    }
}

TEST(SelectionControl, PointInObjectIncludesTheHandleSquares)
{
    TSelectionControl c;
    c.SetSize(40, 20);
    EXPECT_TRUE(c.PointInObjectLocal(20, 10));
    // (-2, -2) lies in LeftTop's square, [-3, 3) on both axes. (42, 21) lies in RightBottom's
    // square, [37, 43) x [17, 23).
    EXPECT_TRUE(c.PointInObjectLocal(-2, -2)); // LeftTop square, outside the frame
    EXPECT_TRUE(c.PointInObjectLocal(42, 21)); // RightBottom square
    // At y = 5 on the left, LeftTop's square ends at y = 3 and MiddleLeft's starts at y = 7, so
    // the point is outside everything.
    EXPECT_FALSE(c.PointInObjectLocal(-2, 5)); // left of the frame between handles
    EXPECT_FALSE(c.PointInObjectLocal(50, 10));
    c.SetCanResize(false);
    // Without CanResize the squares no longer count, and only the frame itself is hit.
    EXPECT_FALSE(c.PointInObjectLocal(-2, -2));
    EXPECT_TRUE(c.PointInObjectLocal(0, 0));
}

// --- moving -------------------------------------------------------------------------

struct MoveCase {
    const char* name;
    TConstrain constraint;
    bool parentBounds;
    bool customBounds;
    TPointF by;
    // Left, top, right and bottom in the panel after the drag.
    TRectF expected; // bounds in the panel
};

class SelectionMove : public SelectionFixture, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(SelectionMove, MovesInsideItsBounds)
{
    const MoveCase& k = GetParam();
    // Every case starts from a 20 x 20 frame at (50, 40) and presses at its centre, local (10,
    // 10).
    sel->SetSize(20, 20);
    sel->SetPosition({ 50, 40 });
    sel->SetConstraint(k.constraint);
    sel->SetParentBounds(k.parentBounds);
    sel->SetUseCustomBounds(k.customBounds);
    // The custom bounds are set in every case but used only where customBounds is true.
    sel->SetCustomBounds({ 10, 10, 110, 60 });
    Drag({ 10, 10 }, k.by);
    EXPECT_TRUE(RectNear(Bounds(*sel), k.expected)) << k.name << ": " << Str(Bounds(*sel));
    EXPECT_EQ(tracks, 1) << k.name;
    EXPECT_EQ(changes, 1) << k.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SelectionMove,
    ::testing::Values(
        MoveCase { "free", TConstrain::Anywhere, true, false, { 13, -7 }, XYWH(63, 33, 20, 20) },
        MoveCase { "horizontal keeps Y", TConstrain::Horizontal, true, false, { 13, -7 }, XYWH(63, 40, 20, 20) },
        MoveCase { "vertical keeps X", TConstrain::Vertical, true, false, { 13, -7 }, XYWH(50, 33, 20, 20) },
        MoveCase { "parent left-top", TConstrain::Anywhere, true, false, { -80, -70 }, XYWH(0, 0, 20, 20) },
        MoveCase { "parent right-bottom", TConstrain::Anywhere, true, false, { 500, 500 }, XYWH(180, 130, 20, 20) },
        MoveCase { "no bounds", TConstrain::Anywhere, false, false, { -80, 500 }, XYWH(-30, 540, 20, 20) },
        MoveCase { "custom left", TConstrain::Anywhere, true, true, { -60, 0 }, XYWH(10, 40, 20, 20) },
        MoveCase { "custom right", TConstrain::Anywhere, true, true, { 100, 0 }, XYWH(90, 40, 20, 20) },
        MoveCase { "custom top-bottom", TConstrain::Anywhere, true, true, { 0, 100 }, XYWH(50, 40, 20, 20) },
        MoveCase { "custom top", TConstrain::Anywhere, true, true, { 0, -100 }, XYWH(50, 10, 20, 20) },
        MoveCase { "custom inside", TConstrain::Anywhere, true, true, { 30, 0 }, XYWH(80, 40, 20, 20) }),
    [](const auto& info) {
        // gtest takes parameter names made only of letters, digits and underscores, so every other
        // character becomes '_'.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST_F(SelectionFixture, EmptyCustomBoundsFallBackToTheParent)
{
    sel->SetUseCustomBounds(true);
    // A zero-width rectangle is empty, so the parent's 200 x 150 applies: 200 - 40 = 160 is the
    // farthest the 40-wide frame goes.
    sel->SetCustomBounds({ 10, 10, 10, 60 }); // empty
    Drag({ 20, 10 }, { 500, 0 });
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(160, 40, 40, 20))) << Str(Bounds(*sel));
}

TEST_F(SelectionFixture, EachMoveStepFollowsThePointer)
{
    Drag({ 20, 10 }, std::vector<TPointF> { { 5, 1 }, { 12, 3 }, { 30, -8 } });
    // The last step, (30, -8), decides the result: (50 + 30, 40 - 8) = (80, 32). OnTrack fires for
    // each of the three moves, and OnChange fires once, at the release.
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(80, 32, 40, 20))) << Str(Bounds(*sel));
    EXPECT_EQ(tracks, 3);
    EXPECT_EQ(changes, 1);
}

TEST_F(SelectionFixture, MovesAScaledControlByThePointerOffset)
{
    // Local offsets are turned into the parent's units: a control shown at
    // twice its size still follows the pointer one to one.
    sel->SetScale({ 2, 2 });
    // Bounds are switched off so the panel's edges cannot clamp the result.
    sel->SetParentBounds(false);
    const TPointF before = sel->Position();
    Drag({ 5, 5 }, { 14, 6 });
    EXPECT_TRUE(PointNear(sel->Position(), { before.X + 14, before.Y + 6 })) << Str(sel->Position());
}

TEST_F(SelectionFixture, DisableMovingIgnoresMovesAndHover)
{
    sel->SetDisableMoving(true);
    Drag({ 20, 10 }, { 30, 30 });
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(50, 40, 40, 20)));
    EXPECT_EQ(tracks, 0);
    // The release still fires OnChange even though no move took place.
    EXPECT_EQ(changes, 1);
    host.SendMouseMove(0, Abs({ 40, 20 }));
    // RightBottom's centre is local (40, 20), yet no hot handle is set while moving is disabled.
    EXPECT_EQ(sel->HotHandle(), TGrabHandle::None);
}

TEST_F(SelectionFixture, OtherButtonsNeitherMoveNorResize)
{
    const TPointF p = Abs({ 20, 10 });
    // A press with the right button starts neither a move nor a resize.
    host.SendMouseDown(TMouseButton::Right, ssRight, p);
    host.SendMouseMove(ssRight, { p.X + 30, p.Y + 20 });
    host.SendMouseUp(TMouseButton::Right, 0, { p.X + 30, p.Y + 20 });
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(50, 40, 40, 20)));
    EXPECT_EQ(tracks, 0);
}

TEST_F(SelectionFixture, CanResizeOffMakesEveryPressAMove)
{
    sel->SetCanResize(false);
    // On the corner and on the right edge's middle: both move.
    Drag({ 0.5f, 0.5f }, { 10, 5 });
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(60, 45, 40, 20))) << Str(Bounds(*sel));
    Drag({ 39.5f, 10 }, { -10, 0 });
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(50, 45, 40, 20))) << Str(Bounds(*sel));
    // Outside the frame, where the handle squares would be, nothing is hit.
    EXPECT_NE(host.Root().ObjectAtPoint(Abs({ -2, -2 })), sel);
    EXPECT_EQ(host.Root().ObjectAtPoint(Abs({ 1, 1 })), sel);
}

TEST_F(SelectionFixture, AFingerDragsAndACancelledTouchEndsTheDrag)
{
    const TPointF p = Abs({ 20, 10 });
    host.SendTouch({ { 1, p } }, TTouchAction::Down);
    host.SendTouch({ { 1, { p.X + 8, p.Y + 4 } } }, TTouchAction::Move);
    // The finger moved by (8, 4), so the frame moved from (50, 40) to (58, 44).
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(58, 44, 40, 20))) << Str(Bounds(*sel));
    // A second finger cancels the press without a release.
    host.SendTouch({ { 1, { p.X + 8, p.Y + 4 } }, { 2, { 5, 5 } } }, TTouchAction::Down);
    // Cancelling the press ends the drag without the release event, so OnChange is never called.
    EXPECT_EQ(changes, 0);
    // The pointer passing over the frame afterwards drags nothing.
    host.SendMouseMove(0, { p.X + 20, p.Y + 10 });
    host.SendMouseMove(0, { p.X + 25, p.Y + 12 });
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(58, 44, 40, 20))) << Str(Bounds(*sel));
    // Moves sent with no button state do not drag, so only the single touch move was tracked.
    EXPECT_EQ(tracks, 1);
}

TEST_F(SelectionFixture, RefusalOfACancelledPressDoesNotReachTheNextOne)
{
    bool allow = false;
    sel->OnStartMoving = [&](TObject*, float, float, bool& cont) { cont = allow; };
    const TPointF p = Abs({ 20, 10 });
    host.SendTouch({ { 1, p } }, TTouchAction::Down);
    // OnStartMoving refused the touch press before it was cancelled.
    host.SendTouch({ { 1, p } }, TTouchAction::Cancel);
    allow = true;
    Drag({ 20, 10 }, { 4, 4 });
    // The next press asks again and moves: (50 + 4, 40 + 4).
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(54, 44, 40, 20))) << Str(Bounds(*sel));
}

// --- start-moving refusal -----------------------------------------------------------

TEST_F(SelectionFixture, RefusedStartMovesNothingAndSkipsOnChange)
{
    std::vector<TPointF> asked;
    bool allow = false;
    sel->OnStartMoving = [&](TObject* sender, float x, float y, bool& cont) {
        EXPECT_EQ(sender, sel);
        asked.push_back({ x, y });
        cont = allow;
    };
    Drag({ 20, 10 }, std::vector<TPointF> { { 10, 10 }, { 20, 20 } });
    ASSERT_EQ(asked.size(), 1u);
    // The press point in the panel's coordinates.
    EXPECT_TRUE(PointNear(asked[0], { 70, 50 })) << Str(asked[0]);
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(50, 40, 40, 20))) << Str(Bounds(*sel));
    EXPECT_EQ(tracks, 0);
    // A refused press produces neither tracks nor a change at release, even though two moves were
    // sent.
    EXPECT_EQ(changes, 0);

    // The suppression lasts one press only.
    allow = true;
    Drag({ 20, 10 }, { 10, 10 });
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(60, 50, 40, 20))) << Str(Bounds(*sel));
    EXPECT_EQ(tracks, 1);
    EXPECT_EQ(changes, 1);

    // A press on a handle resizes without asking.
    Drag(HandleCentre(*sel, TGrabHandle::RightBottom), { 5, 5 });
    // Resizing does not call OnStartMoving: the count stays at 2, while the release still adds a
    // change.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(changes, 2);
}

// --- resizing -----------------------------------------------------------------------

struct ResizeCase {
    TGrabHandle handle;
    bool proportional;
    TPointF by;
    // The edges opposite the dragged handle stay fixed, and the result is clamped to the minimum
    // of 15 and to the panel.
    TRectF expected; // bounds in the panel; the frame starts at (50, 40), 40 x 20
};

class SelectionResize : public SelectionFixture, public ::testing::WithParamInterface<ResizeCase> {};

std::string ResizeCaseName(const ::testing::TestParamInfo<ResizeCase>& info)
{
    // Several cases share a handle, so the index keeps the test names unique.
    return std::string(Name(info.param.handle)) + "_" + std::to_string(info.index);
}

TEST_P(SelectionResize, DragsTheHandle)
{
    const ResizeCase& k = GetParam();
    sel->SetProportional(k.proportional);
    Drag(HandleCentre(*sel, k.handle), k.by);
    EXPECT_TRUE(RectNear(Bounds(*sel), k.expected))
        << Name(k.handle) << " proportional " << k.proportional << ": " << Str(Bounds(*sel));
    EXPECT_EQ(tracks, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sel->ActiveHandle(), TGrabHandle::None); // after the release
}

INSTANTIATE_TEST_SUITE_P(Free, SelectionResize,
    ::testing::Values(ResizeCase { TGrabHandle::LeftTop, false, { -10, -5 }, XYWH(40, 35, 50, 25) },
        ResizeCase { TGrabHandle::RightTop, false, { 10, -5 }, XYWH(50, 35, 50, 25) },
        ResizeCase { TGrabHandle::LeftBottom, false, { -10, 5 }, XYWH(40, 40, 50, 25) },
        ResizeCase { TGrabHandle::RightBottom, false, { 10, 5 }, XYWH(50, 40, 50, 25) },
        ResizeCase { TGrabHandle::MiddleLeft, false, { -10, 7 }, XYWH(40, 40, 50, 20) },
        ResizeCase { TGrabHandle::MiddleRight, false, { 10, 7 }, XYWH(50, 40, 50, 20) },
        ResizeCase { TGrabHandle::MiddleTop, false, { 7, -5 }, XYWH(50, 35, 40, 25) },
        ResizeCase { TGrabHandle::MiddleBottom, false, { 7, 5 }, XYWH(50, 40, 40, 25) },
        // below the minimum (15): the side is 15 and the opposite edge stays
        ResizeCase { TGrabHandle::MiddleRight, false, { -35, 0 }, XYWH(50, 40, 15, 20) },
        ResizeCase { TGrabHandle::MiddleLeft, false, { 35, 0 }, XYWH(75, 40, 15, 20) },
        ResizeCase { TGrabHandle::MiddleTop, false, { 0, 30 }, XYWH(50, 45, 40, 15) },
        ResizeCase { TGrabHandle::MiddleBottom, false, { 0, -30 }, XYWH(50, 40, 40, 15) },
        ResizeCase { TGrabHandle::LeftTop, false, { 60, 60 }, XYWH(75, 45, 15, 15) },
        ResizeCase { TGrabHandle::RightBottom, false, { -60, -60 }, XYWH(50, 40, 15, 15) },
        // past the panel's edges (200 x 150): cut at them
        ResizeCase { TGrabHandle::LeftTop, false, { -70, -50 }, XYWH(0, 0, 90, 60) },
        ResizeCase { TGrabHandle::RightBottom, false, { 200, 200 }, XYWH(50, 40, 150, 110) }),
    ResizeCaseName);

// Ratio 2: the larger of the fitted sizes wins, and the edges opposite the
// dragged corner stay.
INSTANTIATE_TEST_SUITE_P(Proportional, SelectionResize,
    ::testing::Values(ResizeCase { TGrabHandle::RightBottom, true, { 20, 2 }, XYWH(50, 40, 44, 22) },
        ResizeCase { TGrabHandle::RightBottom, true, { 2, 20 }, XYWH(50, 40, 42, 21) },
        ResizeCase { TGrabHandle::LeftBottom, true, { -20, 2 }, XYWH(46, 40, 44, 22) },
        ResizeCase { TGrabHandle::LeftBottom, true, { -2, 20 }, XYWH(48, 40, 42, 21) },
        ResizeCase { TGrabHandle::LeftTop, true, { -20, -2 }, XYWH(46, 38, 44, 22) },
        ResizeCase { TGrabHandle::RightTop, true, { 20, -2 }, XYWH(50, 38, 44, 22) },
        // shrinking below the minimum keeps the ratio at the minimum height
        ResizeCase { TGrabHandle::RightBottom, true, { -35, -15 }, XYWH(50, 40, 30, 15) },
        ResizeCase { TGrabHandle::LeftTop, true, { 35, 15 }, XYWH(60, 45, 30, 15) }),
    ResizeCaseName);

TEST_F(SelectionFixture, ProportionalHasNoMiddleHandles)
{
    sel->SetProportional(true);
    // A press on the right edge's middle moves the frame.
    Drag({ 39.5f, 10 }, { 10, 0 });
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(60, 40, 40, 20))) << Str(Bounds(*sel));
}

TEST_F(SelectionFixture, ResizeStepsAreRelativeToTheCurrentFrame)
{
    Drag(HandleCentre(*sel, TGrabHandle::RightBottom), std::vector<TPointF> { { 3, 1 }, { 7, 4 }, { 10, 6 } });
    // Each step applies what it adds to the frame as it stands, so the net change is the last
    // offset, (10, 6): 40 + 10 by 20 + 6.
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(50, 40, 50, 26))) << Str(Bounds(*sel));
    EXPECT_EQ(tracks, 3);
    Drag(HandleCentre(*sel, TGrabHandle::LeftTop), std::vector<TPointF> { { -3, -1 }, { -9, -2 } });
    // Starting from 50 x 26, moving LeftTop by (-9, -2) puts it at (41, 38), and the fixed
    // right-bottom edges leave 59 x 28.
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(41, 38, 59, 28))) << Str(Bounds(*sel));
}

TEST_F(SelectionFixture, ResizeAroundAnOffCentreRotationCentre)
{
    // The rotation centre only changes how the pivot is computed; without a
    // rotation the fixed edges stay where they are.
    sel->SetRotationCenter({ 0.25f, 0.75f });
    Drag(HandleCentre(*sel, TGrabHandle::LeftTop), { -10, -4 });
    // Same result as with the default centre: the left-top corner moves by (-10, -4) and the right
    // and bottom edges at 90 and 60 stay.
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(40, 36, 50, 24))) << Str(Bounds(*sel));
    Drag(HandleCentre(*sel, TGrabHandle::RightBottom), { 6, 2 });
    EXPECT_TRUE(RectNear(Bounds(*sel), XYWH(40, 36, 56, 26))) << Str(Bounds(*sel));
}

TEST_F(SelectionFixture, ZeroHeightOrWidthNeverGivesNonFiniteBounds)
{
    sel->SetProportional(true);
    struct Case {
        float w, h;
        TGrabHandle handle;
        TPointF by;
    };
    const Case cases[] = {
        { 40, 0, TGrabHandle::RightBottom, { 10, 10 } },
        { 40, 0, TGrabHandle::LeftTop, { -10, -10 } },
        { 0, 20, TGrabHandle::RightBottom, { 10, 10 } },
        { 0, 0, TGrabHandle::LeftBottom, { -10, 10 } },
    };
    for (const Case& k : cases) {
        sel->SetBounds(50, 40, k.w, k.h);
        Drag(HandleCentre(*sel, k.handle), k.by);
        const TRectF b = Bounds(*sel);
        // Proportional mode with a zero side has no ratio to keep, so the results must still be
        // finite numbers.
        EXPECT_TRUE(std::isfinite(b.Left) && std::isfinite(b.Top) && std::isfinite(b.Right) && std::isfinite(b.Bottom))
            << Name(k.handle) << " " << k.w << "x" << k.h << ": " << Str(b);
        // Without a ratio to keep, the dragged size (at least the minimum) stays.
        EXPECT_GE(sel->Width(), 15.0f) << Str(b);
        EXPECT_GE(sel->Height(), 15.0f) << Str(b);
    }
}

// --- hover and leave ----------------------------------------------------------------

TEST_F(SelectionFixture, HotHandleFollowsThePointerAndClearsOnLeave)
{
    host.SendMouseMove(0, Abs(HandleCentre(*sel, TGrabHandle::RightBottom)));
    EXPECT_EQ(sel->HotHandle(), TGrabHandle::RightBottom);
    host.SendMouseMove(0, Abs(HandleCentre(*sel, TGrabHandle::MiddleTop)));
    EXPECT_EQ(sel->HotHandle(), TGrabHandle::MiddleTop);
    host.SendMouseMove(0, Abs({ 20, 10 }));
    EXPECT_EQ(sel->HotHandle(), TGrabHandle::None);
    host.SendMouseMove(0, Abs(HandleCentre(*sel, TGrabHandle::LeftBottom)));
    EXPECT_EQ(sel->HotHandle(), TGrabHandle::LeftBottom);
    // Window (290, 290) lies outside the panel, so the frame gets a leave and the hot handle
    // clears.
    host.SendMouseMove(0, { 290, 290 }); // off the frame
    EXPECT_EQ(sel->HotHandle(), TGrabHandle::None);
}

// --- skew ---------------------------------------------------------------------------

TEST_F(SelectionFixture, SkewedHandleIsFoundWhereItIsDrawn)
{
    sel->SetSkewDistance(45);
    sel->SetSkew(true);
    struct Case {
        TSkewOrientation orient;
        TGrabHandle handle;
    };
    const Case cases[] = {
        { TSkewOrientation::skewHorizontal, TGrabHandle::LeftTop },
        { TSkewOrientation::skewHorizontal, TGrabHandle::RightBottom },
        { TSkewOrientation::skewVertical, TGrabHandle::RightTop },
        { TSkewOrientation::skewVertical, TGrabHandle::MiddleLeft },
    };
    for (const Case& k : cases) {
        sel->SetSkewOrientation(k.orient);
        // Drawn at the skewed centre of its square: (-10, 0) for LeftTop with a
        // horizontal slant, far from the unskewed square.
        const TPointF drawn = sel->SkewPoint(HandleCentre(*sel, k.handle));
        const TPointF p = Abs(drawn);
        ASSERT_EQ(host.Root().ObjectAtPoint(p), sel) << Name(k.handle);
        host.SendMouseDown(TMouseButton::Left, ssLeft, p);
        // The press sets the active handle found from the drawn point, which the control unskews
        // before its hit test.
        EXPECT_EQ(sel->ActiveHandle(), k.handle) << Name(k.handle);
        host.SendMouseUp(TMouseButton::Left, 0, p);
    }
    // The unskewed place of a handle that moved away is no handle.
    sel->SetSkewOrientation(TSkewOrientation::skewHorizontal);
    // Unskewing (0, 0) gives (0 + 10, 0) = (10, 0), which lies between LeftTop and MiddleTop, so
    // no handle is there.
    EXPECT_EQ(sel->HandleAtPoint(sel->UnskewPoint({ 0, 0 })), TGrabHandle::None);
}

// --- painting -----------------------------------------------------------------------

struct Painted {
    std::vector<TRecord> records;
    // Keeps the records of one operation in painting order, which the tests index by position.
    std::vector<TRecord> Of(TOp op) const
    {
        std::vector<TRecord> out;
        for (const TRecord& r : records)
            if (r.Op == op)
                out.push_back(r);
        return out;
    }
};

Painted PaintOf(TSelectionControl& c)
{
    // A fresh 300 x 300 recording canvas, so every paint is recorded from an empty list.
    TRecordingCanvas canvas(300, 300);
    canvas.BeginScene();
    c.PaintTree(canvas);
    canvas.EndScene();
    return { canvas.Records() };
}

TEST(SelectionControlPaint, DashedFrameAndEightHandlesInOrder)
{
    TSelectionControl c;
    c.SetBounds(10, 20, 40, 20);
    const Painted p = PaintOf(c);
    const auto frames = p.Of(TOp::DrawRect);
    const auto fills = p.Of(TOp::FillRect);
    ASSERT_EQ(fills.size(), 8u);
    ASSERT_EQ(frames.size(), 9u); // the dashed frame and eight outlines
    // The dashed frame is inset by half a pixel on each side. Its device bounds add the control's
    // position (10, 20).
    EXPECT_TRUE(RectNear(frames[0].Dst, { 0.5f, 0.5f, 39.5f, 19.5f })) << Str(frames[0].Dst);
    EXPECT_EQ(frames[0].Dash, TStrokeDash::Dash);
    EXPECT_EQ(frames[0].Color, 0xFF1072C5u);
    EXPECT_TRUE(RectNear(frames[0].DeviceBounds(), { 10.5f, 20.5f, 49.5f, 39.5f })) << Str(frames[0].DeviceBounds());

    // The painting order: the middle handles go left, right, top, bottom, which is not the order
    // of the enum.
    const TGrabHandle order[] = { TGrabHandle::LeftTop, TGrabHandle::RightTop, TGrabHandle::LeftBottom,
        TGrabHandle::RightBottom, TGrabHandle::MiddleLeft, TGrabHandle::MiddleRight, TGrabHandle::MiddleTop,
        TGrabHandle::MiddleBottom };
    for (size_t i = 0; i < 8; ++i) {
        const TRectF expected = c.HandleRect(order[i]);
        EXPECT_TRUE(RectNear(fills[i].Dst, expected)) << Name(order[i]) << " " << Str(fills[i].Dst);
        EXPECT_EQ(fills[i].Color, 0xFFFFFFFFu) << Name(order[i]);
        EXPECT_TRUE(RectNear(frames[i + 1].Dst, expected)) << Name(order[i]);
        EXPECT_EQ(frames[i + 1].Color, 0xFF1072C5u);
        EXPECT_EQ(frames[i + 1].Dash, TStrokeDash::Solid);
    }
    // Each fill comes just before its outline.
    std::vector<TOp> ops;
    for (const TRecord& r : p.records)
        ops.push_back(r.Op);
    // Record 0 is the dashed frame, so the pairs start at index 1 and alternate fill then outline.
    for (size_t i = 1; i + 1 < ops.size(); i += 2) {
        EXPECT_EQ(ops[i], TOp::FillRect) << i;
        EXPECT_EQ(ops[i + 1], TOp::DrawRect) << i;
    }
}

TEST(SelectionControlPaint, HandleColoursFollowHoverAndEnabledState)
{
    TSelectionControl c;
    c.SetBounds(0, 0, 40, 20);
    c.SetColor(0xFF00FF00u);
    c.SetSelColor(0xFF0000FFu);
    c.SetLineColor(0xFF123456u);
    c.SetOpacity(0.5f);
    // Local (40, 20) is RightBottom's centre; the hover is set by calling MouseMove directly,
    // without a host.
    c.MouseMove(0, 40, 20); // hover RightBottom
    ASSERT_EQ(c.HotHandle(), TGrabHandle::RightBottom);
    Painted p = PaintOf(c);
    auto fills = p.Of(TOp::FillRect);
    ASSERT_EQ(fills.size(), 8u);
    for (size_t i = 0; i < fills.size(); ++i) {
        // Only the hot handle takes SelColor; the others keep Color, and the control's opacity
        // reaches every record.
        EXPECT_EQ(fills[i].Color, i == 3 ? 0xFF0000FFu : 0xFF00FF00u) << i; // RightBottom is fourth
        EXPECT_FLOAT_EQ(fills[i].Opacity, 0.5f);
    }
    for (const TRecord& r : p.Of(TOp::DrawRect)) {
        EXPECT_EQ(r.Color, 0xFF123456u);
        EXPECT_FLOAT_EQ(r.Opacity, 0.5f);
    }
    c.DoMouseLeave();
    EXPECT_EQ(c.HotHandle(), TGrabHandle::None);

    c.SetEnabled(false);
    for (const TRecord& r : PaintOf(c).Of(TOp::FillRect))
        EXPECT_EQ(r.Color, 0xFF808080u);
}

TEST(SelectionControlPaint, WhatIsLeftOut)
{
    TSelectionControl c;
    c.SetBounds(0, 0, 40, 20);
    c.SetProportional(true);
    // Proportional mode leaves out the four middle handles.
    EXPECT_EQ(PaintOf(c).Of(TOp::FillRect).size(), 4u);
    c.SetCanResize(false);
    const Painted p = PaintOf(c);
    EXPECT_EQ(p.Of(TOp::FillRect).size(), 0u);
    EXPECT_EQ(p.Of(TOp::DrawRect).size(), 1u);
    c.SetCanResize(true);
    c.SetHideSelection(true);
    EXPECT_TRUE(PaintOf(c).records.empty());
    // An OnPaint handler replaces the frame, not the handles.
    c.SetHideSelection(false);
    int painted = 0;
    c.OnPaint = [&](TObject*, TCanvas&, const TRectF&) { ++painted; };
    const Painted q = PaintOf(c);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(q.Of(TOp::FillRect).size(), 4u);
    // Proportional is still on, so four handles are drawn, and the four outlines show that the
    // dashed frame is the part the handler replaced.
    EXPECT_EQ(q.Of(TOp::DrawRect).size(), 4u);
}

TEST(SelectionControlPaint, SkewMultipliesTheCanvasMatrix)
{
    TSelectionControl c;
    c.SetBounds(10, 20, 40, 20);
    c.SetSkewDistance(45);
    c.SetSkew(true);
    const Painted p = PaintOf(c);
    ASSERT_FALSE(p.records.empty());
    // The frame's left-top corner lands half the height to the left.
    const TRecord frame = p.Of(TOp::DrawRect).at(0);
    // The control is at (10, 20) and slants by 45 degrees over a half height of 10. Local (0, 0)
    // is skewed to (-10, 0) and lands at (0, 20); (40, 20) is skewed to (50, 20) and lands at (60,
    // 40).
    EXPECT_TRUE(PointNear(frame.Matrix.Map({ 0, 0 }), { 0, 20 })) << Str(frame.Matrix.Map({ 0, 0 }));
    EXPECT_TRUE(PointNear(frame.Matrix.Map({ 40, 20 }), { 60, 40 })) << Str(frame.Matrix.Map({ 40, 20 }));
    // The state is restored: the canvas matrix is the one it was given.
    TRecordingCanvas canvas(100, 100);
    // A second paint into a fresh canvas checks that the skew is taken off again afterwards.
    const TMatrix before = canvas.Matrix();
    c.PaintTree(canvas);
    EXPECT_EQ(canvas.Matrix(), before);
}

TEST(SelectionControlPaint, BitmapIsDrawnFromItsFirstColumn)
{
    TControlHost host(60, 40);
    host.SetBackgroundColor(0xFF000000u);
    auto* c = new TSelectionControl();
    c->SetParent(&host.Root());
    c->SetPosition({ 10, 5 });
    // Without CanResize neither the handles nor their squares are drawn, so the bitmap is the only
    // record.
    c->SetCanResize(false);
    auto bm = std::make_unique<TBitmap>(12, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            bm->ScanLine(y)[x] = 0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 30) << 8 | 0x7F;
    const TBitmap* raw = bm.get();
    c->SetBitmap(std::move(bm));
    // SetBitmap sizes the control to the bitmap.
    EXPECT_EQ(c->Width(), 12.0f);
    EXPECT_EQ(c->Height(), 8.0f);

    TRecordingCanvas canvas(60, 40);
    c->PaintTree(canvas);
    ASSERT_EQ(canvas.Records().size(), 1u);
    const TRecord& r = canvas.Records()[0];
    EXPECT_EQ(r.Op, TOp::DrawBitmap);
    EXPECT_EQ(r.Bitmap, raw);
    EXPECT_TRUE(RectNear(r.Src, { 0, 0, 12, 8 })) << Str(r.Src);
    EXPECT_TRUE(RectNear(r.Dst, { 0, 0, 12, 8 }));
    EXPECT_FLOAT_EQ(r.Opacity, 1.0f);

    host.InvalidateAll();
    host.PaintNow();
    const TBitmap& out = host.Backing();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(out.Pixel(10 + x, 5 + y), raw->Pixel(x, y)) << x << "," << y;
    // (9, 5) and (22, 5) lie just left and just right of the 12-wide bitmap placed at x = 10.
    EXPECT_EQ(out.Pixel(9, 5), 0xFF000000u);
    EXPECT_EQ(out.Pixel(22, 5), 0xFF000000u);
}

TEST(SelectionControlPaint, HandlesInPixels)
{
    TControlHost host(60, 40);
    host.SetBackgroundColor(0xFF000000u);
    auto* c = new TSelectionControl();
    c->SetParent(&host.Root());
    c->SetBounds(10, 10, 30, 20);
    c->SetColor(0xFF00FF00u);
    c->SetLineColor(0xFF0000FFu);
    c->SetGripSize(4);
    host.InvalidateAll();
    host.PaintNow();
    const TBitmap& out = host.Backing();
    // RightBottom's square is (36, 26)-(44, 34): green inside, blue outline.
    EXPECT_EQ(out.Pixel(40, 30), 0xFF00FF00u);
    EXPECT_EQ(out.Pixel(38, 28), 0xFF00FF00u);
    bool blueEdge = false;
    // The outline lies on the left edge of the square; any of three columns is accepted, since the
    // exact pixel the line covers is not fixed.
    for (int x = 35; x <= 37; ++x)
        blueEdge = blueEdge || out.Pixel(x, 30) == 0xFF0000FFu;
    EXPECT_TRUE(blueEdge);
    // Far from every handle and the frame: the background.
    EXPECT_EQ(out.Pixel(25, 20), 0xFF000000u);
}

TEST(SelectionControlPaint, HoverRepaintsTheHandleOutsideTheFrame)
{
    TControlHost host(60, 40);
    host.SetBackgroundColor(0xFF000000u);
    auto* c = new TSelectionControl();
    c->SetParent(&host.Root());
    c->SetBounds(10, 10, 30, 20);
    c->SetGripSize(4);
    c->SetSelColor(0xFFFF0000u);
    host.InvalidateAll();
    host.PaintNow();
    // (42, 32) lies in RightBottom's square (36, 26)-(44, 34), outside the frame.
    EXPECT_EQ(host.Backing().Pixel(42, 32), 0xFFFFFFFFu);
    host.SendMouseMove(0, { 40, 30 });
    ASSERT_EQ(c->HotHandle(), TGrabHandle::RightBottom);
    // Only the invalidated area is repainted, so the red shows only if the update rect covers the
    // square beyond the frame.
    host.PaintNow(); // only what was invalidated
    EXPECT_EQ(host.Backing().Pixel(42, 32), 0xFFFF0000u);
    host.SendMouseMove(0, { 5, 5 });
    host.PaintNow();
    EXPECT_EQ(host.Backing().Pixel(42, 32), 0xFFFFFFFFu);
}

TEST(SelectionControlPaint, PictureFrameAndForgottenPicture)
{
    auto image = std::make_unique<TDEXImage>();
    {
        auto bm = std::make_unique<TBitmap>(30, 10);
        // 30 x 10 in red; with a count of 3 each frame is 10 wide.
        bm->Clear(0xFFFF0000u);
        auto dib = std::make_unique<TDibObject>();
        dib->AssignBitmap(std::move(bm));
        image->AssignDib(dib.get());
    }
    image->SetCount(3);
    ASSERT_EQ(image->Width(), 10);

    TSelectionControl c;
    c.SetOpacity(0.5f);
    c.SetPicture(image.get());
    // SetPicture sizes the control to one frame, 10 x 10.
    EXPECT_EQ(c.Width(), 10.0f);
    EXPECT_EQ(c.Height(), 10.0f);
    c.SetFrameIndex(1);
    c.SetCanResize(false);

    Painted p = PaintOf(c);
    auto draws = p.Of(TOp::DrawBitmap);
    ASSERT_EQ(draws.size(), 1u);
    // Frame index 1 is the second 10-pixel column band, 10 to 20.
    EXPECT_TRUE(RectNear(draws[0].Src, { 10, 0, 20, 10 })) << Str(draws[0].Src);
    EXPECT_TRUE(RectNear(draws[0].Dst, { 0, 0, 10, 10 })) << Str(draws[0].Dst);
    EXPECT_FLOAT_EQ(draws[0].Opacity, 0.5f);
    // With a picture drawn and CanResize off, no frame or outline is recorded.
    EXPECT_TRUE(p.Of(TOp::DrawRect).empty());

    // The picture component goes away: the control forgets it and draws its frame.
    image.reset();
    // Destroying the picture notifies the control, which clears its pointer instead of keeping a
    // dangling one.
    EXPECT_EQ(c.Picture(), nullptr);
    p = PaintOf(c);
    EXPECT_TRUE(p.Of(TOp::DrawBitmap).empty());
    EXPECT_EQ(p.Of(TOp::DrawRect).size(), 1u);
}

TEST(SelectionControlPaint, ReplacedPictureIsNoLongerWatched)
{
    auto first = std::make_unique<TDEXImage>();
    auto second = std::make_unique<TDEXImage>();
    {
        TSelectionControl c;
        c.SetPicture(first.get());
        c.SetPicture(second.get());
        // Destroying the replaced picture must leave the current picture in place.
        first.reset(); // no notification to forget the second one
        EXPECT_EQ(c.Picture(), second.get());
    }
    // The control unregistered when it was destroyed, so destroying the picture now must not reach
    // it.
    second.reset(); // the control is gone; nothing may call it
}

} // namespace
} // namespace mirelo
