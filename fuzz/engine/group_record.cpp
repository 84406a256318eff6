// Group records: one object record read with the scene's object reader, where
// kind 36 is the group (members inline, groups nesting) and kind 200 a plain
// object. A record that reads is written again; what we write must read back
// to the same bytes, with every member pointing at its group.

#include "fuzz_support.h"

#include "engine/vx_factory.h"
#include "engine/vx_group.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr uint8_t PlainKind = 200;

void RegisterKinds()
{
    mirelo::RegisterEngineKinds();
    mirelo::VXKinds::Register(mirelo::VXKinds::KindOf<mirelo::TVXObjBase>(PlainKind, QStringLiteral("TVXObjBase")));
}

std::unique_ptr<mirelo::TVXObjBase> ReadRecord(mirelo::TVXScene& scene, mirelo::TStream& stream)
{
    try {
        return scene.ReadAnObject(stream, mirelo::SceneFile::Version);
    } catch (const mirelo::EReadError&) {
        return nullptr;
    }
}

QByteArray Written(const mirelo::TVXObjBase& obj)
{
    mirelo::TMemoryStream stream;
    obj.Write(stream);
    return stream.Bytes();
}

void CheckMembers(const mirelo::TVXObjBase& obj, int depth)
{
    if (depth > mirelo::SceneFile::MaxNesting + 1)
        std::abort();
    auto* group = dynamic_cast<const mirelo::TVXObjGroup*>(&obj);
    if (!group)
        return;
    for (const auto& member : group->Members()) {
        if (member->Group() != group)
            std::abort();
        CheckMembers(*member, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterKinds();
    mirelo::TVXScene scene;
    mirelo::TMemoryStream input(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    auto obj = ReadRecord(scene, input);
    if (!obj)
        return 0;
    CheckMembers(*obj, 0);
    QByteArray bytes;
    try {
        bytes = Written(*obj);
    } catch (const mirelo::EWriteError&) {
        return 0; // texts that grew past what a record holds
    }
    mirelo::TMemoryStream again(bytes);
    auto back = ReadRecord(scene, again);
    if (!back || again.Position() != again.Size() || Written(*back) != bytes)
        std::abort();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    RegisterKinds();
    std::vector<QByteArray> seeds;
    mirelo::TVXScene scene;

    mirelo::TVXObjGroup empty;
    seeds.push_back(Written(empty));

    mirelo::TVXObjGroup group;
    group.FParent = &scene;
    group.FName = QStringLiteral("g");
    group.SetEventMacro(int32_t(mirelo::TVXEventSlot::Move), std::make_unique<mirelo::TMacroList>(QStringLiteral("m")));
    auto plain = std::make_unique<mirelo::TVXObjBase>();
    plain->FStyle = PlainKind;
    plain->FName = QStringLiteral("a");
    plain->SetEventMacro(int32_t(mirelo::TVXEventSlot::Click), std::make_unique<mirelo::TMacroList>(QStringLiteral("c")));
    group.AddObject(std::move(plain));
    auto inner = std::make_unique<mirelo::TVXObjGroup>();
    inner->FName = QStringLiteral("inner");
    auto deep = std::make_unique<mirelo::TVXObjBase>();
    deep->FStyle = PlainKind;
    inner->AddObject(std::move(deep));
    group.AddObject(std::move(inner));
    seeds.push_back(Written(group));

    // Groups nested one inside the other, deeper than the reader allows.
    QByteArray nested;
    for (int i = 0; i < 70; ++i)
        nested.append("\xff\xff\x24" "\x00\x00" "\x00\x00" "\x01\x00", 9); // group, no lists, no text, one member
    nested.append("\xff\xff\x24" "\x00\x00" "\x00\x00" "\x00\x00", 9);
    seeds.push_back(nested);
    return seeds;
}
