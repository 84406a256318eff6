#include "engine/vx_scene.h"

#include <algorithm>

namespace mirelo {

TVXScene::TVXScene() = default;

TVXScene::~TVXScene()
{
    // Objects go first, while the scene they refer to still exists.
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

TVXObjBase* TVXScene::GetObjectName(const QString& name) const
{
    for (const auto& obj : FObjects) {
        if (TVXObjBase* found = obj->ObjOfName(name))
            return found;
    }
    return nullptr;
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
}

void TVXScene::SetCaretOwner(TVXObjBase* obj, int32_t height)
{
    (void)height;
    FCaretOwner = obj;
}

void TVXScene::TryRemoveDib(int32_t id, TVXObjBase* obj)
{
    (void)id, (void)obj;
}

TDibObject* TVXScene::Reload(int32_t id)
{
    (void)id;
    return nullptr;
}

} // namespace mirelo
