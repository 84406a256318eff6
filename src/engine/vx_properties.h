#pragma once

// Property tables: every setting of a kind described once.
//
// A kind declares its settings in one table. Each row gives the property code
// scripts use (0: none), the key its line has in the stored property text
// (empty: none), the field or the code that reads and writes it, the default a
// text line that does not convert gives, and the range a script value is
// clamped to. The property text written and read, SetValue, GetValue, the
// listed codes (GetPropsToList) and the copy a clone gets (CopyFrom) are all
// loops over the table, so a setting is added in one place:
//
//     const TVXPropertyTable& TVXObjStars::PropertyTable() const
//     {
//         static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
//             Prop<&TVXObjStars::FCount>(pcCount, u"Count").Default(50).Set<&TVXObjStars::SetCount>(),
//             Prop<&TVXObjStars::FColor>(pcColor, u"Color").Color(),
//             Prop<&TVXObjStars::FRegion, &TRectF::Left>(pcRegionLeft).Unlisted(),
//         });
//         return table;
//     }
//
// Rows, by default:
// - text out writes the field in the key's form (truth "1"/"0", integers in
//   decimal, floats with two decimals, colours "$00BBGGRR", float rectangles,
//   texts as they are); text in stores the converted value straight into the
//   field (no setter, no clamp), the default for text that does not convert;
// - SetValue stores the script value: a truth for bool fields (not 0), the
//   rounded number (halves to even) for integers (kept to the field's width,
//   within Clamp when given; 32-bit unsigned fields take the low 32 bits of
//   the rounded number, so colours keep their top byte), the number for floats,
//   the text for texts;
// - GetValue answers the field as a number (1/0 for truths) or as a text;
// - the code is listed in table order (see the listed codes below);
// - a clone copies the field.
// Hooks change one of these: Set<&K::SetX>() and Get<&K::X>() go through a
// member function (the value converted to its parameter as above);
// ReadBy<&K::SetX>() makes text in go through a setter too; OnSet, OnGet,
// OnRead and OnWriteLines take any function of the kind for settings that need
// code. ReadOnly() drops SetValue, Unlisted() keeps the code out of
// GetPropsToList, NoCopy() out of clones.
//
// A kind answers its own codes and keys first and the table of the class it
// derives from the rest; the base object's table (TVXObjBase::PropertyTable)
// ends every chain. Text lines are written base first, then each derived
// table's rows in order. Tables are built once (function-local statics) and
// never change afterwards, so any thread may read them.

#include "engine/vx_types.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace mirelo {

class TDataStringList;
class TVXObjBase;
struct TVXProperty;

// A script value given to a property (SetValue).
struct TVXSetArgs {
    double Number = 0;
    const QString& Text;
    TVXObjBase* Object = nullptr;
};

// Where a property read (GetValue) puts its value; number 0 and text empty on
// entry, the object as the caller passed it.
struct TVXGetArgs {
    double& Number;
    QString& Text;
    TVXObjBase*& Object;
};

// How a value is written into and read from the property text, where the
// field's type does not tell it alone.
enum class TVXTextForm : uint8_t {
    Plain,
    Color,   // "$00BBGGRR" of a 32-bit colour field
    Trimmed, // a text read with blanks and control characters cut at both ends
};

namespace props_detail {
template<typename P> struct TFieldOps;
template<auto Fn> struct THook;
template<auto Member> struct TMemberCall;
} // namespace props_detail

// One row of a property table. Built with Prop(...) and the modifiers below.
struct TVXProperty {
    using TWrite = void (*)(const TVXProperty&, const TVXObjBase&, QString& text);
    using TRead = void (*)(const TVXProperty&, TVXObjBase&, const QString& value);
    using TSet = void (*)(const TVXProperty&, TVXObjBase&, const TVXSetArgs&);
    using TGet = TValueKind (*)(const TVXProperty&, TVXObjBase&, TVXGetArgs&);
    using TCopy = void (*)(TVXObjBase& to, const TVXObjBase& from);

    uint16_t Code = 0;       // property code; 0: no code
    std::u16string_view Key; // key of the text line; empty: no line
    TVXTextForm Form = TVXTextForm::Plain;
    bool Listed = true;
    // WriteText appends whole lines (keys included) itself.
    bool WholeLines = false;
    double ReadDefault = 0;
    bool Clamped = false;
    int32_t ClampLow = 0;
    int32_t ClampHigh = 0;
    TWrite WriteText = nullptr; // appends the value (or whole lines)
    TRead ReadText = nullptr;
    TSet SetFn = nullptr;
    TGet GetFn = nullptr;
    TCopy CopyFn = nullptr;

    // ---- Modifiers (each returns the changed row) ----

    // Text that does not convert reads as this value.
    TVXProperty Default(double value) const;
    // Integer script values are kept within low..high (before the setter).
    TVXProperty Clamp(int32_t low, int32_t high) const;
    TVXProperty Color() const;
    TVXProperty Trimmed() const;
    TVXProperty Unlisted() const;
    TVXProperty ReadOnly() const;
    TVXProperty NoCopy() const;

    // SetValue through a member function void (K::*)(A) (virtual ones too).
    template<auto Setter> TVXProperty Set() const;
    // Text in through a member function void (K::*)(A) as well.
    template<auto Setter> TVXProperty ReadBy() const;
    // GetValue from a member function R (K::*)() const.
    template<auto Getter> TVXProperty Get() const;
    // Settings that need code: any function or capture-less lambda of the kind:
    //   OnSet:        void (K&, const TVXSetArgs&)
    //   OnGet:        TValueKind (K&, TVXGetArgs&)
    //   OnRead:       void (K&, const QString& value)
    //   OnWriteLines: void (const K&, QString& text), appending whole lines
    template<auto Fn> TVXProperty OnSet() const;
    template<auto Fn> TVXProperty OnGet() const;
    template<auto Fn> TVXProperty OnRead() const;
    template<auto Fn> TVXProperty OnWriteLines() const;
};

// A row for a field, named by its member path (Prop<&K::FRect, &TRectF::Left>).
template<auto... Path> TVXProperty Prop(uint16_t code, std::u16string_view key = {});
// A row without a field: give it hooks.
TVXProperty Prop(uint16_t code, std::u16string_view key = {});

class TVXPropertyTable {
public:
    // parent: the table of the class the kind derives from (none for the base
    // object's own table). listed: the codes GetPropsToList adds, in order,
    // when that order is not the table's (rows marked Unlisted are left out
    // either way).
    TVXPropertyTable(const TVXPropertyTable* parent, std::initializer_list<TVXProperty> rows,
                     std::initializer_list<uint16_t> listed = {});
    TVXPropertyTable(const TVXPropertyTable&) = delete;
    TVXPropertyTable& operator=(const TVXPropertyTable&) = delete;

    const TVXPropertyTable* Parent() const { return FParent; }
    const std::vector<TVXProperty>& Rows() const { return FRows; }
    // True when this table is other or derives from it.
    bool Includes(const TVXPropertyTable* other) const;

    // The row of a code or key, this table's first; none when no table knows it.
    const TVXProperty* Find(uint16_t code) const
    {
        return code < FByCode.size() ? FByCode[code] : nullptr;
    }
    const TVXProperty* Find(QStringView key) const;

    // The property text lines of the object, the root table's first.
    void WriteText(const TVXObjBase& obj, QString& text) const;
    // One line read; an unknown key is ignored.
    void ReadText(TVXObjBase& obj, const QString& key, const QString& value) const;
    void SetValue(TVXObjBase& obj, uint16_t code, double number, const QString& text, TVXObjBase* object) const;
    TValueKind GetValue(TVXObjBase& obj, uint16_t code, double& number, QString& text, TVXObjBase*& object) const;
    // The names of the listed codes, the code as datum, the root table's first.
    void ListCodes(TDataStringList& list) const;
    // The fields of the kinds' tables (every table but the root) from a source
    // of the same kind; nothing when the source's table does not include this one.
    void CopyKindFields(TVXObjBase& to, const TVXObjBase& from) const;

private:
    void CopyOwnAndParents(TVXObjBase& to, const TVXObjBase& from) const;

    const TVXPropertyTable* FParent = nullptr;
    std::vector<TVXProperty> FRows;
    std::vector<uint16_t> FListed;
    // Every code and key of the chain, this table's rows first.
    std::vector<const TVXProperty*> FByCode;
    std::unordered_map<std::u16string_view, const TVXProperty*> FByKey;
};

// ---- Implementation of the row templates ----

namespace props_detail {

template<typename M> struct TMember;
template<typename C, typename T> struct TMember<T C::*> {
    using Class = C;
    using Type = T;
};

// A member path: obj.*First.*Rest...
template<auto First, auto... Rest> struct TPath {
    using Class = typename TMember<decltype(First)>::Class;
    template<typename O> static auto& Ref(O& obj)
    {
        if constexpr (sizeof...(Rest) == 0)
            return obj.*First;
        else
            return TPath<Rest...>::Ref(obj.*First);
    }
    using Type = std::remove_cvref_t<decltype(Ref(std::declval<Class&>()))>;
};

// Value conversions shared by fields and setters (vx_properties.cpp).
int32_t ScriptInt(const TVXProperty& p, double number);
uint32_t ScriptUInt32(const TVXProperty& p, double number);
void WriteValue(QString& text, bool v);
void WriteValue(QString& text, double v);
void WriteValue(QString& text, int64_t v);
void WriteValue(QString& text, uint64_t v);
void WriteValue(QString& text, const QString& v);
void WriteValue(QString& text, const TRectF& v);
void WriteValue(QString& text, const TRect& v);
void WriteColor(QString& text, uint32_t v);
bool ReadBool(const QString& value);
float ReadSingle(const QString& value, double def);
double ReadDouble(const QString& value, double def);
int32_t ReadInt(const QString& value, double def);
uint32_t ReadColor(const QString& value);
QString ReadText(const QString& value, TVXTextForm form);
TRectF ReadRectF(const QString& value);
TRect ReadRect(const QString& value);

template<typename T> T FromScript(const TVXProperty& p, const TVXSetArgs& a)
{
    if constexpr (std::is_same_v<T, bool>)
        return a.Number != 0;
    else if constexpr (std::is_same_v<T, float>)
        return float(a.Number);
    else if constexpr (std::is_same_v<T, double>)
        return a.Number;
    else if constexpr (std::is_same_v<T, QString>)
        return a.Text;
    else if constexpr (std::is_pointer_v<T>)
        return a.Object;
    else if constexpr (std::is_same_v<T, uint32_t>)
        return ScriptUInt32(p, a.Number);
    else if constexpr (std::is_integral_v<T>)
        return static_cast<T>(ScriptInt(p, a.Number));
    else
        static_assert(sizeof(T) == 0, "a script value cannot be given to this type");
}

template<typename T> T FromText(const TVXProperty& p, const QString& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return ReadBool(value);
    else if constexpr (std::is_same_v<T, float>)
        return ReadSingle(value, p.ReadDefault);
    else if constexpr (std::is_same_v<T, double>)
        return ReadDouble(value, p.ReadDefault);
    else if constexpr (std::is_same_v<T, QString>)
        return ReadText(value, p.Form);
    else if constexpr (std::is_same_v<T, TRectF>)
        return ReadRectF(value);
    else if constexpr (std::is_same_v<T, TRect>)
        return ReadRect(value);
    else if constexpr (std::is_same_v<T, uint32_t>)
        return p.Form == TVXTextForm::Color ? ReadColor(value) : static_cast<uint32_t>(ReadInt(value, p.ReadDefault));
    else if constexpr (std::is_integral_v<T>)
        return static_cast<T>(ReadInt(value, p.ReadDefault));
    else
        static_assert(sizeof(T) == 0, "a property text cannot be read into this type");
}

template<typename T> void ToText(const TVXProperty& p, QString& text, const T& v)
{
    if constexpr (std::is_same_v<T, bool>)
        WriteValue(text, v);
    else if constexpr (std::is_floating_point_v<T>)
        WriteValue(text, double(v));
    else if constexpr (std::is_same_v<T, uint32_t>) {
        if (p.Form == TVXTextForm::Color)
            WriteColor(text, v);
        else
            WriteValue(text, uint64_t(v));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        WriteValue(text, int64_t(v));
    else if constexpr (std::is_integral_v<T>)
        WriteValue(text, uint64_t(v));
    else
        WriteValue(text, v);
}

template<typename T> TValueKind ToScript(TVXGetArgs& out, const T& v)
{
    if constexpr (std::is_same_v<T, QString>) {
        out.Text = v;
        return TValueKind::Text;
    } else if constexpr (std::is_arithmetic_v<T>) {
        out.Number = double(v);
        return TValueKind::Number;
    } else {
        static_assert(sizeof(T) == 0, "a script cannot read this type");
    }
}

template<typename P> struct TFieldOps {
    using K = typename P::Class;
    using T = typename P::Type;
    static void Write(const TVXProperty& p, const TVXObjBase& obj, QString& text)
    {
        ToText(p, text, P::Ref(static_cast<const K&>(obj)));
    }
    static void Read(const TVXProperty& p, TVXObjBase& obj, const QString& value)
    {
        P::Ref(static_cast<K&>(obj)) = FromText<T>(p, value);
    }
    static void Set(const TVXProperty& p, TVXObjBase& obj, const TVXSetArgs& a)
    {
        P::Ref(static_cast<K&>(obj)) = FromScript<T>(p, a);
    }
    static TValueKind Get(const TVXProperty&, TVXObjBase& obj, TVXGetArgs& out)
    {
        return ToScript(out, P::Ref(static_cast<K&>(obj)));
    }
    static void Copy(TVXObjBase& to, const TVXObjBase& from)
    {
        P::Ref(static_cast<K&>(to)) = P::Ref(static_cast<const K&>(from));
    }
};

// Member functions: void (K::*)(A) setters and R (K::*)() const getters.
template<typename F> struct TMemberFn;
template<typename K, typename A> struct TMemberFn<void (K::*)(A)> {
    using Class = K;
    using Arg = std::remove_cvref_t<A>;
};
template<typename K, typename R> struct TMemberFn<R (K::*)() const> {
    using Class = K;
    using Result = std::remove_cvref_t<R>;
};

template<auto Member> struct TMemberCall {
    using F = TMemberFn<decltype(Member)>;
    using K = typename F::Class;
    static void Set(const TVXProperty& p, TVXObjBase& obj, const TVXSetArgs& a)
    {
        (static_cast<K&>(obj).*Member)(FromScript<typename F::Arg>(p, a));
    }
    static void Read(const TVXProperty& p, TVXObjBase& obj, const QString& value)
    {
        (static_cast<K&>(obj).*Member)(FromText<typename F::Arg>(p, value));
    }
    static TValueKind Get(const TVXProperty&, TVXObjBase& obj, TVXGetArgs& out)
    {
        return ToScript(out, (static_cast<const K&>(obj).*Member)());
    }
};

// Free functions and capture-less lambdas whose first parameter is the kind.
template<typename F> struct TFnTraits : TFnTraits<decltype(&F::operator())> {};
template<typename R, typename K, typename... A> struct TFnTraits<R (*)(K&, A...)> {
    using Class = std::remove_const_t<K>;
};
template<typename C, typename R, typename K, typename... A> struct TFnTraits<R (C::*)(K&, A...) const> {
    using Class = std::remove_const_t<K>;
};

template<auto Fn> struct THook {
    using K = typename TFnTraits<decltype(Fn)>::Class;
    static void Set(const TVXProperty&, TVXObjBase& obj, const TVXSetArgs& a) { Fn(static_cast<K&>(obj), a); }
    static TValueKind Get(const TVXProperty&, TVXObjBase& obj, TVXGetArgs& out)
    {
        return Fn(static_cast<K&>(obj), out);
    }
    static void Read(const TVXProperty&, TVXObjBase& obj, const QString& value) { Fn(static_cast<K&>(obj), value); }
    static void WriteLines(const TVXProperty&, const TVXObjBase& obj, QString& text)
    {
        Fn(static_cast<const K&>(obj), text);
    }
};

} // namespace props_detail

template<auto... Path> TVXProperty Prop(uint16_t code, std::u16string_view key)
{
    using Ops = props_detail::TFieldOps<props_detail::TPath<Path...>>;
    static_assert(std::is_base_of_v<TVXObjBase, typename Ops::K>, "a property row names a field of a scene object");
    TVXProperty p = Prop(code, key);
    p.WriteText = &Ops::Write;
    p.ReadText = &Ops::Read;
    p.CopyFn = &Ops::Copy;
    if constexpr (std::is_arithmetic_v<typename Ops::T> || std::is_same_v<typename Ops::T, QString>) {
        p.SetFn = &Ops::Set;
        p.GetFn = &Ops::Get;
    }
    return p;
}

template<auto Setter> TVXProperty TVXProperty::Set() const
{
    TVXProperty p = *this;
    p.SetFn = &props_detail::TMemberCall<Setter>::Set;
    return p;
}

template<auto Setter> TVXProperty TVXProperty::ReadBy() const
{
    TVXProperty p = *this;
    p.ReadText = &props_detail::TMemberCall<Setter>::Read;
    return p;
}

template<auto Getter> TVXProperty TVXProperty::Get() const
{
    TVXProperty p = *this;
    p.GetFn = &props_detail::TMemberCall<Getter>::Get;
    return p;
}

template<auto Fn> TVXProperty TVXProperty::OnSet() const
{
    TVXProperty p = *this;
    p.SetFn = &props_detail::THook<Fn>::Set;
    return p;
}

template<auto Fn> TVXProperty TVXProperty::OnGet() const
{
    TVXProperty p = *this;
    p.GetFn = &props_detail::THook<Fn>::Get;
    return p;
}

template<auto Fn> TVXProperty TVXProperty::OnRead() const
{
    TVXProperty p = *this;
    p.ReadText = &props_detail::THook<Fn>::Read;
    return p;
}

template<auto Fn> TVXProperty TVXProperty::OnWriteLines() const
{
    TVXProperty p = *this;
    p.WriteText = &props_detail::THook<Fn>::WriteLines;
    p.WholeLines = true;
    return p;
}

} // namespace mirelo
