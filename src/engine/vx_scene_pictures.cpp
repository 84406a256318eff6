// The scene's picture list: entries, reading pictures when used, releasing
// them when nobody visible shows them, and keeping the objects' picture ids
// in step when entries come and go.

#include "engine/vx_scene.h"

#include "engine/engine_log.h"
#include "engine/kind_services.h"
#include "engine/vx_dib_entry.h"
#include "graphics/vx_dib_obj.h"
#include "graphics/vx_memo.h"
#include "odf/odf_comps.h"
#include "odf/odf_file.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <algorithm>

namespace mirelo {

namespace {


// Every object of the list, walking into groups (depth capped as the reader caps it).
void WalkObjects(TVXObjList& list, const std::function<void(TVXObjBase&)>& fn, int32_t depth = 0)
{
    if (depth > SceneFile::MaxNesting)
        return;
    for (auto& obj : list) {
        if (!obj)
            continue;
        fn(*obj);
        if (TVXObjList* members = obj->GetObjectList())
            WalkObjects(*members, fn, depth + 1);
    }
}

} // namespace

TDibEntry* TVXScene::GetDibEntry(int32_t index) const
{
    return index >= 0 && index < DibCount() ? FDibEntries[size_t(index)].get() : nullptr;
}

TDibObject* TVXScene::GetDib(int32_t index)
{
    TDibEntry* entry = GetDibEntry(index);
    if (!entry)
        return nullptr;
    if (!entry->Dib())
        entry->Reload();
    return entry->Dib();
}

TDibObject* TVXScene::Reload(int32_t id)
{
    TDibEntry* entry = GetDibEntry(id);
    if (!entry)
        return nullptr;
    entry->Reload();
    return entry->Dib();
}

int32_t TVXScene::AddDib(std::unique_ptr<TDibObject> dib, const QString& name)
{
    auto entry = std::make_unique<TDibEntry>();
    entry->SetParent(this);
    entry->LoadWhenUsed = false;
    entry->Filename = name;
    entry->SetDib(std::move(dib));
    FDibEntries.push_back(std::move(entry));
    return DibCount() - 1;
}

int32_t TVXScene::InsertDib(std::unique_ptr<TDibObject> dib, int32_t atIndex)
{
    auto entry = std::make_unique<TDibEntry>();
    entry->SetParent(this);
    entry->LoadWhenUsed = false;
    entry->SetDib(std::move(dib));
    const int32_t at = std::clamp(atIndex, 0, DibCount());
    FDibEntries.insert(FDibEntries.begin() + at, std::move(entry));
    // Entries from at on moved up by one: so do the ids that name them.
    WalkObjects(FObjects, [at](TVXObjBase& obj) {
        if (obj.ID() >= at)
            obj.SetID(int16_t(obj.ID() + 1));
    });
    return at;
}

void TVXScene::AssignDibToObject(TVXObjBase* obj, int32_t id)
{
    TDibObject* dib = GetDib(id);
    if (dib && obj) {
        obj->SetDibObject(dib);
        NeedDrawNow = true;
    }
}

void TVXScene::ReplaceDibEntry(int32_t id, std::unique_ptr<TDibObject> dib)
{
    TDibEntry* entry = GetDibEntry(id);
    if (!entry)
        return;
    // The old picture lives until every object that showed it has the new one.
    std::unique_ptr<TDibObject> old = entry->TakeDib();
    entry->Replace(std::move(dib));
    TDibObject* now = entry->Dib();
    UpdateDibEntry(id, now);
    if (old) {
        WalkObjects(FObjects, [&](TVXObjBase& obj) {
            if (obj.UseDib(old.get())) {
                if (obj.ID() == id)
                    obj.ValidateDibID(now, uint16_t(id));
                if (obj.UseDib(old.get()))
                    obj.SetExternalDib(nullptr);
            }
        });
    }
}

int32_t TVXScene::LoadDibMemoToEntry(TODFObj* table, const QString& field, int32_t id)
{
    if (!table || !GetDibEntry(id))
        return 0;
    TODFFile* odf = table->ODF();
    if (!odf)
        return 0;
    std::unique_ptr<TDibObject> dib;
    try {
        dib = ReadMemoPicture(odf, field);
    } catch (const Exception& e) {
        LogEngineRefusal(QStringLiteral("memo picture: %1").arg(e.Message()), odf->FileName(), 0, 0);
        return 0;
    }
    if (!dib || dib->IsEmpty())
        return 0;
    ReplaceDibEntry(id, std::move(dib));
    return 1;
}

void TVXScene::UpdateDibEntry(int32_t id, TDibObject* dib)
{
    if (!GetDibEntry(id))
        return;
    for (auto& obj : FObjects) {
        if (obj->IsDrawingObject() || obj->IsGroupLike())
            obj->ValidateDibID(dib, uint16_t(id));
    }
}

void TVXScene::RemoveDib(int32_t index)
{
    if (!GetDibEntry(index))
        return;
    // Objects showing the picture drop it before it is freed; ids above the
    // removed entry move down by one, whether the picture is loaded or not.
    TDibObject* gone = FDibEntries[size_t(index)]->Dib();
    WalkObjects(FObjects, [&](TVXObjBase& obj) {
        if (gone && obj.UseDib(gone))
            obj.SetExternalDib(nullptr);
        if (obj.ID() == index)
            obj.SetID(-1);
        else if (obj.ID() > index)
            obj.SetID(int16_t(obj.ID() - 1));
    });
    FDibEntries.erase(FDibEntries.begin() + index);
}

void TVXScene::TryRemoveDib(int32_t id, TVXObjBase* obj)
{
    TDibEntry* entry = GetDibEntry(id);
    if (Designing || !entry || !entry->LoadWhenUsed)
        return;
    for (const auto& other : FObjects) {
        if (other->UsedDibID(id, obj))
            return;
    }
    for (auto& other : FObjects)
        other->ValidateID(nullptr, uint16_t(id));
    // A member of a group that still shows the picture keeps it alive.
    bool stillShown = false;
    if (TDibObject* dib = entry->Dib())
        WalkObjects(FObjects, [&](TVXObjBase& other) { stillShown = stillShown || other.UseDib(dib); });
    if (!stillShown)
        entry->Remove();
}

void TVXScene::CleanDibs()
{
    for (auto& obj : FObjects)
        obj->SetNullImage();
    for (auto& entry : FDibEntries)
        entry->Clean();
}

void TVXScene::AppendDibEntry(std::unique_ptr<TDibEntry> entry)
{
    if (!entry)
        return;
    entry->SetParent(this);
    FDibEntries.push_back(std::move(entry));
}

} // namespace mirelo
