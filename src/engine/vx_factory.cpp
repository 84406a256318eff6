#include "engine/vx_factory.h"

#include "engine/engine_log.h"
#include "engine/kind_services.h"
#include "engine/property_codes.h"
#include "engine/vx_dib_entry.h"
#include "engine/vx_scene.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace mirelo {

namespace {

// Entries are never freed while the program runs: a replaced or unregistered
// entry stays allocated, so a pointer handed out earlier stays valid and
// lookups need no lock.
struct TKindTable {
    std::mutex Lock;
    std::vector<std::unique_ptr<TVXKindInfo>> Kept;
    std::array<std::atomic<const TVXKindInfo*>, 256> Entries {};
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
    table.Kept.push_back(std::make_unique<TVXKindInfo>(std::move(info)));
    table.Entries[code].store(table.Kept.back().get(), std::memory_order_release);
}

void Unregister(uint8_t code)
{
    TKindTable& table = KindTable();
    std::lock_guard guard(table.Lock);
    table.Entries[code].store(nullptr, std::memory_order_release);
}

const TVXKindInfo* Find(uint8_t code)
{
    return KindTable().Entries[code].load(std::memory_order_acquire);
}

const TVXKindFacts& FactsOf(uint8_t code)
{
    static const TVXKindFacts none;
    const TVXKindInfo* info = Find(code);
    return info ? info->Facts : none;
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
        obj = info->Read(this, info->Facts.PictureKind ? picture : nullptr, f, version);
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
