/*
 * TTestKind is an object kind with style code 200, two custom script slots numbered 1 and 2, and
 * an Extra text property. Extra is carried through the text form of the properties and through
 * CopyFrom. RecordOf writes any object to a memory stream and returns the bytes, so that two
 * records can be compared.
 */
#pragma once

// A kind for engine tests (kind code 200): two custom scripts, one property key
// of its own, and the helpers the tests share.

#include "engine/script_runner.h"
#include "engine/vx_obj_base.h"
#include "platform/stream.h"

#include <QByteArray>

#include <array>
#include <memory>

namespace mirelo::testing {

class TTestKind : public TVXObjBase {
public:
    static constexpr uint8_t KindCode = 200;

    TTestKind()
    {
        FStyle = KindCode;
        macroUserName = QStringLiteral("OnTest");
    }

    uint16_t GetCustomMacroCount() const override { return 2; }
    TMacroList* GetCustomMacroIndex(int32_t index) const override
    {
        // Slots are 1-based: index 1 maps to FCustom[0] and index 2 to FCustom[1]. Index 0, 3 or
        // any other value gives nullptr.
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
        // The base macros are cleared first, then both custom slots.
        TVXObjBase::ClearMacros();
        for (auto& list : FCustom)
            list.reset();
    }

    QString PropertiesToText() const override
    {
        // Extra comes after all the base text and ends with a carriage return (char 13).
        return TVXObjBase::PropertiesToText() + QStringLiteral("Extra:") + FExtra + QChar(13);
    }
    void SetPropertyFromText(const QString& key, const QString& value) override
    {
        if (key == u"Extra")
            FExtra = value;
        else
            TVXObjBase::SetPropertyFromText(key, value);
    }
    void CopyFrom(const TVXObjBase& source) override
    {
        TVXObjBase::CopyFrom(source);
        // Only a TTestKind source carries Extra. From any other kind only the base fields are
        // copied, and FExtra keeps its value.
        if (auto* kind = dynamic_cast<const TTestKind*>(&source))
            FExtra = kind->FExtra;
    }

    QString FExtra;

private:
    std::array<std::unique_ptr<TMacroList>, 2> FCustom;
};

// The record of an object as bytes.
inline QByteArray RecordOf(const TVXObjBase& obj)
{
    TMemoryStream stream;
    obj.Write(stream);
    return stream.Bytes();
}

} // namespace mirelo::testing
