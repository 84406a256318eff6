#pragma once

// TVXScene: the scene that owns the objects. This holds what the object base
// needs of its scene - event values for scripts, focus, scroll offset, drawing
// and cursor requests, picture hand-back, caret ownership, the script runner -
// and the owning object list with removal at a safe point.

#include "engine/vx_obj_base.h"
#include "engine/vx_types.h"
#include "engine/vx_weak.h"
#include "platform/component.h"
#include "platform/types.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo {

class TDibObject;
class TScriptRunner;

class TVXScene : public TObject {
public:
    TVXScene();
    ~TVXScene() override;

    // ---- Objects ----

    // Appends an object; the scene owns it and becomes its scene.
    TVXObjBase* AddObject(std::unique_ptr<TVXObjBase> obj);
    const TVXObjList& Objects() const { return FObjects; }
    // The first object of that name (ignoring case) not marked for deletion, or none.
    TVXObjBase* GetObjectName(const QString& name) const;
    // Marks the object for removal at the next safe point.
    void DeleteThis(TVXObjBase* obj);
    // The safe point (after the outermost frame step): every marked object gets
    // BeforeFree and is freed. Does nothing while a pass or script is running
    // (RunDepth above 0).
    void FreeMarkedObjects();
    // Passes and script runs nest; objects are freed only at depth 0.
    int32_t RunDepth() const { return FRunDepth; }
    void EnterRun() { ++FRunDepth; }
    void LeaveRun() { --FRunDepth; }

    // ---- Scripts ----

    TScriptRunner* ScriptRunner() const { return FScriptRunner; }
    void SetScriptRunner(TScriptRunner* runner) { FScriptRunner = runner; }

    // Values the code that runs a script leaves for it.
    double FEventValue1 = 0;
    double FEventValue2 = 0;
    double FEventValue3 = 0;
    QString FEventString;
    TVXObjRef EventObject;

    // ---- State ----

    bool Designing = false;
    bool FPlaying = false;
    bool NeedDrawNow = false;
    // Scroll offset, never positive.
    float PositionX = 0;
    float PositionY = 0;

    // The part of the scene in view, in scene units.
    TRectF VisibleBounds() const { return FVisibleBounds; }
    void SetVisibleBounds(const TRectF& bounds) { FVisibleBounds = bounds; }

    // ---- Focus, cursor, caret ----

    TVXObjBase* FocusedObj() const { return FFocusObj.Get(); }
    void SetFocus(TVXObjBase* obj);
    // Asks for the pointer cursor to be chosen again.
    void ResetCursor();
    int32_t CursorResetCount() const { return FCursorResets; }
    // The caret belongs to the object (none: to nobody), with the given height.
    void SetCaretOwner(TVXObjBase* obj, int32_t height);
    TVXObjBase* CaretOwner() const { return FCaretOwner.Get(); }
    // Raised when the focused object that takes keys moved.
    std::function<void(TVXScene* Sender)> OnFocusedObjMoved;

    // ---- Pictures ----

    // The object no longer needs picture entry id; the scene may release it.
    virtual void TryRemoveDib(int32_t id, TVXObjBase* obj);
    // Picture entry id, loaded when needed; none when it cannot be loaded.
    virtual TDibObject* Reload(int32_t id);

private:
    TVXObjList FObjects;
    TScriptRunner* FScriptRunner = nullptr;
    TVXObjRef FFocusObj;
    TVXObjRef FCaretOwner;
    TRectF FVisibleBounds;
    int32_t FCursorResets = 0;
    int32_t FRunDepth = 0;
};

} // namespace mirelo
