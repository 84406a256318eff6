/*
 * Implements the value conversions the row templates in vx_properties.h call, the row modifiers
 * and the table operations. A table starts from copies of its parent's code and key indexes and
 * then writes its own rows over them, so Find answers any code or key of the chain with a single
 * lookup. Text writing, code listing and copying recurse to the parent first instead, so base rows
 * come out before derived ones. SetValue, GetValue and ReadText each look up one row and call its
 * function pointer, doing nothing when the row has none.
 */
#include "engine/vx_properties.h"

#include "engine/property_codes.h"
#include "engine/vx_obj_base.h"
#include "platform/arith.h"

#include <algorithm>

namespace mirelo {

namespace props_detail {

int32_t ScriptInt(const TVXProperty& p, double number)
{
    // Clamping comes after rounding: with Clamp(0, 100), 100.4 rounds to 100 and stays, while 250
    // becomes 100.
    const int32_t v = Round(number);
    return p.Clamped ? EnsureRange(v, p.ClampLow, p.ClampHigh) : v;
}

uint32_t ScriptUInt32(const TVXProperty& p, double number)
{
    // A clamped field goes through the signed 32-bit path. An unclamped one rounds to 64 bits and
    // keeps the low 32, so -1 becomes 0xFFFFFFFF and 2^32 + 5 becomes 5.
    if (p.Clamped)
        return uint32_t(ScriptInt(p, number));
    return uint32_t(uint64_t(Round64(number)));
}

void WriteValue(QString& text, bool v) { text += BoolToPropStr(v); }
void WriteValue(QString& text, double v) { text += FloatToPropStr(v); }
void WriteValue(QString& text, int64_t v) { text += QString::number(v); }
void WriteValue(QString& text, uint64_t v) { text += QString::number(v); }
void WriteValue(QString& text, const QString& v) { text += v; }
void WriteValue(QString& text, const TRectF& v) { text += RectFToPropStr(v); }
void WriteValue(QString& text, const TRect& v) { text += RectToPropStr(v); }
void WriteColor(QString& text, uint32_t v) { text += ColorToPropStr(v); }

bool ReadBool(const QString& value) { return PropStrToBool(value); }
float ReadSingle(const QString& value, double def) { return PropStrToSingleDef(value, float(def)); }
double ReadDouble(const QString& value, double def) { return PropStrToFloatDef(value, def); }
int32_t ReadInt(const QString& value, double def) { return PropStrToInt(value, int32_t(def)); }
uint32_t ReadColor(const QString& value) { return PropStrToColor(value); }
TRectF ReadRectF(const QString& value) { return PropStrToRectF(value); }
TRect ReadRect(const QString& value) { return PropStrToRect(value); }

QString ReadText(const QString& value, TVXTextForm form)
{
    if (form != TVXTextForm::Trimmed)
        return value;
    // Blanks and control characters cut from both ends.
    qsizetype begin = 0;
    qsizetype end = value.size();
    // Code units up to 32 count as blanks, so "  ab\t" reads as "ab", while an all-blank value
    // reads as empty.
    while (begin < end && value[begin].unicode() <= 32)
        ++begin;
    while (end > begin && value[end - 1].unicode() <= 32)
        --end;
    return value.mid(begin, end - begin);
}

} // namespace props_detail

// ---- Rows ----

TVXProperty Prop(uint16_t code, std::u16string_view key)
{
    TVXProperty p;
    p.Code = code;
    p.Key = key;
    return p;
}

TVXProperty TVXProperty::Default(double value) const
{
    // Each modifier works on a copy, so calls chain inside a table initializer.
    TVXProperty p = *this;
    p.ReadDefault = value;
    return p;
}

TVXProperty TVXProperty::Clamp(int32_t low, int32_t high) const
{
    TVXProperty p = *this;
    p.Clamped = true;
    p.ClampLow = low;
    p.ClampHigh = high;
    return p;
}

TVXProperty TVXProperty::Color() const
{
    TVXProperty p = *this;
    p.Form = TVXTextForm::Color;
    return p;
}

TVXProperty TVXProperty::Trimmed() const
{
    TVXProperty p = *this;
    p.Form = TVXTextForm::Trimmed;
    return p;
}

TVXProperty TVXProperty::Unlisted() const
{
    TVXProperty p = *this;
    p.Listed = false;
    return p;
}

TVXProperty TVXProperty::ReadOnly() const
{
    TVXProperty p = *this;
    // Only SetValue is dropped; text reading and clone copying of the row stay.
    p.SetFn = nullptr;
    return p;
}

TVXProperty TVXProperty::NoCopy() const
{
    TVXProperty p = *this;
    p.CopyFn = nullptr;
    return p;
}

// ---- Tables ----

TVXPropertyTable::TVXPropertyTable(const TVXPropertyTable* parent, std::initializer_list<TVXProperty> rows,
                                   std::initializer_list<uint16_t> listed)
    : FParent(parent)
    , FRows(rows)
{
    // The parent's entries come first so that this table's rows overwrite any code or key they
    // share with it. The stored pointers point into FRows, which is not resized after this
    // constructor.
    if (FParent) {
        FByCode = FParent->FByCode;
        FByKey = FParent->FByKey;
    }
    for (const TVXProperty& row : FRows) {
        if (row.Code > 0) {
            // FByCode is indexed directly by code, so its size is the highest code plus one and
            // the gaps hold null.
            if (FByCode.size() <= row.Code)
                FByCode.resize(size_t(row.Code) + 1, nullptr);
            FByCode[row.Code] = &row;
        }
        if (!row.Key.empty())
            FByKey[row.Key] = &row;
    }
    if (listed.size() > 0) {
        FListed.assign(listed.begin(), listed.end());
    } else {
        // Without an explicit order, codes follow table order and a code repeated in the rows is
        // listed once.
        for (const TVXProperty& row : FRows) {
            if (row.Code > 0 && row.Listed
                && std::find(FListed.begin(), FListed.end(), row.Code) == FListed.end())
                FListed.push_back(row.Code);
        }
    }
    // An explicit order still leaves out what a row says is not listed; a
    // code without a row is listed all the same (its name is offered, and
    // reads and writes of it go wherever the chain sends them).
    std::erase_if(FListed, [this](uint16_t code) {
        // Find searches the whole chain, so a code that a parent row marks Unlisted is also
        // removed from an explicit list.
        const TVXProperty* row = Find(code);
        return row && !row->Listed;
    });
}

bool TVXPropertyTable::Includes(const TVXPropertyTable* other) const
{
    // Walks from this table up through its parents.
    for (const TVXPropertyTable* t = this; t; t = t->FParent) {
        if (t == other)
            return true;
    }
    return false;
}

const TVXProperty* TVXPropertyTable::Find(QStringView key) const
{
    const auto it = FByKey.find(std::u16string_view(key.utf16(), size_t(key.size())));
    return it == FByKey.end() ? nullptr : it->second;
}

void TVXPropertyTable::WriteText(const TVXObjBase& obj, QString& text) const
{
    if (FParent)
        FParent->WriteText(obj, text);
    for (const TVXProperty& row : FRows) {
        if (row.Key.empty() || !row.WriteText)
            continue;
        // WholeLines rows write their own keys. Every other row becomes "Key:value" closed by a
        // single CR, character 13.
        if (row.WholeLines) {
            row.WriteText(row, obj, text);
            continue;
        }
        text += QStringView(row.Key.data(), qsizetype(row.Key.size()));
        text += u':';
        row.WriteText(row, obj, text);
        text += QChar(13);
    }
}

void TVXPropertyTable::ReadText(TVXObjBase& obj, const QString& key, const QString& value) const
{
    if (const TVXProperty* row = Find(QStringView(key)); row && row->ReadText)
        row->ReadText(*row, obj, value);
}

void TVXPropertyTable::SetValue(TVXObjBase& obj, uint16_t code, double number, const QString& text,
                                TVXObjBase* object) const
{
    if (const TVXProperty* row = Find(code); row && row->SetFn)
        row->SetFn(*row, obj, TVXSetArgs {number, text, object});
}

TValueKind TVXPropertyTable::GetValue(TVXObjBase& obj, uint16_t code, double& number, QString& text,
                                      TVXObjBase*& object) const
{
    // Both outputs are reset before the lookup, so an unknown code or a row without a getter
    // answers Number with 0; object is left as passed.
    number = 0;
    text.clear();
    const TVXProperty* row = Find(code);
    if (!row || !row->GetFn)
        return TValueKind::Number;
    TVXGetArgs out {number, text, object};
    return row->GetFn(*row, obj, out);
}

void TVXPropertyTable::ListCodes(TDataStringList& list) const
{
    if (FParent)
        FParent->ListCodes(list);
    for (uint16_t code : FListed)
        AddPropertyName(list, code);
}

void TVXPropertyTable::CopyKindFields(TVXObjBase& to, const TVXObjBase& from) const
{
    // The source must use this table or one derived from it, so the row copy functions can cast it
    // to this table's kinds.
    if (!from.PropertyTable().Includes(this))
        return;
    CopyOwnAndParents(to, from);
}

void TVXPropertyTable::CopyOwnAndParents(TVXObjBase& to, const TVXObjBase& from) const
{
    // The root table is the base object's: its clone rule is its own.
    if (!FParent)
        return;
    // The recursion stops at the root table, so the root's rows are never copied here.
    FParent->CopyOwnAndParents(to, from);
    for (const TVXProperty& row : FRows) {
        if (row.CopyFn)
            row.CopyFn(to, from);
    }
}

} // namespace mirelo
