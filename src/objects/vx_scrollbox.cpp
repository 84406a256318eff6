/*
 * Lays the box's enabled items one after another along its length, shifted back by the scroll
 * origin FOrg, and draws them straight onto the scene clipped to the box. Scripts (Position,
 * ItemIndex), dragging, the wheel, flings and glides all change the origin through SetOrigin,
 * which clamps it, lays the items out again and pushes Max and Position to the linked scroll bar.
 * Each frame, Action advances a fling and then a glide. With AutoCenter on, a change of the
 * centred item runs the OnObjDeCenter script for the old index and the OnObjCenter script for the
 * new one. BeforePlay must link the bar and lay out the items before play, and many steps re-check
 * weak references because scripts run mid-call may delete the box or an item.
 */
#include "objects/vx_scrollbox.h"

#include "engine/property_codes.h"
#include "engine/scene_caret.h"
#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/custom_script.h"
#include "objects/vx_scrollbar.h"
#include "platform/arith.h"
#include "platform/canvas.h"
#include "platform/matrix.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// Names of custom script slots 1 and 2; the prototype adds ($ItemIndex, $Object) to each.
const QString CenterName = QStringLiteral("OnObjCenter");
const QString DecenterName = QStringLiteral("OnObjDeCenter");

} // namespace

TVXObjScrollbox::TVXObjScrollbox()
{
    FStyle = kind::Scrollbox;
    FWidth = 640;
    FHeight = 200;
    FIgnoreClick = false;
}

TVXObjScrollbox::~TVXObjScrollbox()
{
    // Unlinks the bar only while it still points at this box, so a bar another host has since
    // taken keeps its link.
    if (TVXObjScrollbar* bar = Scrollbar(); bar && bar->RelObject() == this)
        bar->SetRelObject(nullptr);
}

const TVXPropertyTable& TVXObjScrollbox::PropertyTable() const
{
    using K = TVXObjScrollbox;
    // Max is read-only from FMaxScroll, Position reads and writes the origin through SetOrigin,
    // and ItemIndex and EnableUpdate are not copied with the object.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FOrient>(pcOrientation, u"Orient").Default(10).Set<&K::SetOrientation>(),
        Prop<&K::FSpacing>(pcSpacing, u"Spacing").Default(8),
        Prop<&K::FAutoCenter>(pcAutoCenter, u"AutoCenter"),
        Prop<&K::FLeading>(pcLeading, u"Leading").Set<&K::SetLeading>(),
        Prop<&K::FMoreSpace>(pcBottomSpace, u"MoreSpace").Set<&K::SetMoreSpace>(),
        Prop<&K::FScrollbarName>(pcScrollbar, u"Scrollbar").Set<&K::SetScrollbarName>(),
        Prop<&K::FItemIndex>(pcItemIndex).Set<&K::SetItemIndexByScript>().NoCopy(),
        Prop<&K::FEnableUpdate>(pcEnableUpdate).Set<&K::SetEnableUpdate>().NoCopy(),
        Prop(pcMax).Get<&K::MaxScroll>(),
        Prop(pcPosition).Set<&K::SetOrigin>().Get<&K::Origin>(),
    }, {
        pcOrientation, pcItemIndex, pcEnableUpdate, pcSpacing, pcAutoCenter, pcLeading, pcBottomSpace, pcMax,
        pcPosition,
    });
    return table;
}

void TVXObjScrollbox::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjGroup::ReadFromStream(stream, version);
    // Set again after the base read, so the kind stays Scrollbox whatever the stream held.
    FStyle = kind::Scrollbox;
    // The items keep their stored places until the box is laid out for play,
    // so that a scene read and written again is the same file.
}

void TVXObjScrollbox::CopyFrom(const TVXObjBase& source)
{
    TVXObjGroup::CopyFrom(source);
    FStyle = kind::Scrollbox;
    // A copy starts unscrolled, still, with no item index and unlinked from any bar until its own
    // BeforePlay or SetScrollbarName links it.
    FOrg = 0;
    FMaxScroll = 0;
    FLeftDown = false;
    FPanning = false;
    FSwiping = false;
    FRebouncing = false;
    FItemIndex = -1;
    FEnableUpdate = true;
    FScrollbar.Reset();
}

// ---- Custom scripts ----

TMacroList* TVXObjScrollbox::GetCustomMacroIndex(int32_t index) const
{
    return index == 1 ? macroOnCenter.get() : index == 2 ? macroOnDecenter.get() : nullptr;
}

QString TVXObjScrollbox::GetCustomMacroName(int32_t index) const
{
    return index == 1 ? CenterName : index == 2 ? DecenterName : QString();
}

QString TVXObjScrollbox::GetCustomMacroPrototype(int32_t index) const
{
    return index == 1 || index == 2 ? GetCustomMacroName(index) + QStringLiteral("($ItemIndex, $Object)") : QString();
}

bool TVXObjScrollbox::SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list)
{
    // Only slots 1 and 2 exist; a null list clears the slot and still returns true.
    if (index != 1 && index != 2)
        return false;
    if (list && FParent && FParent->ScriptRunner())
        FParent->ScriptRunner()->AnalyzeMacroList(FParent, this, *list);
    (index == 1 ? macroOnCenter : macroOnDecenter) = std::move(list);
    return true;
}

void TVXObjScrollbox::ClearMacros()
{
    TVXObjGroup::ClearMacros();
    macroOnCenter.reset();
    macroOnDecenter.reset();
}

void TVXObjScrollbox::RunCenterEvent(int32_t slot, int32_t index)
{
    TMacroList* list = GetCustomMacroIndex(slot);
    // An index out of range, such as the starting FItemIndex of -1, runs nothing, so the first
    // centring runs no decenter script.
    if (!list || index < 0 || index >= int32_t(FObjs.size()))
        return;
    RunCustomScript(list, this,
                    {{QStringLiteral("$ItemIndex"), double(index)},
                     {QStringLiteral("$Object"), 0, FObjs[size_t(index)].get()}});
}

// ---- Scroll bar ----

TVXObjScrollbar* TVXObjScrollbox::Scrollbar() const { return dynamic_cast<TVXObjScrollbar*>(FScrollbar.Get()); }

void TVXObjScrollbox::LinkScrollbar()
{
    // The old link is dropped first. In design mode, with an empty name, or when the named object
    // is not a scroll bar, the box stays unlinked.
    if (TVXObjScrollbar* old = Scrollbar(); old && old->RelObject() == this)
        old->SetRelObject(nullptr);
    FScrollbar.Reset();
    if (!FParent || FParent->Designing || FScrollbarName.isEmpty())
        return;
    if (auto* bar = dynamic_cast<TVXObjScrollbar*>(FParent->GetObjectName(FScrollbarName))) {
        FScrollbar = bar;
        bar->SetRelObject(this);
    }
}

void TVXObjScrollbox::SetScrollbarName(const QString& name)
{
    // Looks the bar up again when the name is unchanged but the bar has gone.
    if (name == FScrollbarName && Scrollbar())
        return;
    FScrollbarName = name;
    LinkScrollbar();
}

void TVXObjScrollbox::UpdateScrollbar(int32_t max, int32_t position)
{
    TVXObjScrollbar* bar = Scrollbar();
    if (!bar)
        return;
    bar->SetMax(max);
    bar->SetScrollPosition(float(position));
    // Hidden when there is nothing to scroll, for example max 0 when the items fit.
    bar->SetVisible(max > 0);
}

void TVXObjScrollbox::AlignScrollbar()
{
    TVXObjScrollbar* bar = Scrollbar();
    // A bar with its own picture keeps its size and place. Otherwise it is turned to match the
    // box, given the box's length, and set flush against the right edge (vertical) or the bottom
    // edge (horizontal).
    if (!bar || bar->DibObject())
        return;
    bar->SetOrientation(Vertical() ? 1 : 0);
    if (Vertical()) {
        bar->SetHeight(FHeight);
        bar->SetPosition(Fx + float(FWidth), Fy);
    } else {
        bar->SetWidth(FWidth);
        bar->SetPosition(Fx, Fy + float(FHeight));
    }
}

// ---- Setters ----

void TVXObjScrollbox::SetLeading(int32_t value)
{
    if (value == FLeading)
        return;
    // Negative values become 0. Without AutoCenter, the box glides to -Leading in steps of
    // Leading/8: Leading 40 moves 5 per frame.
    FLeading = std::max(value, 0);
    if (!FAutoCenter)
        StartGlide(-float(FLeading), float(FLeading) / 8);
}

void TVXObjScrollbox::SetMoreSpace(int32_t value)
{
    if (value == FMoreSpace)
        return;
    // The extra length is added to the content's total in LayoutItems, so it raises the maximum
    // scroll.
    FMoreSpace = std::max(value, 0);
    LayoutItems();
}

void TVXObjScrollbox::SetEnableUpdate(bool value)
{
    if (value == FEnableUpdate)
        return;
    FEnableUpdate = value;
    // Turning updates back on lays out and centres the first item (CenterItem does nothing without
    // AutoCenter); turning them off only stores the flag here.
    if (value) {
        LayoutItems();
        CenterItem(0);
    }
}

void TVXObjScrollbox::SetOrientation(int32_t value)
{
    // Out-of-range values are clamped to a byte: 300 becomes 255, -3 becomes 0.
    const uint8_t orient = uint8_t(std::clamp(value, 0, 255));
    if (orient == FOrient)
        return;
    FOrient = orient;
    LayoutItems();
}

void TVXObjScrollbox::SetItemIndexByScript(int32_t value)
{
    // With AutoCenter the item glides to the middle; otherwise the origin jumps so the item starts
    // at the box's start.
    if (FAutoCenter)
        CenterItem(value);
    else
        ShowItemAtStart(value);
}

// ---- Layout ----

void TVXObjScrollbox::LayoutItems()
{
    // Items take no space while disabled. The total length is each item's size plus the spacing,
    // plus MoreSpace, plus, with AutoCenter and two or more items, half the box less half the last
    // item. Example: three items of 100 with spacing 8 in a box 200 long give a total of 324 and a
    // max of 124; with AutoCenter, 374 and 174.
    const float lead = FAutoCenter ? 0 : float(FLeading);
    const float length = BoxLength();
    const float across = Vertical() ? Fx : Fy;
    const float breadth = float(Vertical() ? FWidth : FHeight);
    float p = -FOrg;
    double total = 0;
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* item = FObjs[i].get();
        if (!item->FEnabled)
            continue;
        const float size = ItemSize(*item);
        const float along = BoxStart() + p + lead;
        // Centres the item across the box: a box at x 0 and 640 wide puts an item 200 wide at x
        // 220.
        const float side = across + (breadth - float(Vertical() ? item->FWidth : item->FHeight)) / 2;
        item->FFloatWhenClick = false;
        const TVXObjRef ref(item);
        if (Vertical())
            item->SetPosition(side, along);
        else
            item->SetPosition(along, side);
        // A script run by the move may have changed the list.
        if (ref.IsEmpty() || i >= FObjs.size() || FObjs[i].get() != item)
            break;
        p += size + float(FSpacing);
        total += double(size) + FSpacing;
    }
    total += FMoreSpace;
    if (FAutoCenter && FObjs.size() > 1)
        total += int32_t(length) / 2 - int32_t(ItemSize(*FObjs.back())) / 2;
    // Floored at 0, so content shorter than the box cannot scroll forward.
    FMaxScroll = float(std::max(total - double(length), 0.0));
    UpdateScrollbar(Round(FMaxScroll), Round(FOrg));
}

float TVXObjScrollbox::MinOrigin() const
{
    // Without AutoCenter, the origin may go down to -Leading, which leaves that much space before
    // the first item. With AutoCenter, it may go down to half the box less half the first item, so
    // the first item can sit in the middle: -50 for a length of 200 and a first item of 100.
    if (!FAutoCenter)
        return -float(FLeading);
    if (FObjs.size() < 2)
        return 0;
    return -(BoxLength() / 2 - ItemSize(*FObjs.front()) / 2);
}

void TVXObjScrollbox::SetOrigin(float value)
{
    if (!std::isfinite(value))
        return;
    // Clamped against the FMaxScroll of the previous layout; MinOrigin is never above 0 and
    // FMaxScroll never below it, so the range is never empty.
    value = std::min(std::max(value, MinOrigin()), FMaxScroll);
    if (value == FOrg)
        return;
    FOrg = value;
    LayoutItems();
    UpdateScrollbar(Round(FMaxScroll), Round(FOrg));
}

void TVXObjScrollbox::Scroll(float dx, float dy)
{
    (void)dy;
    // Only dx moves the origin, whatever the orientation; dy is dropped.
    SetOrigin(FOrg + dx);
}

int32_t TVXObjScrollbox::CenteredIndex() const
{
    // Returns the first item whose span, from its start to its end plus spacing, holds the box's
    // middle line; with none, it returns the last index (-1 when there are no items).
    const float line = BoxStart() + BoxLength() / 2;
    for (size_t i = 0; i < FObjs.size(); ++i) {
        const TVXObjBase& item = *FObjs[i];
        const float start = ItemStart(item);
        if (start < line && line <= start + ItemSize(item) + float(FSpacing))
            return int32_t(i);
    }
    return int32_t(FObjs.size()) - 1;
}

void TVXObjScrollbox::CenterItem(int32_t i)
{
    if (!FAutoCenter || i < 0 || i >= int32_t(FObjs.size()))
        return;
    const TVXObjBase& item = *FObjs[size_t(i)];
    // d is the distance from the item's start to the place where centring puts it. With the box at
    // 0, a length of 200, a size of 92, spacing 8 and the start at 150, the target is 50, so d is
    // 100 and the glide moves 12.5 per frame.
    const float d = ItemStart(item) - (BoxStart() + BoxLength() / 2 - (ItemSize(item) + float(FSpacing)) / 2);
    if (d != 0)
        StartGlide(FOrg + d, d / 8);
    else
        UpdateItemIndex();
}

void TVXObjScrollbox::ShowItemAtStart(int32_t i)
{
    if (FAutoCenter || i < 0 || i >= int32_t(FObjs.size()))
        return;
    // Clamped by SetOrigin; any fling or glide is stopped so it cannot pull the item away again.
    SetOrigin(FOrg + ItemStart(*FObjs[size_t(i)]) - BoxStart());
    StopMotion();
}

void TVXObjScrollbox::SetItemIndex(int32_t i)
{
    if (i == FItemIndex)
        return;
    const int32_t old = FItemIndex;
    const TVXObjRef self(this);
    // The decenter script runs before the new index is stored; when it deletes the box, the center
    // script does not run.
    RunCenterEvent(2, old);
    if (self.IsEmpty())
        return;
    FItemIndex = i;
    RunCenterEvent(1, i);
}

// ---- Glide and fling ----

void TVXObjScrollbox::StartGlide(float target, float step)
{
    // Replaces any earlier glide target; a running fling is not stopped, and Action steps both in
    // one frame.
    if (!std::isfinite(target) || !std::isfinite(step))
        return;
    FRequirePos = target;
    FBounceDelta = step;
    FRebouncing = true;
}

void TVXObjScrollbox::GlideStep()
{
    SetOrigin(FOrg + FBounceDelta);
    // The target counts as reached once the origin is at or past it in the step's direction; with
    // a step of 0 it is reached as soon as the origin is at or below it.
    const bool reached = FBounceDelta > 0 ? FOrg >= FRequirePos : FOrg <= FRequirePos;
    if (!reached)
        return;
    FRebouncing = false;
    // Lands exactly on the target, clamped, so a step that overshoots leaves no remainder.
    SetOrigin(FRequirePos);
    UpdateItemIndex();
}

void TVXObjScrollbox::StartSwipe(float velocity)
{
    if (!std::isfinite(velocity))
        return;
    // A fling cancels a glide and moves the origin against the velocity. Example: velocity -1000
    // starts at 10 per frame and loses 0.2 each frame, about 50 frames and 255 in all.
    FRebouncing = false;
    FSwipeDirection = velocity < 0 ? 1 : -1;
    FSwipeDistance = std::fabs(double(velocity)) / 100;
    FSwiping = true;
}

void TVXObjScrollbox::SwipeStep()
{
    SetOrigin(float(double(FOrg) + FSwipeDistance * FSwipeDirection));
    FSwipeDistance -= 0.2;
    if (FSwipeDistance <= 0)
        StopSwipe();
}

void TVXObjScrollbox::StopSwipe()
{
    FSwiping = false;
    // A fling that runs out hands over to SnapToCenter.
    SnapToCenter();
}

void TVXObjScrollbox::StopMotion()
{
    // Stops both motions without snapping.
    FSwiping = false;
    FRebouncing = false;
}

// ---- Frames and drawing ----

void TVXObjScrollbox::BeforePlay()
{
    TVXObjGroup::BeforePlay();
    // The bar must be linked before LayoutItems so the first layout reaches it; the start then
    // centres item 0 or glides to the leading space.
    LinkScrollbar();
    LayoutItems();
    AlignScrollbar();
    if (FAutoCenter)
        CenterItem(0);
    else
        StartGlide(-float(FLeading), float(FLeading) / 8);
}

void TVXObjScrollbox::Action(TVXDibContext& context)
{
    if (!FEnabled || !FActive)
        return;
    const TVXObjRef self(this);
    TVXObjGroup::Action(context);
    // The group's action may run scripts that delete the box, so no step follows then.
    if (self.IsEmpty())
        return;
    if (FSwiping)
        SwipeStep();
    if (FRebouncing)
        GlideStep();
}

namespace {

// The canvas's matrix, fill, stroke and clip kept for the items' drawing and
// given back on every way out, then the identity as the box leaves it.
class TClipScope {
public:
    explicit TClipScope(TCanvas& canvas)
        : FCanvas(canvas)
    {
        FCanvas.SaveState();
    }
    ~TClipScope()
    {
        FCanvas.RestoreState();
        FCanvas.SetMatrix(TMatrix {});
    }
    TClipScope(const TClipScope&) = delete;
    TClipScope& operator=(const TClipScope&) = delete;

private:
    TCanvas& FCanvas;
};

// The item's rectangle as it stands now: a script may have moved, turned or
// scaled it after its rectangle was last brought up to date. The cached one,
// which collisions read, stays as it was.
TRectF CurrentRect(TVXObjBase& item)
{
    const TRectF cached = item.FLocalRect;
    item.UpdateLocalRect();
    const TRectF now = item.LocalRect();
    item.FLocalRect = cached;
    return now;
}

// Whether an item of rectangle r may leave a pixel in the box.
bool Touches(const TRectF& r, const TRectF& box)
{
    // Edges count as touching, so an item whose right edge lies exactly on the box's left edge is
    // still drawn.
    return !(r.Right < box.Left || r.Left > box.Right || r.Bottom < box.Top || r.Top > box.Bottom);
}

} // namespace

// The items go straight onto the scene's surface clipped to the box: the
// pixels a transparent picture of the box drawn over the scene would give,
// without clearing and blending a picture of the box's size every frame.
// Every shown item runs its draw scripts, in the box or not; only the drawing
// of an item that its OnBeforeDraw left wholly outside the box is skipped, as
// it would leave no pixel there. A group's own rectangle does not follow its
// members, so groups are drawn whatever it says (as the scene draws them).
void TVXObjScrollbox::Draw(TVXDibContext& context)
{
    // Nothing is drawn here in design mode, without a scene, or when the box has no area.
    if (!FEnabled || !FParent || FParent->Designing)
        return;
    TCanvas* canvas = context.Canvas();
    if (!canvas)
        return;
    const TRectF box = ObjRect();
    if (!(box.Right > box.Left && box.Bottom > box.Top))
        return;
    const TClipScope scope(*canvas);
    // Identity first, so the clip rectangle is in scene coordinates; the scope gives back the
    // earlier state when the loop ends.
    canvas->SetMatrix(TMatrix {});
    canvas->IntersectClipRect(box);
    const TVXObjRef self(this);
    for (size_t i = 0; i < FObjs.size(); ++i) {
        TVXObjBase* item = FObjs[i].get();
        if (!item->FEnabled)
            continue;
        const TVXObjGuard ref(item);
        item->DoOnBeforeDraw();
        // Deleting the box ends the drawing at once; deleting the item also ends it, as the loop
        // cannot go on safely.
        if (ref.IsEmpty() || self.IsEmpty())
            return;
        if (item->IsGroupLike() || Touches(CurrentRect(*item), box)) {
            // Externally hosted kinds are drawn by the scene's OnTask handler with atDraw; without
            // a handler they are not drawn.
            if (auto* host = dynamic_cast<IVXExternalKind*>(item)) {
                if (FParent->OnTask)
                    FParent->OnTask(this, TAnimatorTask::atDraw, host->NameID(), item);
            } else {
                item->Draw(context);
            }
        }
        if (ref.IsEmpty() || self.IsEmpty())
            return;
        item->DoOnDraw();
        if (self.IsEmpty())
            return;
        // A focused text field among the items shows its caret as it would
        // in a group, inside the box's clip.
        if (!ref.IsEmpty() && FParent)
            DrawCaretAfter(*FParent, item, context);
    }
}

// ---- Position, size, visibility ----

void TVXObjScrollbox::Moved(double oldX, double oldY, double newX, double newY)
{
    // FMovingBox stops moves of the children from calling back into this move. The children are
    // copied first because a move script may change FChildren; each one is shifted by the same
    // delta and marked FParentSetPos.
    if (FMovingBox)
        return;
    FMovingBox = true;
    const float dx = float(newX - oldX);
    const float dy = float(newY - oldY);
    const TVXObjRef self(this);
    for (const TVXObjRef& ref : std::vector<TVXObjRef>(FChildren)) {
        TVXObjBase* child = ref.Get();
        if (!child || child == this)
            continue;
        child->SetPosition(child->XPos() + dx, child->YPos() + dy);
        child->FParentSetPos = true;
    }
    if (self.IsEmpty())
        return;
    LayoutItems();
    UpdateLocalRect();
    FMovingBox = false;
    if (FParent) {
        FParent->FEventValue1 = dx;
        FParent->FEventValue2 = dy;
        // The move script sees dx and dy in the scene's event values and runs only for a real
        // change.
        if (dx != 0 || dy != 0)
            RunEvent(int32_t(TVXEventSlot::Move), ecMove);
    }
    if (!self.IsEmpty())
        AlignScrollbar();
}

void TVXObjScrollbox::ChangePosition(TPointF offset)
{
    TVXObjBase::ChangePosition(offset);
    // The items follow the box's new place.
    LayoutItems();
}

void TVXObjScrollbox::SizeChanged()
{
    TVXObjGroup::SizeChanged();
    // A new size changes the length and so the maximum scroll; the bar is resized to match.
    LayoutItems();
    AlignScrollbar();
}

void TVXObjScrollbox::SetVisible(bool value)
{
    TVXObjGroup::SetVisible(value);
    if (TVXObjScrollbar* bar = Scrollbar())
        bar->SetVisible(FEnabled && FMaxScroll > 0);
    StopMotion();
}

TRectF TVXObjScrollbox::ObjRect() const { return {Fx, Fy, Fx + float(FWidth), Fy + float(FHeight)}; }

void TVXObjScrollbox::UpdateLocalRect() { FLocalRect = ObjRect(); }

bool TVXObjScrollbox::Inside(float x, float y) const
{
    // Half-open: a box at x 0 that is 640 wide holds x from 0 up to, but not including, 640.
    return x >= Fx && y >= Fy && x < Fx + float(FWidth) && y < Fy + float(FHeight);
}

bool TVXObjScrollbox::PtInObject(float x, float y) { return Inside(x, y); }

bool TVXObjScrollbox::IsSolidAt(float x, float y)
{
    // The same test in the box's own coordinates.
    return x >= 0 && y >= 0 && x < float(FWidth) && y < float(FHeight);
}

// ---- Pointer ----

bool TVXObjScrollbox::MouseDown(float x, float y)
{
    // Any fling or glide stops on press, and the press point is kept for the pan threshold.
    if (!FActive || !Inside(x, y) || !FParent)
        return false;
    StopMotion();
    FLeftDown = true;
    FPanning = false;
    FMousePressed = {x, y};
    FMouseX = x;
    FMouseY = y;
    const TVXObjRef self(this);
    FParent->FEventValue1 = x;
    FParent->FEventValue2 = y;
    RunEvent(int32_t(TVXEventSlot::MouseDown), ecMouseDown);
    if (self.IsEmpty() || !FParent)
        return false;
    // Cleared so that, after the loop, a capture shows that an item took the pointer.
    FParent->CaptureMouseObj.Reset();
    // Offered to the items from last to first until one takes it; the index is checked again
    // because scripts may have shortened the list.
    for (size_t i = FObjs.size(); i-- > 0;) {
        if (i >= FObjs.size())
            continue;
        TVXObjBase* item = FObjs[i].get();
        if (item->FEnabled && item->FActive && item->MouseDown(x, y))
            break;
        if (self.IsEmpty())
            return false;
    }
    if (self.IsEmpty())
        return false;
    // An item that took the pointer for itself gets the moves and the release;
    // the box does not drag under it.
    if (!FParent->CaptureMouseObj.IsEmpty()) {
        FLeftDown = false;
        return false;
    }
    return true;
}

bool TVXObjScrollbox::MouseMove(float x, float y)
{
    if (!FActive)
        return false;
    // The items get the move first. While the press lasts, the origin moves against the pointer:
    // moving up 10 in a vertical box raises it by 10.
    bool taken = TVXObjGroup::MouseMove(x, y);
    if (!FLeftDown)
        return taken;
    const float along = Vertical() ? y : x;
    const float last = Vertical() ? FMouseY : FMouseX;
    const float pressed = Vertical() ? FMousePressed.Y : FMousePressed.X;
    SetOrigin(FOrg + (last - along));
    // Panning begins once the pointer is more than PanThreshold from the press point along the
    // box's length, and it lasts until the release.
    if (std::fabs(along - pressed) > PanThreshold)
        FPanning = true;
    FMouseX = x;
    FMouseY = y;
    return true;
}

void TVXObjScrollbox::TapClick(float x, float y)
{
    // A tap clicks the box only with clicks enabled, the point inside and a click script present.
    if (EnableClickEvent && Inside(x, y) && EventMacro(int32_t(TVXEventSlot::Click)))
        DoOnClick();
}

bool TVXObjScrollbox::MouseUp(float x, float y, TMouseGestureInfo& gesture)
{
    if (!FActive)
        return false;
    const TVXObjRef self(this);
    if (FLeftDown) {
        FLeftDown = false;
        if (gesture.JustTapped) {
            TapClick(x, y);
        } else {
            // Flings only along the box's own axis; a release without a fling snaps.
            if (FOrient == 1 && gesture.SwipingY)
                StartSwipe(gesture.VelocityY);
            else if (FOrient == 0 && gesture.SwipingX)
                StartSwipe(gesture.VelocityX);
            if (!FSwiping)
                SnapToCenter();
        }
        if (self.IsEmpty())
            return false;
        // The mouse-up script gets the point relative to the box's corner.
        DoOnMouseUp(x - Fx, y - Fy);
        if (self.IsEmpty())
            return false;
    }
    bool answer = false;
    if (FPanning || FSwiping) {
        // A drag or a fling clicks no item.
        for (size_t i = FObjs.size(); i-- > 0;) {
            if (i >= FObjs.size() || self.IsEmpty())
                continue;
            TVXObjBase* item = FObjs[i].get();
            if (!item->FEnabled)
                continue;
            const TVXObjRef ref(item);
            const bool clicks = item->EnableClickEvent;
            item->EnableClickEvent = false;
            item->MouseUp(x, y, gesture);
            if (!ref.IsEmpty())
                item->EnableClickEvent = clicks;
        }
    } else {
        answer = TVXObjGroup::MouseUp(x, y, gesture);
    }
    if (!self.IsEmpty())
        FPanning = false;
    return answer;
}

bool TVXObjScrollbox::MouseWheel(int32_t delta, float x, float y)
{
    if (!Inside(x, y))
        return false;
    // A negative delta raises the origin by WheelStep and a positive one lowers it, clamped as
    // usual.
    SetOrigin(FOrg + (delta < 0 ? WheelStep : -WheelStep));
    return true;
}

TVXKindInfo TVXObjScrollbox::KindInfo()
{
    return VXKinds::KindOf<TVXObjScrollbox>(kind::Scrollbox, QStringLiteral("TVXObjScrollbox"),
                                            {.NoScenePicture = true, .GroupLike = true});
}

} // namespace mirelo
