// Object records: the record header and the base object's Read (event-script
// section, property text) over any bytes, for a kind with two custom scripts.
// A record that reads is written again; what we write must read back whole.

#include "fuzz_support.h"

#include "engine/script_runner.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <array>
#include <cstdlib>
#include <memory>

namespace {

class TFuzzKind : public mirelo::TVXObjBase {
public:
    uint16_t GetCustomMacroCount() const override { return 2; }
    mirelo::TMacroList* GetCustomMacroIndex(int32_t index) const override
    {
        return index >= 1 && index <= 2 ? FCustom[size_t(index - 1)].get() : nullptr;
    }
    bool SetCustomMacro(int32_t index, std::unique_ptr<mirelo::TMacroList> list) override
    {
        if (index < 1 || index > 2)
            return false;
        FCustom[size_t(index - 1)] = std::move(list);
        return true;
    }

private:
    std::array<std::unique_ptr<mirelo::TMacroList>, 2> FCustom;
};

// Reads one record; none when it is refused.
std::unique_ptr<TFuzzKind> ReadRecord(mirelo::TVXScene& scene, mirelo::TStream& stream)
{
    try {
        const int16_t id = stream.ReadValue<int16_t>();
        const uint8_t kind = stream.ReadU8();
        auto obj = std::make_unique<TFuzzKind>();
        obj->Read(&scene, nullptr, stream, 0);
        obj->FID = id;
        obj->FStyle = kind;
        return obj;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mirelo::TVXScene scene;
    mirelo::TMemoryStream input(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    auto obj = ReadRecord(scene, input);
    if (!obj)
        return 0;
    QByteArray bytes;
    try {
        bytes = Written(*obj);
    } catch (const mirelo::EWriteError&) {
        return 0; // texts that grew past what a record holds
    }
    mirelo::TMemoryStream again(bytes);
    auto back = ReadRecord(scene, again);
    if (!back || again.Position() != again.Size())
        std::abort();
    if (back->GetMacroListCount() != obj->GetMacroListCount())
        std::abort();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    TFuzzKind plain;
    seeds.push_back(Written(plain));

    TFuzzKind scripted;
    scripted.FID = 3;
    scripted.FStyle = 200;
    scripted.FName = QString::fromUtf8("Bóng Đá");
    scripted.FTextID = QStringLiteral("a: b");
    scripted.SetEventMacro(int32_t(mirelo::TVXEventSlot::Click), std::make_unique<mirelo::TMacroList>(QStringLiteral("Play(1)\r\nStop")));
    scripted.SetEventMacro(int32_t(mirelo::TVXEventSlot::Proc), std::make_unique<mirelo::TMacroList>(QString::fromUtf8("Nói ạ")));
    scripted.SetEventMacro(int32_t(mirelo::TVXEventSlot::AnimationEnd), std::make_unique<mirelo::TMacroList>(QStringLiteral("x := 1")));
    scripted.SetCustomMacro(2, std::make_unique<mirelo::TMacroList>(QStringLiteral("custom")));
    seeds.push_back(Written(scripted));

    // Odd cases: no property text; a duplicate event code and codes no kind takes.
    QByteArray odd;
    odd.append("\xff\xff\xc8", 3);           // picture -1, kind 200
    odd.append("\x04\x00", 2);               // four lists
    odd.append("\x01\x02\x00" "a\0", 5);     // Click "a"
    odd.append("\x0f\x02\x00" "b\0", 5);     // code 15
    odd.append("\x01\x02\x00" "c\0", 5);     // Click again
    odd.append("\x78\x00\x00", 3);           // code 120, empty
    odd.append("\x00\x00", 2);               // no property text
    seeds.push_back(odd);
    return seeds;
}
