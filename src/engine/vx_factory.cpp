#include "engine/vx_factory.h"

#include "engine/engine_log.h"
#include "engine/kind_services.h"
#include "engine/property_codes.h"
#include "engine/vx_dib_entry.h"
#include "engine/vx_scene.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <array>
#include <mutex>

namespace mirelo {

namespace {

struct TKindTable {
    std::mutex Lock;
    std::array<std::unique_ptr<TVXKindInfo>, 256> Entries;
};

TKindTable& KindTable()
{
    static TKindTable table;
    return table;
}

// Counts the object readers that are running for a scene, so that a record
// nesting groups too deeply is refused instead of exhausting the stack.
class TReadNesting {
public:
    explicit TReadNesting(int32_t& depth)
        : FDepth(depth)
    {
        if (FDepth >= SceneFile::MaxNesting)
            throw EReadError(QStringLiteral("Object records nested too deeply"));
        ++FDepth;
    }
    ~TReadNesting() { --FDepth; }
    TReadNesting(const TReadNesting&) = delete;
    TReadNesting& operator=(const TReadNesting&) = delete;

private:
    int32_t& FDepth;
};

} // namespace

namespace VXKinds {

void Register(TVXKindInfo info)
{
    TKindTable& table = KindTable();
    std::lock_guard guard(table.Lock);
    const uint8_t code = info.Code;
    table.Entries[code] = std::make_unique<TVXKindInfo>(std::move(info));
}

void Unregister(uint8_t code)
{
    TKindTable& table = KindTable();
    std::lock_guard guard(table.Lock);
    table.Entries[code].reset();
}

const TVXKindInfo* Find(uint8_t code)
{
    TKindTable& table = KindTable();
    std::lock_guard guard(table.Lock);
    // Entries are never freed while a scene reads: registration happens at
    // start-up (tests unregister only their own kinds).
    return table.Entries[code].get();
}

bool IsTableKind(uint8_t code)
{
    return code <= 2 || (code >= 6 && code <= 13) || (code >= 19 && code <= 22) || (code >= 24 && code <= 63)
        || code == 255;
}

bool IsPictureKind(uint8_t code)
{
    switch (code) {
    case 1: case 2: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
    case 19: case 20: case 21: case 25: case 26: case 27: case 33: case 41: case 44: case 61:
        return true;
    default:
        return false;
    }
}

} // namespace VXKinds

std::unique_ptr<TVXObjBase> TVXScene::ReadAnObject(TStream& f, uint32_t version, int32_t idx)
{
    (void)idx;
    int16_t id = int16_t(f.ReadU16());
    if (id >= 0)
        id = int16_t(uint16_t(id) + uint16_t(FOffsetDibID));
    // A picture read when used is not read here: the object fetches it later.
    TDibObject* picture = nullptr;
    if (TDibEntry* entry = GetDibEntry(id))
        picture = entry->Dib();

    const uint8_t code = f.ReadU8();
    if (++FObjectsRead > SceneFile::MaxObjects) {
        LogEngineRefusal(QStringLiteral("scene objects beyond the limit of a scene"), FReadingFile, f.Position(),
                         SceneFile::MaxObjects);
        throw EReadError(QStringLiteral("More than %1 objects in one scene").arg(SceneFile::MaxObjects));
    }
    const TVXKindInfo* info = VXKinds::Find(code);
    if (!info || !info->Read) {
        qCWarning(lcEngine) << "Object record of unknown kind" << code;
        return nullptr;
    }

    std::unique_ptr<TVXObjBase> obj;
    {
        TReadNesting nesting(FReadDepth);
        obj = info->Read(this, VXKinds::IsPictureKind(code) ? picture : nullptr, f, version);
    }
    if (!obj)
        return nullptr;
    obj->FID = id;
    obj->FParent = this;
    obj->FStyle = code;

    // An imported scroll bar keeps no picture references of the other file.
    if (code == kind::Scrollbar && FOffsetDibID > 0) {
        if (auto* bar = dynamic_cast<IVXScrollbarKind*>(obj.get())) {
            bar->SetBoxButtonID(-1);
            bar->SetUpButtonID(-1);
            bar->SetDownButtonID(-1);
            bar->SetSmallStyle(false);
        }
        obj->SetValue(pcDibID, -1, QString(), nullptr);
    }
    return obj;
}

std::unique_ptr<TVXObjBase> TVXScene::CreateNewFrom(const TVXObjBase* obj)
{
    if (!obj)
        return nullptr;
    const TVXKindInfo* info = VXKinds::Find(obj->FStyle);
    if (!info || !info->Copy)
        return nullptr;
    return info->Copy(*obj);
}

TVXObjBase* TVXScene::NewFrom(TVXObjBase* obj)
{
    std::unique_ptr<TVXObjBase> copy = CreateNewFrom(obj);
    if (!copy) {
        CurrentObj.Reset();
        return nullptr;
    }
    copy->FParent = this;
    TVXObjBase* group = obj->FGroup;
    TVXObjList& list = ListOf(obj);
    TVXObjBase* placed = copy.get();
    if (group && group->FStyle == kind::Scrollbox) {
        list.push_back(std::move(copy));
    } else {
        // Right above obj; at the bottom when obj is not found.
        const int32_t at = IndexIn(list, obj);
        list.insert(list.begin() + (at + 1), std::move(copy));
    }
    placed->FGroup = group;
    placed->Initialize();
    CurrentObj = placed;
    return placed;
}

QString TVXScene::GetDuplicateName(const QString& name) const
{
    const qsizetype cut = name.indexOf(QLatin1Char('_'));
    const QString base = cut >= 0 ? name.left(cut) : name;
    for (int64_t n = 1;; ++n) {
        const QString candidate = base + QLatin1Char('_') + QString::number(n).rightJustified(2, QLatin1Char('0'));
        if (!GetObjectName(candidate))
            return candidate;
    }
}

} // namespace mirelo
