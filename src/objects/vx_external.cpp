/*
 * An area of the scene that the hosting program draws and handles, identified by NameID. Each
 * pointer handler first runs the base object's handling, then reports the event to the scene's
 * OnMouseEvent handler. The handler's processed flag becomes the answer. Moves compare the
 * pointer's inside state with the stored one to choose between over, leave and move.
 */
#include "objects/vx_external.h"

#include "engine/vx_factory.h"
#include "engine/vx_properties.h"
#include "engine/vx_types.h"

namespace mirelo {

TVXObjExternal::TVXObjExternal()
{
    FID = -1;
    FStyle = kind::External;
    FMouseIn = false;
}

// The one setting: "NameID:" in the property text, no property code.
const TVXPropertyTable& TVXObjExternal::PropertyTable() const
{
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&TVXObjExternal::FNameID>(0, u"NameID"),
    });
    return table;
}

bool TVXObjExternal::HasHandler() const
{
    // There is no handler without a scene or when none is assigned.
    return FParent && FParent->OnMouseEvent;
}

bool TVXObjExternal::RaiseMouseEvent(TMouseTask task)
{
    bool processed = false;
    // The handler receives the scene, the task, NameID and this area, and sets processed.
    FParent->OnMouseEvent(FParent, task, FNameID, this, processed);
    return processed;
}

bool TVXObjExternal::MouseMove(float x, float y)
{
    if (!FEnabled || !FActive)
        return false;
    const bool inside = PtInObject(x, y);
    // The flag as it stood before this move: the base handling below may
    // already have updated it.
    const bool wasInside = FMouseIn;
    const bool baseResult = TVXObjBase::MouseMove(x, y);
    // Without a handler, the base result decides; the stored inside state is left unchanged here.
    if (!HasHandler())
        return baseResult || (inside && FSensitive);
    bool result = false;
    // A change of inside state reports entering or leaving; a move that stays outside reports
    // nothing.
    if (inside != wasInside)
        result = RaiseMouseEvent(inside ? TMouseTask::mtOver : TMouseTask::mtLeave) || (inside && FSensitive);
    else if (inside)
        result = RaiseMouseEvent(TMouseTask::mtMove) || FSensitive;
    // Stored for the next move's comparison.
    SetMouseIn(inside);
    return result;
}

bool TVXObjExternal::MouseDown(float x, float y)
{
    if (!FEnabled || !FActive)
        return false;
    TVXObjBase::MouseDown(x, y);
    if (!HasHandler())
        return false;
    const TRectF r = ObjRect();
    // Only a press inside the object's rectangle is reported.
    if (!(x >= r.Left && y >= r.Top && x < r.Right && y < r.Bottom))
        return false;
    return RaiseMouseEvent(TMouseTask::mtDown);
}

bool TVXObjExternal::MouseUp(float x, float y, TMouseGestureInfo& gesture)
{
    if (!FEnabled || !FActive)
        return false;
    TVXObjBase::MouseUp(x, y, gesture);
    if (!HasHandler())
        return false;
    // Every release is reported, even one outside the area.
    return RaiseMouseEvent(TMouseTask::mtUp);
}

TVXKindInfo TVXObjExternal::KindInfo()
{
    return VXKinds::KindOf<TVXObjExternal>(kind::External, QStringLiteral("TVXObjExternal"), {.NoScenePicture = true});
}

} // namespace mirelo
