/*
 * TVXScene holds the scene's top-level object list, its scene macros, sounds and picture entries,
 * and runs the scene's life cycle: the constructor calls Reset, BeforePlay prepares macros and
 * objects and runs the init macro, EndPlay runs the close macro, and Empty and CloseScene tear
 * everything down. While playing, additions, deletions and reorders are queued in AddedObjects,
 * FDeleteds and MoveObjects, and are applied later by AddQueuedObjects, FreeMarkedObjects and
 * PerformQueuedMoves. FRunDepth counts nested script runs; while it is above zero, marked objects
 * are not freed and replaced macro lists are kept in FRetiredMacros. Most entry points hold the
 * scene lock from Monitor(), and host callbacks made from a background thread go through ToHost,
 * which posts them to FHostRequests.
 */
#include "engine/vx_scene.h"

#include "base/data_string_list.h"
#include "engine/engine_log.h"
#include "engine/kind_codes.h"
#include "engine/sound_manager.h"
#include "engine/vx_dib_entry.h"
#include "engine/vx_group.h"
#include "engine/vx_procedures.h"
#include "engine/vx_sound_entry.h"
#include "graphics/picture_budget.h"
#include "platform/arith.h"
#include "platform/stream.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// Depth-first walk: fn sees each object before its members, and nesting deeper than
// SceneFile::MaxNesting is not visited.
void WalkObjects(const TVXObjList& list, const std::function<void(TVXObjBase*)>& fn, int32_t depth)
{
    if (depth > SceneFile::MaxNesting)
        return;
    // Positions are checked against the current size: fn may run scripts.
    for (size_t i = 0; i < list.size(); ++i) {
        TVXObjBase* obj = list[i].get();
        if (!obj)
            continue;
        fn(obj);
        // The members are walked only if the slot is still in range and still holds the same
        // object, so an object that fn removed or replaced has its members skipped.
        if (i < list.size() && list[i].get() == obj) {
            if (TVXObjList* members = obj->GetObjectList())
                WalkObjects(*members, fn, depth + 1);
        }
    }
}

} // namespace

bool SceneMacro::IsMacroCode(uint8_t code)
{
    // The same ranges MacroSlot accepts: 1-10 key-down, 11-20 key-up, 30-39 and 61-64 the named
    // slots.
    return (code >= 1 && code <= 20) || (code >= 30 && code <= 39) || (code >= 61 && code <= 64);
}

// ---- Life cycle ----

TVXScene::TVXScene()
    : FSounds(std::make_unique<TSoundList>())
    , FSoundManager(std::make_unique<TSilentSoundManager>())
    , FProcList(std::make_unique<TProcedureList>())
    , FObjectPictures(std::make_shared<TPictureBudget>(kMaxObjectPictureBytes))
{
    BindSoundNotifications();
    // Reset puts the playing, fade, drawing, key and zoom fields to their starting values; the
    // macro slots are still empty here, so its RetireMacro calls do nothing.
    Reset();
}

TVXScene::~TVXScene()
{
    // Background scripts stop before anything they could touch goes.
    if (ScriptData)
        ScriptData->Shutdown();
    // Every object hears of its end while the scene it refers to still exists
    // (a group passes it on to its members).
    for (size_t i = 0; i < FObjects.size(); ++i)
        FObjects[i]->BeforeFree();
    // In this state DibFontChanged returns at once, so font changes during teardown reach no
    // object.
    FControlState = TAnimatorState::anisFreeObjs;
    FreeMacros();
    FRetiredMacros.clear();
    FDibEntries.clear();
    FSoundEntries.clear();
    FDeleteds.clear();
    {
        // The list is moved out and FObjects cleared before the objects are destroyed, so a
        // destructor that looks at the scene finds an empty list; clear() is needed because a
        // moved-from vector is only left valid, not guaranteed empty.
        TVXObjList doomed = std::move(FObjects);
        FObjects.clear();
        doomed.clear();
    }
    MoveObjects.clear();
    {
        std::vector<TObjAddInfo> queued = std::move(AddedObjects);
        AddedObjects.clear();
        queued.clear();
    }
    FSounds->Clear();
    FSoundManager->StopAllNonNotify();
    FSoundManager.reset();
    Notes.clear();
    FFileHandle.reset();
    ScriptData.reset();
}

void TVXScene::Reset()
{
    FFocusObj.Reset();
    HotObject.Reset();
    FEventValue1 = 0;
    FEventValue2 = 0;
    FEventString.clear();
    FPlaying = false;
    FPaused = false;
    // Each slot is moved out and so left null; with no script run in progress, RetireMacro frees
    // the list at once.
    for (auto& list : macroDownKeys)
        RetireMacro(std::move(list));
    for (auto& list : macroUpKeys)
        RetireMacro(std::move(list));
    for (auto& list : FNamedMacros)
        RetireMacro(std::move(list));
    FFadeDelta = 0;
    FCurrentFade = 0;
    GraphX = 0;
    GraphY = 0;
    GraphColor = 0;
    GraphWidth = 1;
    GraphOpacity = 100;
    FWorking = false;
    FSceneReady = false;
    DisableAutoDrawing = false;
    NoKeyboardProcess = false;
    HasDeletedObjects = false;
    NeedDrawNow = true;
    KeyBuffer.fill(false);
    KeyTaps.fill(false);
    FZoom = 1;
    FZoomCenter = {};
    FZoomOrg = {};
}

void TVXScene::Empty()
{
    TSceneLock lock(Monitor());
    // Background scripts stop, and handles, result slots and scene variables
    // go, before the objects they could reach; what they asked of the host
    // goes with them.
    if (ScriptData)
        ScriptData->Clear();
    FHostRequests.Clear();
    FBackgroundRefusalLogged = false;
    FSoundManager->StopAllNonNotify();
    FControlState = TAnimatorState::anisFreeObjs;
    FreeMacros();
    {
        TVXObjList doomed = std::move(FObjects);
        FObjects.clear();
        doomed.clear();
    }
    FDibEntries.clear();
    FSoundEntries.clear();
    FDeleteds.clear();
    MoveObjects.clear();
    {
        // Queued additions are owned by the queue: they go too.
        std::vector<TObjAddInfo> queued = std::move(AddedObjects);
        AddedObjects.clear();
        queued.clear();
    }
    FSounds->Clear();
    Notes.clear();
    // OnClose runs after the objects, entries, sounds and notes are already gone.
    if (OnClose)
        OnClose(this);
    FControlState = TAnimatorState::anisOK;
    MouseDownObj.Reset();
    CaptureMouseObj.Reset();
    FFocusObj.Reset();
    HotObject.Reset();
    HotContainer.Reset();
    // The next scene's fields show the caret for themselves.
    FCaretOwner.Reset();
    FCaret.HandOver(nullptr);
}

void TVXScene::CloseScene()
{
    TSceneLock lock(Monitor());
    // Empty takes the scene lock again while it is held here.
    Empty();
    CloseFileHandle();
    SceneFilename.clear();
    RealSceneFilename.clear();
    ScenePath.clear();
}

void TVXScene::FreeMacros()
{
    for (auto& list : macroDownKeys)
        RetireMacro(std::move(list));
    for (auto& list : macroUpKeys)
        RetireMacro(std::move(list));
    for (auto& list : FNamedMacros)
        RetireMacro(std::move(list));
    // Procedure macros are freed with the scene macros; object macros are not touched here.
    FProcList->FreeAll();
}

void TVXScene::ClearAllMacros()
{
    // Objects drop their own macros first, then the scene and procedure macros go.
    ForEachObject([](TVXObjBase* obj) { obj->ClearMacros(); });
    FreeMacros();
}

void TVXScene::BeforePlay()
{
    TSceneLock lock(Monitor());
    if (ScriptData)
        ScriptData->BeforePlay();
    GlobalValue1 = 0;
    GlobalValue2 = 0;
    GlobalValue3 = 0;
    GlobalObject1.Reset();
    GlobalObject2.Reset();
    GlobalObject3.Reset();

    // Every macro list is bound to this scene, and analysed by the script runner when one is set;
    // null slots are skipped.
    auto prepare = [this](TMacroList* list) {
        if (!list)
            return;
        list->SetScene(this);
        if (FScriptRunner)
            FScriptRunner->AnalyzeMacroList(this, nullptr, *list);
    };
    for (size_t key = 0; key < macroUpKeys.size(); ++key) {
        prepare(macroUpKeys[key].get());
        prepare(macroDownKeys[key].get());
    }
    for (auto& list : FNamedMacros)
        prepare(list.get());
    for (int32_t i = 0; i < FProcList->Count(); ++i)
        prepare(FProcList->GetItem(i)->piMacro.get());

    // Parent links are rebuilt before any object's BeforePlay runs.
    ResetParents();
    for (size_t i = 0; i < FObjects.size(); ++i) {
        TVXObjBase* obj = FObjects[i].get();
        // FIndex is 1-based: the first top-level object gets 1, the tenth gets 10.
        obj->FIndex = int32_t(i) + 1;
        obj->BeforePlay();
    }
    // A second pass, so each object's Initialize runs only after every top-level object has had
    // BeforePlay.
    for (size_t i = 0; i < FObjects.size(); ++i)
        FObjects[i]->Initialize();

    FEventValue1 = 0;
    FEventValue2 = 0;
    RunSceneMacro(SceneMacro::OnInit);
}

void TVXScene::EndPlay()
{
    TSceneLock lock(Monitor());
    FEventValue1 = 0;
    FEventValue2 = 0;
    RunSceneMacro(SceneMacro::OnClose);
    FSoundManager->StopAllNonNotify();
}

void TVXScene::SetPlaying(bool value)
{
    TSceneLock lock(Monitor());
    if (value == FPlaying)
        return;
    FPlaying = value;
    // Sounds stop only when play turns off; turning play on starts nothing.
    if (!value)
        FSoundManager->StopAll();
}

void TVXScene::SetPaused(bool value)
{
    TSceneLock lock(Monitor());
    if (value == FPaused)
        return;
    FPaused = value;
    if (value)
        FSoundManager->Pause();
    else
        FSoundManager->Resume();
}

void TVXScene::Pause()
{
    TSceneLock lock(Monitor());
    // Unlike SetPaused, this also pauses every top-level object and leaves FPaused unchanged.
    FSoundManager->Pause();
    for (size_t i = 0; i < FObjects.size(); ++i)
        FObjects[i]->Pause();
}

void TVXScene::Resume()
{
    TSceneLock lock(Monitor());
    FSoundManager->Resume();
    for (size_t i = 0; i < FObjects.size(); ++i)
        FObjects[i]->Resume();
}

// ---- Objects ----

TVXObjBase* TVXScene::AddObject(std::unique_ptr<TVXObjBase> obj)
{
    if (!obj)
        return nullptr;
    obj->SetParent(this);
    TVXObjBase* added = obj.get();
    // While playing, the object goes to the queue and reaches FObjects only in AddQueuedObjects;
    // the returned pointer stays valid because the queue owns the object.
    if (FPlaying) {
        TObjAddInfo info;
        info.newObject = std::move(obj);
        AddedObjects.push_back(std::move(info));
    } else {
        FObjects.push_back(std::move(obj));
    }
    return added;
}

TVXObjBase* TVXScene::InsertObjectAbove(TVXObjBase* obj, std::unique_ptr<TVXObjBase> newObj)
{
    if (!newObj)
        return nullptr;
    newObj->SetParent(this);
    TVXObjBase* added = newObj.get();
    // Always queued, even when not playing; a null obj leaves HasPosition false, so the object is
    // later appended at the top of FObjects.
    TObjAddInfo info;
    info.newObject = std::move(newObj);
    info.posToAdd = obj;
    info.HasPosition = obj != nullptr;
    AddedObjects.push_back(std::move(info));
    return added;
}

TVXObjBase* TVXScene::GetObject(int32_t index) const
{
    // Index is 0-based over the top-level list only; anything out of range gives null.
    return index >= 0 && index < ObjectCount() ? FObjects[size_t(index)].get() : nullptr;
}

TVXObjBase* TVXScene::GetObjectName(const QString& name) const
{
    for (size_t i = 0; i < FObjects.size(); ++i) {
        // The first top-level object, in list order, whose ObjOfName answers non-null wins.
        if (TVXObjBase* found = FObjects[i]->ObjOfName(name))
            return found;
    }
    return nullptr;
}

std::unique_ptr<TDataStringList> TVXScene::GetListOfObjectNames(const QString& name) const
{
    auto list = std::make_unique<TDataStringList>();
    for (size_t i = 0; i < FObjects.size(); ++i)
        FObjects[i]->GetObjNamesToList(name, *list);
    list->Sort();
    return list;
}

bool TVXScene::GetEnable(int32_t index) const
{
    const TVXObjBase* obj = GetObject(index);
    return obj && obj->FEnabled;
}

void TVXScene::SetEnable(int32_t index, bool value)
{
    if (TVXObjBase* obj = GetObject(index))
        obj->SetVisible(value);
}

TVXObjList& TVXScene::ListOf(const TVXObjBase* obj)
{
    // An object in a group lives in the group's member list; one without a group, or whose group
    // gives no list, lives in FObjects.
    if (obj && obj->FGroup) {
        if (TVXObjList* list = obj->FGroup->GetObjectList())
            return *list;
    }
    return FObjects;
}

int32_t TVXScene::IndexIn(const TVXObjList& list, const TVXObjBase* obj)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == obj)
            return int32_t(i);
    }
    return -1;
}

// Only marks the object: it is freed later by FreeMarkedObjects. Focus is dropped at once, and an
// object already marked is not added twice.
void TVXScene::DeleteThis(TVXObjBase* obj)
{
    if (!obj)
        return;
    if (FFocusObj.Get() == obj)
        FFocusObj.Reset();
    for (const TVXObjRef& ref : FDeleteds) {
        if (ref.Get() == obj)
            return;
    }
    obj->FWillDeleted = true;
    FDeleteds.emplace_back(obj);
}

void TVXScene::RemoveFromList(TVXObjBase* obj)
{
    TVXObjList& list = ListOf(obj);
    const int32_t at = IndexIn(list, obj);
    if (at >= 0) {
        // Out of the list first, then freed: the destructor may look at the list.
        std::unique_ptr<TVXObjBase> doomed = std::move(list[size_t(at)]);
        list.erase(list.begin() + at);
        doomed.reset();
        return;
    }
    // Still waiting to be added: it leaves the queue.
    for (size_t i = 0; i < AddedObjects.size(); ++i) {
        if (AddedObjects[i].newObject.get() == obj) {
            std::unique_ptr<TVXObjBase> doomed = std::move(AddedObjects[i].newObject);
            AddedObjects.erase(AddedObjects.begin() + ptrdiff_t(i));
            doomed.reset();
            return;
        }
    }
}

void TVXScene::FreeMarkedObjects()
{
    // Nothing is freed while a script run is in progress; the marks stay until a later call at
    // depth zero.
    if (FRunDepth > 0)
        return;
    if (FDeleteds.empty()) {
        HasDeletedObjects = false;
        return;
    }
    // BeforeFree may run scripts that mark further objects; take them in turns.
    while (!FDeleteds.empty()) {
        std::vector<TVXObjRef> batch = std::move(FDeleteds);
        FDeleteds.clear();
        for (const TVXObjRef& ref : batch) {
            TVXObjBase* obj = ref.Get();
            if (!obj)
                continue;
            // Scene references to the object are cleared before BeforeFree, so nothing it triggers
            // reaches the dying object through them.
            for (TVXObjRef* field : {&FFocusObj, &HotObject, &HotContainer, &CaptureMouseObj, &MouseDownObj}) {
                if (field->Get() == obj)
                    field->Reset();
            }
            // Raising FRunDepth makes nested FreeMarkedObjects calls return early and keeps any
            // macro retired meanwhile alive.
            ++FRunDepth;
            obj->BeforeFree();
            --FRunDepth;
            // BeforeFree may have freed it already (a script emptying its group).
            if (!ref.Get())
                continue;
            // This runs only when the reference still resolves, so the sound manager is told of an
            // object that still exists.
            FSoundManager->ObjectInvalid(obj);
            RemoveFromList(obj);
        }
    }
    // True tells the caller that objects were freed in this call; an empty mark list at entry sets
    // it false.
    HasDeletedObjects = true;
}

void TVXScene::AddQueuedObjects()
{
    // Repeats until the queue stays empty, so additions queued while this loop runs are taken in
    // the same call.
    while (!AddedObjects.empty()) {
        std::vector<TObjAddInfo> queue = std::move(AddedObjects);
        AddedObjects.clear();
        for (TObjAddInfo& info : queue) {
            std::unique_ptr<TVXObjBase> obj = std::move(info.newObject);
            if (!obj)
                continue;
            obj->SetParent(this);
            if (!info.HasPosition) {
                FObjects.push_back(std::move(obj));
                continue;
            }
            TVXObjBase* pos = info.posToAdd.Get();
            if (!pos)
                continue; // the object it was to go above is gone: dropped
            // Inside a TVXObjGroup, the group places the object itself; another container with a
            // member list gets it right after pos, with its FGroup set, and if pos is not found
            // there the object is freed at the end of the iteration.
            if (pos->FGroup) {
                if (auto* group = dynamic_cast<TVXObjGroup*>(pos->FGroup)) {
                    group->InsertObjectAt(pos, std::move(obj));
                    continue;
                }
                if (TVXObjList* members = pos->FGroup->GetObjectList()) {
                    const int32_t at = IndexIn(*members, pos);
                    if (at >= 0) {
                        obj->FGroup = pos->FGroup;
                        members->insert(members->begin() + (at + 1), std::move(obj));
                    }
                    continue;
                }
            }
            // At the top level, "above" means the next index: with pos at index 2 the new object
            // goes to index 3; if pos is not found, the object is freed.
            const int32_t at = IndexIn(FObjects, pos);
            if (at >= 0)
                FObjects.insert(FObjects.begin() + (at + 1), std::move(obj));
        }
    }
}

void TVXScene::PrepareMove(uint8_t pos, TVXObjBase* obj0, TVXObjBase* obj1)
{
    // The moved object and the origin are kept as references, so a move whose object was freed
    // before PerformQueuedMoves is dropped.
    TObjMoveInfo info;
    info.omiPos = pos;
    info.omiObj = obj0;
    info.omiOrigin = obj1;
    MoveObjects.push_back(std::move(info));
}

void TVXScene::PerformQueuedMoves()
{
    // Moves queued while these run land in the fresh MoveObjects and wait for the next call.
    std::vector<TObjMoveInfo> moves = std::move(MoveObjects);
    MoveObjects.clear();
    for (const TObjMoveInfo& move : moves) {
        TVXObjBase* obj = move.omiObj.Get();
        if (!obj)
            continue;
        switch (move.omiPos) {
        case TObjMoveInfo::BringToFront:
            BringToFront(obj);
            break;
        case TObjMoveInfo::SendToBack:
            SendToBack(obj);
            break;
        case TObjMoveInfo::MoveAbove:
            if (TVXObjBase* origin = move.omiOrigin.Get())
                MoveAbove(obj, origin);
            break;
        case TObjMoveInfo::MoveBelow:
            if (TVXObjBase* origin = move.omiOrigin.Get())
                MoveBelow(obj, origin);
            break;
        default:
            break;
        }
    }
}

void TVXScene::BringToFront(TVXObjBase* obj)
{
    if (Designing || !obj)
        return;
    TVXObjList& list = ListOf(obj);
    const int32_t at = IndexIn(list, obj);
    // The end of the list is the front: in [A,B,C,D], bringing B forward rotates positions 1..end
    // to give [A,C,D,B].
    if (at >= 0)
        std::rotate(list.begin() + at, list.begin() + at + 1, list.end());
}

void TVXScene::SendToBack(TVXObjBase* obj)
{
    if (Designing || !obj)
        return;
    TVXObjList& list = ListOf(obj);
    const int32_t at = IndexIn(list, obj);
    // In [A,B,C,D], sending C back rotates positions 0..2 to give [C,A,B,D].
    if (at >= 0)
        std::rotate(list.begin(), list.begin() + at, list.begin() + at + 1);
}

void TVXScene::MoveAbove(TVXObjBase* obj1, TVXObjBase* obj2)
{
    if (Designing || !obj1)
        return;
    TVXObjList& list = ListOf(obj1);
    const int32_t at = IndexIn(list, obj2);
    if (at < 0 || at + 1 >= int32_t(list.size()))
        return;
    std::swap(list[size_t(at)], list[size_t(at) + 1]);
}

void TVXScene::MoveBelow(TVXObjBase* obj1, TVXObjBase* obj2)
{
    if (Designing || !obj1)
        return;
    TVXObjList& list = ListOf(obj1);
    const int32_t at = IndexIn(list, obj2);
    if (at <= 0)
        return;
    std::swap(list[size_t(at)], list[size_t(at) - 1]);
}

TVXObjBase* TVXScene::SearchObjBelow(TVXObjBase* obj)
{
    if (!obj)
        return nullptr;
    // Only objects earlier in the same list, that is below obj, are searched; the top object of
    // its list has none.
    TVXObjList& list = ListOf(obj);
    const int32_t a = IndexIn(list, obj);
    if (a <= 0)
        return nullptr;
    const TRectF own = obj->ObjRect();
    const TRect r {Round(own.Left), Round(own.Top), Round(own.Right), Round(own.Bottom)};

    std::vector<TVXObjRef> candidates;
    // The size is checked again on each step in case the list shrank during IntersectWith.
    for (int32_t i = std::min<int32_t>(a, int32_t(list.size())) - 1; i >= 0; --i) {
        if (i >= int32_t(list.size()))
            continue;
        if (TVXObjBase* hit = list[size_t(i)]->IntersectWith(obj, r))
            candidates.emplace_back(hit);
    }
    TVXObjBase* winner = nullptr;
    int64_t best = 0;
    // The largest rounded overlap area wins, with ties going to the first candidate found, the
    // nearest below: own 0..10 by 0..10 against 5..20 by 5..20 gives w 5, h 5, area 25.
    for (const TVXObjRef& ref : candidates) {
        TVXObjBase* candidate = ref.Get();
        if (!candidate)
            continue;
        const TRectF other = candidate->ObjRect();
        const double w = double(std::min(own.Right, other.Right)) - double(std::max(own.Left, other.Left));
        const double h = double(std::min(own.Bottom, other.Bottom)) - double(std::max(own.Top, other.Top));
        if (!(w > 0) || !(h > 0))
            continue;
        const int64_t area = Round64(w * h);
        // best starts at 0, so a candidate whose overlap rounds to 0 is never chosen.
        if (area > best) {
            best = area;
            winner = candidate;
        }
    }
    return winner;
}

// ---- Parents ----

void TVXScene::ResetParents()
{
    // Children lists are emptied across the whole tree before any link is made, so stale links do
    // not survive.
    ClearChildrenList(FObjects);
    ResetParentsList(FObjects);
}

void TVXScene::ClearChildrenList(TVXObjList& list)
{
    WalkObjects(list, [](TVXObjBase* obj) { obj->FChildren.clear(); }, 0);
}

void TVXScene::LinkParentsIn(TVXObjList& list, int32_t depth)
{
    if (depth > SceneFile::MaxNesting)
        return;
    for (size_t i = 0; i < list.size(); ++i) {
        TVXObjBase* obj = list[i].get();
        if (!obj->FParentName.isEmpty()) {
            // AddChild refuses a parent that is the object itself or one of
            // its descendants (a cycle), with a log line.
            if (TVXObjBase* parent = GetObjectName(obj->FParentName))
                parent->AddChild(obj);
        }
        if (TVXObjList* members = obj->GetObjectList())
            LinkParentsIn(*members, depth + 1);
        obj->UpdateParentDistance();
    }
}

void TVXScene::ResetParentsList(TVXObjList& list)
{
    LinkParentsIn(list, 0);
    // The second pass reruns UpdateParentDistance on top-level objects once every link exists,
    // since an object updated early in the first pass may gain children from objects after it.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->UpdateParentDistance();
}

void TVXScene::DibFontChanged()
{
    if (FControlState == TAnimatorState::anisFreeObjs)
        return;
    // Bitmap-font objects do not follow the scene's font.
    ForEachObject([](TVXObjBase* obj) {
        if (obj->FStyle != kind::DibFont)
            obj->DibFontChanged();
    });
}

void TVXScene::ForEachObject(const std::function<void(TVXObjBase*)>& fn) const
{
    WalkObjects(FObjects, fn, 0);
}

// ---- Scene macros ----

namespace {

// The slot of a named scene macro code, -1 for others.
int32_t NamedSlot(uint8_t code)
{
    // Example: code 35 goes to slot 5 and code 62 to slot 11, so the named slots run 0 to 13.
    if (code >= 30 && code <= 39)
        return code - 30;
    if (code >= 61 && code <= 64)
        return 10 + (code - 61);
    return -1;
}

} // namespace

std::unique_ptr<TMacroList>* TVXScene::MacroSlot(uint8_t code)
{
    // Example: code 5 is macroDownKeys[4] and code 15 is macroUpKeys[4]; a code such as 25 has no
    // slot and gives null.
    if (code >= 1 && code <= 10)
        return &macroDownKeys[size_t(code - 1)];
    if (code >= 11 && code <= 20)
        return &macroUpKeys[size_t(code - 11)];
    const int32_t named = NamedSlot(code);
    return named >= 0 ? &FNamedMacros[size_t(named)] : nullptr;
}

TMacroList* TVXScene::SceneMacro(uint8_t code) const
{
    // The const_cast only lets the read share MacroSlot's mapping; the slot is read, not changed.
    auto* slot = const_cast<TVXScene*>(this)->MacroSlot(code);
    return slot ? slot->get() : nullptr;
}

void TVXScene::SetSceneMacro(uint8_t code, std::unique_ptr<TMacroList> list)
{
    auto* slot = MacroSlot(code);
    // With an unknown code the new list is not stored and is freed on return.
    if (!slot)
        return;
    RetireMacro(std::move(*slot));
    *slot = std::move(list);
}

void TVXScene::RetireMacro(std::unique_ptr<TMacroList> list)
{
    if (!list)
        return;
    // A scene macro replaced while a script runs may be the running one: it is
    // kept until the outermost run ends.
    if (FRunDepth > 0)
        FRetiredMacros.push_back(std::move(list));
}

int32_t TVXScene::SceneMacroCount() const
{
    int32_t count = 0;
    for (const auto& list : macroDownKeys)
        count += list ? 1 : 0;
    for (const auto& list : macroUpKeys)
        count += list ? 1 : 0;
    for (const auto& list : FNamedMacros)
        count += list ? 1 : 0;
    return count;
}

void TVXScene::RunSceneMacro(uint8_t code)
{
    TMacroList* list = SceneMacro(code);
    if (!list || !FScriptRunner || Designing)
        return;
    // Key macros run with style 0; any other scene macro passes its own code as the style.
    const int32_t style = code <= 20 ? 0 : code;
    TSceneLock lock(Monitor());
    EnterRun();
    FScriptRunner->Execute(*list, nullptr, style);
    LeaveRun();
}

// ---- View ----

void TVXScene::SetDibAttr(int32_t w, int32_t h)
{
    FWidth = w;
    FHeight = h;
    PositionX = 0;
    PositionY = 0;
}

void TVXScene::SetViewTo(int32_t w, int32_t h)
{
    // Nothing happens when the size has not changed; otherwise the visible bounds reset to the
    // whole view and OnResize runs.
    if (w == FViewWidth && h == FViewHeight)
        return;
    FViewWidth = w;
    FViewHeight = h;
    FVisibleBounds = {0, 0, float(w), float(h)};
    FEventValue1 = 0;
    FEventValue2 = 0;
    RunSceneMacro(SceneMacro::OnResize);
}

void TVXScene::ResetVisibleBounding(const TRectF& r)
{
    // Unlike SetViewTo, OnResize runs on every call, even for unchanged bounds.
    FVisibleBounds = r;
    FEventValue1 = 0;
    FEventValue2 = 0;
    RunSceneMacro(SceneMacro::OnResize);
}

void TVXScene::ScaleScene(float scale)
{
    for (size_t i = 0; i < FObjects.size(); ++i) {
        TVXObjBase* obj = FObjects[i].get();
        // Groups scale themselves and their members; every other object has its position and size
        // multiplied, so x 10 and width 40 at scale 1.5 become 15 and 60.
        if (auto* group = dynamic_cast<TVXObjGroup*>(obj)) {
            group->ScaleObject(scale);
            continue;
        }
        obj->SetPosition(ClampToSingle(double(obj->Fx) * scale), ClampToSingle(double(obj->Fy) * scale));
        obj->SetWidth(Round(double(obj->FWidth) * scale));
        obj->SetHeight(Round(double(obj->FHeight) * scale));
    }
    for (auto& entry : FDibEntries)
        entry->Scale(scale);
    FWidth = Round(double(FWidth) * scale);
    FHeight = Round(double(FHeight) * scale);
    FViewWidth = Round(double(FViewWidth) * scale);
    FViewHeight = Round(double(FViewHeight) * scale);
}

void TVXScene::SetDataPath(const QString& path)
{
    DataPath = path;
    // "data" becomes "data/"; an empty path stays empty, and one already ending in a slash is
    // kept.
    if (!DataPath.isEmpty() && !DataPath.endsWith(QLatin1Char('/')))
        DataPath += QLatin1Char('/');
}

// ---- Focus, cursor, caret ----


void TVXScene::ResetCursor()
{
    // The count rises on every call, whether or not a handler is set.
    ++FCursorResets;
    if (OnCRSReset)
        ToHost([this] {
            // Checked again when the call runs, because a posted call may run after the handler
            // has been cleared.
            if (OnCRSReset)
                OnCRSReset(this);
        }, QStringLiteral("a pointer reset"));
}

// ---- Host requests ----

void TVXScene::ToHost(std::function<void()> call, const QString& what)
{
    // From a background thread the call is posted to FHostRequests and runs later; otherwise it
    // runs now, before ToHost returns.
    if (InBackgroundThread())
        FHostRequests.Post(std::move(call), what);
    else
        call();
}

bool TVXScene::RefusedInBackground(const char* what)
{
    if (!InBackgroundThread())
        return false;
    // The warning is logged once until Empty clears the flag; every refusal still returns true,
    // and the caller gives its neutral answer.
    if (!FBackgroundRefusalLogged) {
        FBackgroundRefusalLogged = true;
        qCWarning(lcEngine).noquote()
            << QStringLiteral("background work cannot wait for the host: %1 gives its neutral answer there")
                   .arg(QLatin1String(what));
    }
    return true;
}

void TVXScene::SetCaretOwner(TVXObjBase* obj, int32_t height)
{
    FCaretOwner = obj;
    // A height of zero or less keeps the caret's current height.
    if (obj)
        FCaret.ShowCaret(obj, height > 0 ? height : FCaret.Height());
    else
        FCaret.HideCaret();
}

void TVXScene::SetCaretPos(int32_t x, int32_t y)
{
    FCaret.SetX(x);
    FCaret.SetY(y);
}

} // namespace mirelo
