#include "engine/vx_scene.h"

#include "engine/sound_manager.h"
#include "engine/vx_dib_entry.h"
#include "engine/vx_procedures.h"
#include "engine/vx_sound_entry.h"
#include "platform/stream.h"

#include <algorithm>

namespace mirelo {

bool SceneMacro::IsMacroCode(uint8_t code)
{
    return (code >= 1 && code <= 20) || (code >= 30 && code <= 39) || (code >= 61 && code <= 64);
}

TVXScene::TVXScene()
    : FSounds(std::make_unique<TSoundList>())
    , FSoundManager(std::make_unique<TSilentSoundManager>())
    , FProcList(std::make_unique<TProcedureList>())
{
}

TVXScene::~TVXScene()
{
    // Objects go first, while the scene they refer to still exists.
    FControlState = TAnimatorState::anisFreeObjs;
    AddedObjects.clear();
    FObjects.clear();
}

TVXObjBase* TVXScene::AddObject(std::unique_ptr<TVXObjBase> obj)
{
    if (!obj)
        return nullptr;
    obj->SetParent(this);
    FObjects.push_back(std::move(obj));
    return FObjects.back().get();
}

TVXObjBase* TVXScene::GetObject(int32_t index) const
{
    return index >= 0 && index < ObjectCount() ? FObjects[size_t(index)].get() : nullptr;
}

TVXObjBase* TVXScene::GetObjectName(const QString& name) const
{
    for (const auto& obj : FObjects) {
        if (TVXObjBase* found = obj->ObjOfName(name))
            return found;
    }
    return nullptr;
}

TVXObjList& TVXScene::ListOf(const TVXObjBase* obj)
{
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

void TVXScene::DeleteThis(TVXObjBase* obj)
{
    if (obj)
        obj->FWillDeleted = true;
}

void TVXScene::FreeMarkedObjects()
{
    if (FRunDepth > 0)
        return;
    // BeforeFree may run scripts that mark further objects; take them in turns.
    for (;;) {
        std::vector<std::unique_ptr<TVXObjBase>> doomed;
        for (auto& obj : FObjects) {
            if (obj->FWillDeleted)
                doomed.push_back(std::move(obj));
        }
        if (doomed.empty())
            return;
        FObjects.erase(std::remove(FObjects.begin(), FObjects.end(), nullptr), FObjects.end());
        ++FRunDepth;
        for (auto& obj : doomed)
            obj->BeforeFree();
        --FRunDepth;
        doomed.clear();
    }
}

void TVXScene::SetFocus(TVXObjBase* obj)
{
    FFocusObj = obj;
}

void TVXScene::ResetCursor()
{
    ++FCursorResets;
    if (OnCRSReset)
        OnCRSReset(this);
}

void TVXScene::SetCaretOwner(TVXObjBase* obj, int32_t height)
{
    (void)height;
    FCaretOwner = obj;
}

} // namespace mirelo
