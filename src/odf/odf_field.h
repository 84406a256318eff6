#pragma once

// The field list of a table: TStructItem, one field bound to the table's
// record buffer with typed accessors, and TODFStructure, the ordered list that
// computes record size and positions and builds new fields by type.
//
// Accessors never reach outside the bound record buffer: bytes past its end
// read as zero and writes past it are dropped; an unbound item reads zero and
// ignores writes. Like the stored format, the typed accessors do not look at
// the field type: the caller picks the one that matches FieldType().

#include "odf/odf_format.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace mirelo {

class TStream;

// A field value. It never carries memory addresses:
// - int64_t: types 1 to 5 (unsigned byte, 16-bit unsigned and signed, 32-bit signed);
// - double: types 6 and 10;
// - bool: type 7;
// - QByteArray: type 0, the field's bytes before its first zero byte (at most the field length);
// - QString: type 11;
// - TODFDate: type 8;
// - TMemoField: type 9, the memo reference (its numeric value is 0).
using TODFValue = std::variant<int64_t, double, bool, QByteArray, QString, TODFDate, TMemoField>;

// The number of a value: integers, doubles and flags as numbers, everything else 0.
double ODFValueToNumber(const TODFValue& value);

// The checks every field descriptor read from a file passes: a known type,
// a nonzero length, a place inside a record of recordSize bytes after its
// delete flag, and room for the terminator of a UTF-16 text.
bool FieldFitsRecord(const TODFField& f, uint64_t recordSize);

class TStructItem {
public:
    // CreateFrom: a copy of AInfo with its field switched on (fiUsedField set).
    explicit TStructItem(const TFieldInfo& AInfo);
    // Read: an item from the 18 descriptor bytes at the stream's position,
    // bound to the record buffer ABuf of ABufSize bytes. Raises EReadError on a
    // short read. Null (and a log line) for a descriptor that fails
    // FieldFitsRecord against a record of ABufSize bytes (with no buffer, of
    // the largest record size).
    static std::unique_ptr<TStructItem> Read(TStream& TheFile, uint8_t* ABuf, size_t ABufSize);

    // Writes the 18-byte descriptor at the stream's position.
    void Write(TStream& TheFile) const;
    // Binds the item to a record buffer of ABufSize bytes (null unbinds).
    void SetBuffer(uint8_t* ABuf, size_t ABufSize);

    QString Fieldname() const;
    uint8_t FieldType() const { return FInfo.fiField.ofType; }
    const TFieldInfo& FieldInfo() const { return FInfo; }
    // Replaces the descriptor and flag; the item stays bound to its record buffer.
    void SetFieldInfo(const TFieldInfo& AInfo);
    uint16_t FieldSize() const { return FInfo.fiField.ofLength; }
    uint8_t FieldLength() const { return FInfo.fiField.ofLength; }
    void SetFieldLength(uint8_t ALength);
    // Moves the field inside the record and rebinds it to the same buffer.
    void SetPosition(uint32_t APosition);
    bool UsedField() const { return FInfo.fiUsedField; }
    void SetUsedField(bool AValue) { FInfo.fiUsedField = AValue; }
    // True when the item is bound and its field lies inside the record buffer.
    bool Bound() const;
    // True when Fieldname() equals AName without regard to ASCII letter case.
    bool NameIs(QStringView AName) const;

    // Typed accessors on the field's first bytes.
    uint8_t fc() const { return fb(); }
    void Setfc(uint8_t v) { Setfb(v); }
    uint8_t fb() const;
    void Setfb(uint8_t v);
    uint16_t fw() const;
    void Setfw(uint16_t v);
    int16_t fi() const;
    void Setfi(int16_t v);
    int32_t fl() const;
    void Setfl(int32_t v);
    double fr() const;
    void Setfr(double v);
    double fe() const;
    void Setfe(double v);
    bool flog() const;
    void Setflog(bool v);
    TODFDate fd() const;
    void Setfd(const TODFDate& v);
    TMemoField fm() const;
    void Setfm(const TMemoField& v);

    // The field's bytes in the record buffer (FieldSize() of them); null when unbound.
    const uint8_t* fs() const;
    // The bytes before the first zero byte, at most FieldSize().
    QByteArray fsBytes() const;
    // Copies text into the field byte by byte, stopping after a copied zero
    // byte or after FieldSize() bytes; a shorter text leaves the later bytes
    // of the field as they were. Null copies nothing.
    void Setfs(const char* text);
    // The same for length bytes (a zero byte follows them when they are fewer
    // than FieldSize() and hold none).
    void Setfs(const char* text, size_t length);
    void Setfs(const QByteArray& bytes) { Setfs(bytes.constData(), size_t(bytes.size())); }

    // The UTF-16 text up to its zero character, at most FieldSize() / 2 characters.
    QString fu() const;
    // Copies at most FieldSize() / 2 - 1 characters (ending at a zero
    // character) and always a terminating zero character.
    void Setfu(QStringView text);

    // The display text (decimals of types 6 and 10 after a "."; dates mm-dd-yyyy).
    QString GetDataStr() const;
    // The numeric value: types 1-7 and 10; 0 for types 0, 8, 9 and 11.
    double GetDataValue() const;
    // Types 0, 1 and 11 take the text (type 0 in Windows-1252, cut at its first
    // zero character and at 255 characters); other types ignore it.
    void SetDataString(const QString& Value);

    TODFValue Value() const;
    // Stores a value of a kind that suits the field: numbers and flags into
    // types 1-7 and 10 (integers rounded, halves to even, and cut to the
    // field's width), bytes or a text into type 0, a text into types 1 and 11,
    // a date into type 8, a memo reference into type 9. Other kinds are ignored.
    void SetValue(const TODFValue& v);

private:
    // Copies up to n bytes of the field from offset 0; bytes outside the buffer read as zero.
    void Get(void* out, size_t n) const;
    void Put(const void* in, size_t n);

    TFieldInfo FInfo;
    uint8_t* FBase = nullptr; // the bound record buffer and its size
    size_t FBaseSize = 0;
    size_t FAvail = 0; // bytes of the record buffer from fiBuffer to its end
};

class TODFStructure {
public:
    TODFStructure() = default;
    TODFStructure(const TODFStructure&) = delete;
    TODFStructure& operator=(const TODFStructure&) = delete;

    int32_t Count() const { return int32_t(List.size()); }
    // The item at a 0-based index; null outside 0..Count() - 1.
    TStructItem* Fields(int32_t index) const;
    // 18 × Count(), the bytes of the descriptors.
    int32_t Size() const { return odfFieldSize * Count(); }
    // 1 + the sum of the field lengths.
    int32_t RecordSize() const;
    bool HasMemo() const;

    // Appends a new field built by type: type 0 takes ALen bytes (1 to 255),
    // type 11 takes 2 × ALen bytes (ALen 1 to 127), the other types their fixed
    // length; ADec is kept for types 6 and 10 only. The name is cut at its first
    // zero character and at 10 characters. Answers false, and adds nothing, for
    // an unknown type or a length outside those ranges. The position is set by
    // UpdatePosition.
    bool Add(uint8_t AType, const QString& AName, uint16_t ALen, uint16_t ADec);
    // Appends an existing item; the list takes ownership.
    void AddItem(std::unique_ptr<TStructItem> p);
    TStructItem* GetStructOfName(QStringView AName) const;
    int32_t IndexOf(const TStructItem* p) const;
    // Writes every descriptor in order.
    void Write(TStream& TheFile) const;
    void SetBuffer(uint8_t* ABuf, size_t ABufSize);
    // The first field at 1 (after the delete flag), each next one after the previous.
    void UpdatePosition();

private:
    std::vector<std::unique_ptr<TStructItem>> List;
};

} // namespace mirelo
