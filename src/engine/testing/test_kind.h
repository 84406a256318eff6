#pragma once

// Kinds for tests of the engine and the layers above it:
// - TTestKind (kind code 200): two custom scripts and one setting of its own,
//   "Extra" (text key, no code), declared in its property table;
// - TScopedKind: a kind registered for one test, with the facts the test
//   needs, and the earlier entry of its code put back afterwards;
// - RecordOf: the record of an object as bytes.

#include "engine/script_runner.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_properties.h"
#include "platform/stream.h"

#include <QByteArray>

#include <array>
#include <memory>
#include <optional>

namespace mirelo::testing {

class TTestKind : public TVXObjBase {
public:
    static constexpr uint8_t KindCode = 200;

    TTestKind()
    {
        FStyle = KindCode;
        macroUserName = QStringLiteral("OnTest");
    }

    const TVXPropertyTable& PropertyTable() const override
    {
        static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
            Prop<&TTestKind::FExtra>(0, u"Extra"),
        });
        return table;
    }

    uint16_t GetCustomMacroCount() const override { return 2; }
    TMacroList* GetCustomMacroIndex(int32_t index) const override
    {
        return index >= 1 && index <= 2 ? FCustom[size_t(index - 1)].get() : nullptr;
    }
    QString GetCustomMacroName(int32_t index) const override
    {
        return index >= 1 && index <= 2 ? QStringLiteral("OnCustom%1").arg(index) : QString();
    }
    bool SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list) override
    {
        if (index < 1 || index > 2)
            return false;
        FCustom[size_t(index - 1)] = std::move(list);
        return true;
    }
    void ClearMacros() override
    {
        TVXObjBase::ClearMacros();
        for (auto& list : FCustom)
            list.reset();
    }

    QString FExtra;

private:
    std::array<std::unique_ptr<TMacroList>, 2> FCustom;
};

// Registers a kind while it lives; the entry the code had before (or none)
// comes back afterwards, so tests sharing a process do not see each other's.
class TScopedKind {
public:
    explicit TScopedKind(TVXKindInfo info)
        : FCode(info.Code)
    {
        if (const TVXKindInfo* before = VXKinds::Find(FCode))
            FBefore = *before;
        VXKinds::Register(std::move(info));
    }
    // A kind of class T (default: the plain base object) with these facts.
    template<typename T = TVXObjBase>
    static TScopedKind Of(uint8_t code, TVXKindFacts facts = {})
    {
        return TScopedKind(VXKinds::KindOf<T>(code, QStringLiteral("TestKind%1").arg(code), facts));
    }
    ~TScopedKind()
    {
        if (!FActive)
            return;
        if (FBefore)
            VXKinds::Register(*FBefore);
        else
            VXKinds::Unregister(FCode);
    }
    TScopedKind(TScopedKind&& other) noexcept
        : FCode(other.FCode)
        , FBefore(std::move(other.FBefore))
        , FActive(other.FActive)
    {
        other.FActive = false;
    }
    TScopedKind(const TScopedKind&) = delete;
    TScopedKind& operator=(const TScopedKind&) = delete;
    TScopedKind& operator=(TScopedKind&&) = delete;

private:
    uint8_t FCode;
    std::optional<TVXKindInfo> FBefore;
    bool FActive = true;
};

// The record of an object as bytes.
inline QByteArray RecordOf(const TVXObjBase& obj)
{
    TMemoryStream stream;
    obj.Write(stream);
    return stream.Bytes();
}

} // namespace mirelo::testing
