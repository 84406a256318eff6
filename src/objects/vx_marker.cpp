/*
 * Marker that watches its own moves and collisions. ChangePosition compares the position from
 * before and after the base move to find a crossing of 0 on x, or failing that on y, and then runs
 * the user event. Action runs after the base step and tests the rectangle against the pending
 * collision object for a one-time collide event.
 */
#include "objects/vx_marker.h"

#include "engine/vx_obj_events.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"

#include <cmath>

namespace mirelo {

namespace {

// The coordinate went from one side of 0 to the other (0 counts as the left side).
bool Crossed(float oldV, float newV)
{
    // For example 5 to 0 is a crossing, while 0 to 5 and -5 to 0 are not, since neither branch
    // holds.
    return (oldV > 0 && newV <= 0) || (oldV < 0 && newV > 0);
}

} // namespace

TVXObjMarker::TVXObjMarker()
{
    FStyle = kind::Marker;
    FID = -1;
    FWidth = 20;
    FHeight = 50;
    macroUserName = QStringLiteral("OnInView");
}

TVXKindInfo TVXObjMarker::KindInfo()
{
    return VXKinds::KindOf<TVXObjMarker>(kind::Marker, QStringLiteral("TVXObjMarker"), {.NoScenePicture = true});
}

const TVXPropertyTable& TVXObjMarker::PropertyTable() const
{
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&TVXObjMarker::FNameID>(0, u"NameID").NoCopy(),
    });
    return table;
}

void TVXObjMarker::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = kind::Marker;
    FID = -1;
    // After the base copy the copy gets its own identity again: no ID, no picture, the default
    // macro name and NameID 0.
    FDib = nullptr;
    macroUserName = QStringLiteral("OnInView");
    FNameID = 0;
}

void TVXObjMarker::ChangePosition(TPointF offset)
{
    const float oldX = Fx;
    const float oldY = Fy;
    TVXObjBase::ChangePosition(offset);
    // A disabled, inactive or parentless marker still moves but never fires.
    if (!FEnabled || !FActive || !FParent)
        return;
    FParent->FEventValue1 = 0;
    FParent->FEventValue2 = 0;
    const bool hasMacro = EventMacro(int32_t(TVXEventSlot::User)) != nullptr;
    if (Crossed(oldX, Fx)) {
        // A jump as wide as the view or wider is ignored: with a view width of 640, moving from
        // 700 to -10 is a step of 710, so no event runs.
        if (float(FParent->ViewWidth()) > std::fabs(Fx - oldX) && hasMacro)
            DoOnUser(ecUser);
    } else if (Crossed(oldY, Fy)) {
        if (float(FParent->ViewHeight()) > std::fabs(Fy - oldY) && hasMacro)
            DoOnUser(ecUser);
    }
}

void TVXObjMarker::Action(TVXDibContext& context)
{
    TVXObjBase::Action(context);
    TVXObjBase* other = FWillCollideObj.Get();
    if (!FActive || !FCollide || !other)
        return;
    const TRectF a = ObjRect();
    const TRectF b = other->ObjRect();
    // Strict comparisons, so rectangles that only touch at an edge do not meet.
    const bool meet = a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    if (!meet || !EventMacro(int32_t(TVXEventSlot::Collide)))
        return;
    // The switch goes off before the event runs, so the trigger fires once until something turns
    // the switch back on.
    FCollide = false;
    RunEvent(int32_t(TVXEventSlot::Collide), ecCollide);
}

} // namespace mirelo
