// TODFFile: fields by name and their texts.

#include "odf/odf_file.h"

#include "base/general_types.h"
#include "odf/odf_procs.h"

namespace mirelo {

// Hands the lookup to the structure and gives null when the table has no structure.
TStructItem* TODFFile::GetStructOfName(QStringView AName) const
{
    return odfStructure ? odfStructure->GetStructOfName(AName) : nullptr;
}

// Gives null when there is no structure; otherwise the structure decides what an out-of-range
// index gives.
TStructItem* TODFFile::Fields(int32_t index) const { return odfStructure ? odfStructure->Fields(index) : nullptr; }

// An empty name means that Fields found no item for this index.
QString TODFFile::FieldNames(int32_t index) const
{
    const TStructItem* item = Fields(index);
    return item ? item->Fieldname() : QString();
}

// The by-name accessors: the field when the table is open, else nothing.
#define ODF_FIELD_GETTER(Type, Name, Neutral)                                  \
    Type TODFFile::Name(QStringView AName) const                              \
    {                                                                          \
        const TStructItem* item = odfState == 0 ? GetStructOfName(AName) : nullptr; \
        return item ? item->Name() : Neutral;                                  \
    }
// The setter writes only when the table is open (odfState 0) and the name is a field; otherwise
// the call does nothing and reports nothing.
#define ODF_FIELD_SETTER(Type, Name, Setter)                                   \
    void TODFFile::Setter(QStringView AName, Type v)                          \
    {                                                                          \
        if (TStructItem* item = odfState == 0 ? GetStructOfName(AName) : nullptr) \
            item->Setter(v);                                                   \
    }

// Each getter/setter pair reads or writes one field by name. A getter gives the neutral value when
// the table is not open or the name is unknown, so fl on a missing field gives 0, the same as a
// stored 0.
ODF_FIELD_GETTER(const uint8_t*, fs, nullptr)
ODF_FIELD_SETTER(const char*, fs, Setfs)
ODF_FIELD_GETTER(QString, fu, QString())
ODF_FIELD_SETTER(QStringView, fu, Setfu)
ODF_FIELD_GETTER(uint8_t, fc, 0)
ODF_FIELD_SETTER(uint8_t, fc, Setfc)
ODF_FIELD_GETTER(uint8_t, fb, 0)
ODF_FIELD_SETTER(uint8_t, fb, Setfb)
ODF_FIELD_GETTER(uint16_t, fw, 0)
ODF_FIELD_SETTER(uint16_t, fw, Setfw)
ODF_FIELD_GETTER(int16_t, fi, 0)
ODF_FIELD_SETTER(int16_t, fi, Setfi)
ODF_FIELD_GETTER(int32_t, fl, 0)
ODF_FIELD_SETTER(int32_t, fl, Setfl)
ODF_FIELD_GETTER(double, fr, 0.0)
ODF_FIELD_SETTER(double, fr, Setfr)
ODF_FIELD_GETTER(double, fe, 0.0)
ODF_FIELD_SETTER(double, fe, Setfe)
ODF_FIELD_GETTER(bool, flog, false)
ODF_FIELD_SETTER(bool, flog, Setflog)
ODF_FIELD_GETTER(TODFDate, fd, TODFDate {})
ODF_FIELD_SETTER(const TODFDate&, fd, Setfd)
ODF_FIELD_GETTER(TMemoField, fm, TMemoField {})
ODF_FIELD_SETTER(const TMemoField&, fm, Setfm)
ODF_FIELD_GETTER(TODFValue, Value, TODFValue(int64_t(0)))
ODF_FIELD_SETTER(const TODFValue&, Value, SetValue)

#undef ODF_FIELD_GETTER
#undef ODF_FIELD_SETTER

bool TODFFile::FieldEnabled(QStringView AName) const
{
    // False when the table is not open, when the name is unknown, or when the field is switched
    // off.
    const TStructItem* item = odfState == 0 ? GetStructOfName(AName) : nullptr;
    return item && item->UsedField();
}

// Changes the used flag only on an open table and only for a known name.
void TODFFile::SetFieldEnabled(QStringView AName, bool AValue)
{
    if (TStructItem* item = odfState == 0 ? GetStructOfName(AName) : nullptr)
        item->SetUsedField(AValue);
}

// Finds the field by name without checking odfState, and then builds a text according to the
// field's type.
QString TODFFile::GetStringValue(QStringView FieldName) const
{
    const TStructItem* item = GetStructOfName(FieldName);
    if (!item)
        return {};
    switch (item->FieldType()) {
    case odfString: {
        const QByteArray bytes = item->fsBytes();
        // The stored bytes go to the conversion with their length, so the conversion does not
        // depend on a terminating zero.
        return AnsiPCharToStrTypographic(bytes.constData(), size_t(bytes.size()));
    }
    case odfChar:
        // The byte becomes one UTF-16 code unit of the same value, so byte 0xE9 gives U+00E9.
        return QString(QChar(char16_t(item->fc())));
    case odfByte:
    case odfWord:
    case odfSmallInt:
    case odfLongInt:
        // The double from GetDataValue is cast to int64_t, which drops any fraction.
        return QString::number(int64_t(item->GetDataValue()));
    case odfReal:
    case odfDouble:
        return ODFFloatToStr(item->GetDataValue());
    case odfLogical:
        return item->flog() ? QStringLiteral("True") : QStringLiteral("False");
    case odfMemo:
        // A memo field gives this fixed text, not the memo's contents.
        return QStringLiteral("Memo Data");
    case odfWideString:
        return item->fu();
    default: // dates have no text here
        return {};
    }
}

// Only 8-bit and wide string fields take the text; every other type, odfChar included, is left
// unchanged.
void TODFFile::SetStringValue(QStringView AName, const QString& Value)
{
    TStructItem* item = odfState == 0 ? GetStructOfName(AName) : nullptr;
    if (!item)
        return;
    if (item->FieldType() == odfString)
        item->SetDataString(Value);
    else if (item->FieldType() == odfWideString)
        item->Setfu(Value);
}

} // namespace mirelo
