// The control tree without input: structure, geometry, hit testing, opacity,
// updates, and what happens to holders when controls go away.

#include "platform/canvas.h"
#include "platform/control.h"
#include "platform/control_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace mirelo {
namespace {

// Creates a named control with bounds under the given parent. Freeing the parent frees it, so
// callers rarely delete it.
TControl* Make(TControl* parent, const char* name, float x, float y, float w, float h)
{
    auto* c = new TControl;
    c->SetName(QString::fromLatin1(name));
    c->SetBounds(x, y, w, h);
    c->SetParent(parent);
    return c;
}

// Gives "(none)" for a null control, so a missed hit test reads plainly in the expectations.
std::string NameOf(const TControl* c) { return c ? c->Name().toStdString() : std::string("(none)"); }

// A component that records the notifications it hears.
class TListener : public TComponent {
public:
    using TComponent::TComponent;
    std::vector<TComponent*> Removed;

protected:
    // Keeps only Remove notifications, in the order they arrive.
    void Notification(TComponent* component, TOperation operation) override
    {
        if (operation == TOperation::Remove)
            Removed.push_back(component);
    }
};

class TCountingControl : public TControl {
public:
    // Counts its destruction through the caller's int, which must outlive the control. The
    // optional owner is passed on to TControl.
    explicit TCountingControl(int* destroyed, TComponent* owner = nullptr)
        : TControl(owner)
        , FDestroyed(destroyed)
    {
    }
    ~TCountingControl() override { ++*FDestroyed; }
    int Resizes = 0;
    int LoadedCalls = 0;

protected:
    // Counts each Resize and still runs the base version, so its behaviour, such as the OnResize
    // event, is kept.
    void Resize() override
    {
        ++Resizes;
        TControl::Resize();
    }
    void Loaded() override { ++LoadedCalls; }

private:
    int* FDestroyed;
};

class TLeaf : public TControl {
public:
    // Returning false makes any SetParent onto this control fail.
    bool AcceptsChildren() const override { return false; }
};

// --- hit testing ---------------------------------------------------------------

// root 200 x 200
//   A (10,10) 100x100
//     A1 (10,10) 20x20 -> absolute (20,20)-(40,40)
//   B (50,50) 100x100, HitTest off, drawn over A
//     B1 (0,0) 10x10 -> absolute (50,50)-(60,60)
//   C (150,150) 40x40, invisible
//   D (0,150) 20x20, ClipChildren
//     D1 (10,10) 40x40 -> absolute (10,160)-(50,200), shown only inside D
//   R (100,0) 40x20 rotated 90 degrees about its centre: covers (110,-10)-(130,30)
//   S (0,100) 10x10 scaled 3: covers (0,100)-(30,130)
//   Z (180,0) 10x10 scaled 0: found nowhere
//   E (160,10) 30x30 disabled, over nothing
class HitTestTree : public ::testing::Test {
protected:
    // Children are added in drawing order, so later siblings such as B lie over A and win the hit
    // test where they overlap.
    HitTestTree()
    {
        Root.SetName("root");
        Root.SetSize(200, 200);
        TControl* a = Make(&Root, "A", 10, 10, 100, 100);
        Make(a, "A1", 10, 10, 20, 20);
        TControl* b = Make(&Root, "B", 50, 50, 100, 100);
        b->SetHitTest(false);
        Make(b, "B1", 0, 0, 10, 10);
        Make(&Root, "C", 150, 150, 40, 40)->SetVisible(false);
        TControl* d = Make(&Root, "D", 0, 150, 20, 20);
        d->SetClipChildren(true);
        Make(d, "D1", 10, 10, 40, 40);
        Make(&Root, "R", 100, 0, 40, 20)->SetRotationAngle(90);
        Make(&Root, "S", 0, 100, 10, 10)->SetScale({ 3, 3 });
        Make(&Root, "Z", 180, 0, 10, 10)->SetScale({ 0, 0 });
        Make(&Root, "E", 160, 10, 30, 30)->SetEnabled(false);
    }
    TControl Root;
};

TEST_F(HitTestTree, FindsTheDeepestVisibleControlFromTheTopDown)
{
    struct TCase {
        float X, Y;
        const char* Expected;
    } cases[] = {
        { 15, 15, "A" },
        { 25, 25, "A1" },
        { 39.9f, 39.9f, "A1" },
        { 40, 40, "A" }, // right and bottom edges belong to the neighbour
        { 55, 55, "B1" }, // B1 lies over A
        { 70, 70, "A" }, // B lets the pointer through to A
        { 120, 120, "root" }, // inside B only
        { 160, 160, "root" }, // C is invisible
        { 15, 165, "D1" }, // inside D's clip
        { 35, 175, "root" }, // D1 outside D's clip
        { 115, 25, "R" }, // only the rotated R covers this point
        { 135, 5, "root" }, // where R would be unrotated
        { 5, 125, "S" }, // only the scaled S
        { 180, 0, "root" }, // Z has no area
        { 170, 20, "E" }, // disabled controls are still found
        { -1, 5, "(none)" },
        { 200, 5, "(none)" },
    };
    // Right and bottom edges are exclusive, so 39.9 is still in A1 and 40 is not. Points outside
    // the root give null.
    for (const TCase& c : cases)
        EXPECT_EQ(NameOf(Root.ObjectAtPoint({ c.X, c.Y })), c.Expected) << "at " << c.X << "," << c.Y;
}

TEST_F(HitTestTree, NonFinitePointsAndHiddenRootsFindNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Any non-finite coordinate gives null, and so does a hidden root, even over its children.
    EXPECT_EQ(Root.ObjectAtPoint({ nan, 5 }), nullptr);
    EXPECT_EQ(Root.ObjectAtPoint({ 5, std::numeric_limits<float>::infinity() }), nullptr);
    Root.SetVisible(false);
    EXPECT_EQ(Root.ObjectAtPoint({ 15, 15 }), nullptr);
}

// --- geometry ------------------------------------------------------------------

TEST(ControlGeometry, LocalAndAbsolutePointsMapBothWays)
{
    struct TCase {
        const char* Name;
        TPointF Position;
        TSizeF Size;
        TPointF Scale;
        float Angle;
        TPointF Local;
        TPointF Absolute; // with the parent at (10, 20)
    } cases[] = {
        { "translated", { 5, 5 }, { 20, 10 }, { 1, 1 }, 0, { 1, 2 }, { 16, 27 } },
        { "scaled", { 5, 5 }, { 20, 10 }, { 2, 3 }, 0, { 1, 2 }, { 17, 31 } },
        // (0,0) lies 10 left and 5 up of the centre (10,5); turned clockwise it
        // lies 10 up and 5 right.
        { "rotated", { 0, 0 }, { 20, 10 }, { 1, 1 }, 90, { 0, 0 }, { 10 + 15, 20 - 5 } },
        { "rotated centre stays", { 0, 0 }, { 20, 10 }, { 1, 1 }, 90, { 10, 5 }, { 20, 25 } },
        // scaled by 2 the centre is (20,10); (0,0) goes to (30,-10)
        { "scaled and rotated", { 1, 1 }, { 20, 10 }, { 2, 2 }, 90, { 0, 0 }, { 10 + 31, 20 - 9 } },
        { "half turn", { 0, 0 }, { 20, 10 }, { 1, 1 }, 180, { 0, 0 }, { 10 + 20, 20 + 10 } },
    };
    // Scale grows the control from its position, while rotation turns it about the centre of the
    // scaled size. For "scaled", local (1,2) becomes 5 + 2×1 = 7 and 5 + 3×2 = 11, plus the
    // parent's (10,20).
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TControl parent;
        parent.SetPosition({ 10, 20 });
        parent.SetSize(100, 100);
        TControl child;
        child.SetParent(&parent);
        child.SetPosition(c.Position);
        child.SetSize(c.Size.Width, c.Size.Height);
        child.SetScale(c.Scale);
        child.SetRotationAngle(c.Angle);
        // AbsoluteToLocal must invert LocalToAbsolute, so each case is checked in both directions.
        const TPointF a = child.LocalToAbsolute(c.Local);
        EXPECT_NEAR(a.X, c.Absolute.X, 1e-4);
        EXPECT_NEAR(a.Y, c.Absolute.Y, 1e-4);
        const TPointF back = child.AbsoluteToLocal(c.Absolute);
        EXPECT_NEAR(back.X, c.Local.X, 1e-4);
        EXPECT_NEAR(back.Y, c.Local.Y, 1e-4);
        // The child is taken off the stack parent before either leaves scope.
        child.SetParent(nullptr);
    }
}

TEST(ControlGeometry, ASingularMatrixMapsEveryPointToTheOrigin)
{
    TControl c;
    c.SetBounds(10, 10, 10, 10);
    // A zero x scale makes the matrix singular, and the inverse mapping then returns (0,0) instead
    // of dividing by zero.
    c.SetScale({ 0, 1 });
    EXPECT_EQ(c.AbsoluteToLocal({ 15, 15 }), (TPointF { 0, 0 }));
}

TEST(ControlGeometry, BoundsOfARotatedControlAreItsBoundingBox)
{
    TControl parent;
    parent.SetPosition({ 5, 5 });
    TControl c;
    c.SetParent(&parent);
    c.SetBounds(100, 0, 40, 20);
    c.SetRotationAngle(90);
    // BoundsRect is in the parent's coordinates: the 40×20 box turned about its centre (120,10)
    // becomes 20×40, at (110,-10)-(130,30). AbsoluteRect adds the parent's offset (5,5).
    const TRectF b = c.BoundsRect();
    EXPECT_NEAR(b.Left, 110, 1e-4);
    EXPECT_NEAR(b.Top, -10, 1e-4);
    EXPECT_NEAR(b.Right, 130, 1e-4);
    EXPECT_NEAR(b.Bottom, 30, 1e-4);
    const TRectF a = c.AbsoluteRect();
    EXPECT_NEAR(a.Left, 115, 1e-4);
    EXPECT_NEAR(a.Bottom, 35, 1e-4);
    c.SetParent(nullptr);
}

TEST(ControlGeometry, NonFiniteValuesAreRefusedAndNegativeSizesCountAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct TCase {
        const char* Name;
        void (*Apply)(TControl&, float);
    } cases[] = {
        { "position", [](TControl& c, float v) { c.SetPosition({ v, 1 }); } },
        { "width", [](TControl& c, float v) { c.SetWidth(v); } },
        { "height", [](TControl& c, float v) { c.SetHeight(v); } },
        { "bounds", [](TControl& c, float v) { c.SetBounds(1, 1, 1, v); } },
        { "scale", [](TControl& c, float v) { c.SetScale({ 1, v }); } },
        { "rotation", [](TControl& c, float v) { c.SetRotationAngle(v); } },
        { "rotation centre", [](TControl& c, float v) { c.SetRotationCenter({ v, 0 }); } },
        { "opacity", [](TControl& c, float v) { c.SetOpacity(v); } },
    };
    // Each setter gets NaN, +inf and −inf in turn on a fresh control. Every property must keep its
    // earlier value, including the default rotation centre (0.5,0.5), and the matrix must stay
    // finite.
    for (const TCase& k : cases) {
        for (float bad : { nan, inf, -inf }) {
            SCOPED_TRACE(std::string(k.Name) + " " + std::to_string(bad));
            TControl c;
            c.SetBounds(3, 4, 30, 40);
            c.SetScale({ 2, 2 });
            c.SetRotationAngle(10);
            c.SetOpacity(0.5f);
            k.Apply(c, bad);
            EXPECT_EQ(c.Position(), (TPointF { 3, 4 }));
            EXPECT_EQ(c.Width(), 30);
            EXPECT_EQ(c.Height(), 40);
            EXPECT_EQ(c.Scale(), (TPointF { 2, 2 }));
            EXPECT_EQ(c.RotationAngle(), 10);
            EXPECT_EQ(c.RotationCenter(), (TPointF { 0.5f, 0.5f }));
            EXPECT_EQ(c.Opacity(), 0.5f);
            EXPECT_TRUE(c.AbsoluteMatrix().IsFinite());
        }
    }
    TControl c;
    c.SetSize(-5, 7);
    EXPECT_EQ(c.Width(), 0);
    EXPECT_EQ(c.Height(), 7);
}

// --- opacity and state ---------------------------------------------------------

TEST(ControlState, AbsoluteOpacityMultipliesTheChainAndOpacityIsClamped)
{
    struct TCase {
        float Grandparent, Parent, Own, Expected;
    } cases[] = {
        { 1, 1, 1, 1 },
        { 0.5f, 0.5f, 1, 0.25f },
        { 1, 0.5f, 0.4f, 0.2f },
        { 0, 1, 1, 0 },
        { 2, 1, 0.5f, 0.5f }, // 2 counts as 1
        { 1, -1, 1, 0 }, // negative counts as 0
    };
    // Opacity is clamped to 0..1 when set, and the absolute value is the product of the chain; for
    // 1, 0.5 and 0.4 that is 0.2.
    for (const TCase& c : cases) {
        TControl g, p, own;
        p.SetParent(&g);
        own.SetParent(&p);
        g.SetOpacity(c.Grandparent);
        p.SetOpacity(c.Parent);
        own.SetOpacity(c.Own);
        EXPECT_NEAR(own.AbsoluteOpacity(), c.Expected, 1e-6) << c.Grandparent << " " << c.Parent << " " << c.Own;
        own.SetParent(nullptr);
        p.SetParent(nullptr);
    }
}

TEST(ControlState, AbsoluteEnabledFollowsTheParents)
{
    TControl p, c;
    c.SetParent(&p);
    EXPECT_TRUE(c.AbsoluteEnabled());
    // Enabled stays the control's own flag; only AbsoluteEnabled looks at the parents.
    p.SetEnabled(false);
    EXPECT_TRUE(c.Enabled());
    EXPECT_FALSE(c.AbsoluteEnabled());
    c.SetParent(nullptr);
}

// A control that records the visibility notifications it hears.
class TVisibilityRecorder : public TControl {
public:
    explicit TVisibilityRecorder(std::vector<std::string>* log, const char* name)
        : FLog(log)
    {
        SetName(QString::fromLatin1(name));
    }

protected:
    void VisibleChanged() override { FLog->push_back(Name().toStdString() + (Visible() ? ":shown" : ":hidden")); }
    void AncestorVisibleChanged(bool visible) override
    {
        FLog->push_back(Name().toStdString() + (visible ? ":ancestor-shown" : ":ancestor-hidden"));
    }

private:
    std::vector<std::string>* FLog;
};

TEST(ControlState, DescendantsHearWhenAnAncestorIsHiddenOrShown)
{
    std::vector<std::string> log;
    TVisibilityRecorder root(&log, "root"), a(&log, "a"), b(&log, "b"), c(&log, "c");
    a.SetParent(&root);
    b.SetParent(&a);
    c.SetParent(&root);
    // b is hidden first, to show that hidden descendants still get ancestor notices.
    b.SetVisible(false); // hidden ones hear too
    log.clear();
    // The control that changed hears VisibleChanged. Then each descendant hears the ancestor
    // notice in depth-first order: a, its child b, then c.
    root.SetVisible(false);
    EXPECT_EQ(log, (std::vector<std::string> { "root:hidden", "a:ancestor-hidden", "b:ancestor-hidden",
                       "c:ancestor-hidden" }));
    log.clear();
    root.SetVisible(false); // no change: nobody hears
    EXPECT_TRUE(log.empty());
    root.SetVisible(true);
    EXPECT_EQ(log, (std::vector<std::string> { "root:shown", "a:ancestor-shown", "b:ancestor-shown",
                       "c:ancestor-shown" }));
    log.clear();
    a.SetVisible(false); // only a's own subtree
    EXPECT_EQ(log, (std::vector<std::string> { "a:hidden", "b:ancestor-hidden" }));
    EXPECT_FALSE(b.Visible());
    EXPECT_TRUE(c.Visible());
    c.SetParent(nullptr);
    b.SetParent(nullptr);
    a.SetParent(nullptr);
}

TEST(ControlState, ResizeWaitsForTheOutermostEndUpdate)
{
    int destroyed = 0;
    TCountingControl c(&destroyed);
    int events = 0;
    // OnResize fires with every Resize, so its count tracks Resizes.
    c.OnResize = [&](TObject*) { ++events; };
    c.SetSize(10, 10);
    EXPECT_EQ(c.Resizes, 1);
    c.SetSize(10, 10); // no change
    EXPECT_EQ(c.Resizes, 1);
    c.BeginUpdate();
    c.BeginUpdate();
    // Two size changes inside the nested updates are merged into one Resize. It is delivered only
    // when the update count drops to zero.
    c.SetSize(20, 10);
    c.SetSize(30, 10);
    c.EndUpdate();
    EXPECT_EQ(c.Resizes, 1);
    EXPECT_TRUE(c.IsUpdating());
    c.EndUpdate();
    EXPECT_EQ(c.Resizes, 2);
    EXPECT_EQ(events, 2);
    EXPECT_FALSE(c.IsUpdating());
    c.EndUpdate(); // unbalanced: ignored
    EXPECT_FALSE(c.IsUpdating());
}

TEST(ControlState, ChildrenResizedDuringTheParentsUpdateResizeAtItsEnd)
{
    int destroyed = 0;
    TControl parent;
    auto* child = new TCountingControl(&destroyed);
    auto* busy = new TCountingControl(&destroyed); // in an update of its own
    child->SetParent(&parent);
    busy->SetParent(&parent);
    // The parent's update makes child report IsUpdating without a BeginUpdate of its own, so
    // child's resize waits for parent.EndUpdate. busy waits for its own EndUpdate.
    parent.BeginUpdate();
    busy->BeginUpdate();
    child->SetSize(5, 5);
    busy->SetSize(5, 5);
    EXPECT_TRUE(child->IsUpdating());
    EXPECT_EQ(child->Resizes, 0);
    parent.EndUpdate();
    EXPECT_EQ(child->Resizes, 1);
    EXPECT_EQ(busy->Resizes, 0);
    busy->EndUpdate();
    EXPECT_EQ(busy->Resizes, 1);
}

// A control that records its moves, resizes and its parent's resizes, with
// the bounds it has when it hears them.
class TGeometryRecorder : public TControl {
public:
    explicit TGeometryRecorder(std::vector<std::string>* log, const char* name)
        : FLog(log)
    {
        SetName(QString::fromLatin1(name));
    }

protected:
    void Move() override { Note("move"); }
    // The base Resize runs first, then the note records the final bounds.
    void Resize() override
    {
        TControl::Resize();
        Note("resize");
    }
    void ParentResized() override { Note("parent-resized"); }

private:
    // Logs "name:what x,y wxh" with each number truncated to int.
    void Note(const char* what)
    {
        const TPointF p = Position();
        FLog->push_back(Name().toStdString() + ":" + what + " " + std::to_string(int(p.X)) + ","
            + std::to_string(int(p.Y)) + " " + std::to_string(int(Width())) + "x" + std::to_string(int(Height())));
    }
    std::vector<std::string>* FLog;
};

TEST(ControlState, MovesAndParentResizesAreHeardOnceAtTheEndOfUpdates)
{
    using TLog = std::vector<std::string>;
    TLog log;
    TGeometryRecorder parent(&log, "p"), child(&log, "c"), grandchild(&log, "g");
    child.SetParent(&parent);
    grandchild.SetParent(&child);

    child.SetPosition({ 5, 6 });
    child.SetPosition({ 5, 6 }); // no change
    EXPECT_EQ(log, (TLog { "c:move 5,6 0x0" }));
    log.clear();
    // Size, scale and rotation alone are no move; only the direct children
    // hear of a resize.
    child.SetSize(20, 10);
    child.SetScale({ 2, 2 });
    child.SetRotationAngle(30);
    EXPECT_EQ(log, (TLog { "c:resize 5,6 20x10", "g:parent-resized 0,0 0x0" }));
    log.clear();
    // Both at once: each heard once, with the final bounds.
    child.SetBounds(1, 2, 30, 40);
    // SetBounds delivers the resize and the children's parent-resized before the move.
    EXPECT_EQ(log, (TLog { "c:resize 1,2 30x40", "g:parent-resized 0,0 0x0", "c:move 1,2 30x40" }));
    log.clear();
    // A child moved while its parent updates moves at the parent's end; a
    // parent that moves tells its children nothing.
    parent.BeginUpdate();
    child.SetPosition({ 7, 7 });
    child.SetPosition({ 8, 8 });
    parent.SetBounds(100, 100, 50, 50);
    EXPECT_TRUE(log.empty());
    // Everything is delivered at the outermost EndUpdate, in this order: the parent's resize, the
    // child's parent-resized, the parent's move, then the child's pending move with only its last
    // position (8,8).
    parent.EndUpdate();
    EXPECT_EQ(log, (TLog { "p:resize 100,100 50x50", "c:parent-resized 8,8 30x40", "p:move 100,100 50x50",
                       "c:move 8,8 30x40" }));
    log.clear();
    parent.SetPosition({ 0, 0 });
    EXPECT_EQ(log, (TLog { "p:move 0,0 50x50" }));
    grandchild.SetParent(nullptr);
    child.SetParent(nullptr);
}

TEST(ControlState, LoadedRunsAtTheOutermostEndLoading)
{
    int destroyed = 0;
    TCountingControl c(&destroyed);
    // Loading nests like updates: Loaded runs once, at the EndLoading that brings the count back
    // to zero.
    c.BeginLoading();
    c.BeginLoading();
    EXPECT_TRUE(c.IsLoading());
    c.EndLoading();
    EXPECT_EQ(c.LoadedCalls, 0);
    c.EndLoading();
    EXPECT_EQ(c.LoadedCalls, 1);
    EXPECT_FALSE(c.IsLoading());
    c.EndLoading(); // unbalanced: ignored
    EXPECT_EQ(c.LoadedCalls, 1);
}

// --- structure -----------------------------------------------------------------

TEST(ControlTree, SetParentRefusesCyclesAndLeaves)
{
    TControl a, b, c;
    b.SetParent(&a);
    c.SetParent(&b);
    // A refused SetParent returns false and leaves the parent unchanged. Making a the child of its
    // own grandchild, or of itself, would form a cycle.
    EXPECT_FALSE(a.SetParent(&c));
    EXPECT_FALSE(a.SetParent(&a));
    EXPECT_EQ(a.Parent(), nullptr);
    TLeaf leaf;
    // A leaf accepts no children, so c stays under b. Root walks up to the topmost ancestor, a.
    EXPECT_FALSE(c.SetParent(&leaf));
    EXPECT_EQ(c.Parent(), &b);
    EXPECT_EQ(c.Root(), &a);
    c.SetParent(nullptr);
    b.SetParent(nullptr);
}

TEST(ControlTree, OrderOfChildren)
{
    TControl p;
    TControl* a = Make(&p, "a", 0, 0, 1, 1);
    TControl* b = Make(&p, "b", 0, 0, 1, 1);
    TControl* c = Make(&p, "c", 0, 0, 1, 1);
    auto order = [&] {
        std::string s;
        for (TControl* k : p.Controls())
            s += NameOf(k);
        return s;
    };
    EXPECT_EQ(order(), "abc");
    // BringToFront moves a to the end of the list, and SendToBack moves it to the start.
    a->BringToFront();
    EXPECT_EQ(order(), "bca");
    a->SendToBack();
    EXPECT_EQ(order(), "abc");
    // Setting the same parent again moves b to the end of the list.
    b->SetParent(&p); // again: moves to the end
    EXPECT_EQ(order(), "acb");
    EXPECT_EQ(c->ChildIndex(), 1);
    // A control with no parent has index -1.
    EXPECT_EQ(p.ChildIndex(), -1);
}

TEST(ControlTree, TheHostRootStaysWhereItIs)
{
    TControlHost host(10, 10);
    TControl other;
    // The host's root refuses any parent and stays attached to its host.
    EXPECT_FALSE(host.Root().SetParent(&other));
    EXPECT_EQ(host.Root().Parent(), nullptr);
    EXPECT_EQ(host.Root().Host(), &host);
}

// --- going away ----------------------------------------------------------------

TEST(ControlLifetime, HoldersHearOfControlsThatGoAway)
{
    struct TCase {
        const char* Name;
        bool OwnedByListener; // else the listener asks for free notification
        bool FreeParent; // else the control itself is freed
    } cases[] = {
        { "owner, control freed", true, false },
        { "owner, parent freed", true, true },
        { "holder, control freed", false, false },
        { "holder, parent freed", false, true },
    };
    // Either ownership or FreeNotification makes the listener hear that child is going away,
    // whether the child is freed directly or with its parent.
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        int destroyed = 0;
        TListener listener;
        auto* parent = new TControl;
        auto* child = new TCountingControl(&destroyed, k.OwnedByListener ? &listener : nullptr);
        auto* grandchild = new TCountingControl(&destroyed);
        child->SetParent(parent);
        grandchild->SetParent(child);
        if (!k.OwnedByListener)
            child->FreeNotification(&listener);
        if (k.FreeParent)
            delete parent;
        else
            delete child;
        // Both child and grandchild are counted. The grandchild is neither owned nor watched, so
        // it produces no notice.
        EXPECT_EQ(destroyed, 2); // the child and its own child
        ASSERT_EQ(listener.Removed.size(), 1u);
        EXPECT_EQ(listener.Removed[0], static_cast<TComponent*>(child));
        // An owned child also leaves the listener's component list when it is freed.
        EXPECT_TRUE(listener.Components().empty());
        if (!k.FreeParent) {
            // Freeing the child alone removes it from its parent's list, and the parent is then
            // freed separately.
            EXPECT_TRUE(parent->Controls().empty());
            delete parent;
        }
    }
}

TEST(ControlLifetime, FreeingTheOwnerTakesOwnedControlsOffTheirParents)
{
    TControl parent;
    auto* owner = new TComponent;
    auto* a = new TControl(owner);
    auto* b = new TControl;
    a->SetParent(&parent);
    b->SetParent(&parent);
    // Freeing the owner frees a and takes it out of its parent's children. b, which has no owner,
    // stays.
    delete owner;
    ASSERT_EQ(parent.Controls().size(), 1u);
    EXPECT_EQ(parent.Controls()[0], b);
}

} // namespace
} // namespace mirelo
