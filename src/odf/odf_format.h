#pragma once

// The bytes of the table files: the two header layouts of a table file, the
// 18-byte field descriptor, the field types and the 6-byte real, the 10-byte
// memo reference inside a record, the memo kinds, and the archive header.
//
// Every record here is read and written field by field, little-endian, with
// no padding; the in-memory structs are never copied over file bytes.

#include "odf/odf_types.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace mirelo {

// Field types (TODFField::ofType).
enum : uint8_t {
    odfString = 0,    // 8-bit text, 1..255 bytes
    odfChar = 1,      // one 8-bit character
    odfByte = 2,      // unsigned 8-bit
    odfWord = 3,      // unsigned 16-bit
    odfSmallInt = 4,  // signed 16-bit
    odfLongInt = 5,   // signed 32-bit
    odfReal = 6,      // 6-byte real
    odfLogical = 7,   // 0 false, any other value true
    odfDate = 8,      // TODFDate
    odfMemo = 9,      // TMemoField
    odfDouble = 10,   // IEEE 754 double
    odfWideString = 11, // UTF-16 text, always zero-terminated
};
inline constexpr uint8_t odfLastFieldType = odfWideString;

// The record and header layout constants.
inline constexpr uint32_t odfVersion3 = 0x00030000;
inline constexpr uint32_t odfNewDatabaseVersion = 0x00010000;
inline constexpr int32_t odfFieldSize = 18;
inline constexpr int32_t odfMaxRecordSize = 0xFFFF;
inline constexpr int32_t odfMaxOffset = 0xFFFF;

// The 6-byte real: byte 0 the exponent biased by 129 (0 means the value 0),
// bytes 1-5 a 39-bit fraction (least significant byte first) and the sign in
// the top bit of byte 5.
double Real48ToDouble(const uint8_t* p);
// The nearest 6-byte real (halves to even). NaN, zero and values too small
// for it give 0; values too large for it, infinities included, give the
// largest 6-byte real of the same sign.
void DoubleToReal48(double value, uint8_t* p);

// TODFHeader, 126 bytes: the version-3 table header, and the working header
// of every open table.
struct TODFHeader {
    static constexpr int32_t StoredSize = 126;
    static constexpr int32_t DescriptionSize = 101;

    uint32_t hdVersion = odfVersion3;
    uint32_t hdDatabaseVersion = odfNewDatabaseVersion;
    uint16_t hdStructSize = StoredSize;
    uint32_t hdfDeleteds = 0;
    uint16_t hdfStyle = 0; // 0 plain table, 1 archive
    uint32_t hdfRecNum = 0;
    uint16_t hdfOffset = 0;
    uint16_t hdfRecSize = 0;
    uint8_t hdfHasMemo = 0;
    std::array<char, DescriptionSize> hdfDescription {};

    static TODFHeader ReadFrom(const uint8_t* p);
    void WriteTo(uint8_t* p) const;
};

// TODFHeaderV2, 28 bytes, the header of version-2 tables. Its two variants are
// told apart by the signature text: "Vostrela DBF" (bytes 0-12) or the oldest
// "QZ Database File" (bytes 0-16, covering hdfDeleteds). The fields hold the
// raw bytes, so that writing them back reproduces the file's header.
struct TODFHeaderV2 {
    static constexpr int32_t StoredSize = 28;
    static constexpr int32_t CodeSize = 13;

    std::array<char, CodeSize> hdfCode {};
    uint32_t hdfDeleteds = 0;
    uint16_t hdfReserved = 0;
    uint32_t hdfRecNum = 0;
    uint16_t hdfOffset = 0;
    uint16_t hdfRecSize = 0;
    uint8_t hdfHasMemo = 0;

    static TODFHeaderV2 ReadFrom(const uint8_t* p);
    void WriteTo(uint8_t* p) const;
};

inline constexpr char odfSignatureV2[] = "Vostrela DBF";
inline constexpr char odfSignatureQZ[] = "QZ Database File";

// Which header layout a file has.
enum class TODFHeaderKind {
    Refused,   // neither layout, or a version-3 header whose size is not 126
    Version3,
    Version2,  // "Vostrela DBF"
    VersionQZ, // "QZ Database File"
};

// The result of reading a table header from the first bytes of a file.
struct TODFHeaderInfo {
    TODFHeaderKind Kind = TODFHeaderKind::Refused;
    TODFHeader Header;     // the working header (a version-2 header converted)
    TODFHeaderV2 OldHeader; // the 28 bytes of a version-2 file
};

// Tells the version and reads the header from the first size bytes of a file.
// A version-2 header is converted into the working header (hdStructSize 28,
// no description); the "QZ Database File" variant reads 0 deleted records and
// a 0 style.
TODFHeaderInfo ReadTableHeader(const uint8_t* data, size_t size);

// TODFField, 18 bytes: a field descriptor.
struct TODFField {
    static constexpr int32_t StoredSize = odfFieldSize;
    static constexpr int32_t NameSize = 11;

    std::array<char, NameSize> ofName {}; // at most 10 characters and a zero byte
    uint8_t ofType = 0;
    uint32_t ofPosition = 0; // offset in the record; byte 0 is the delete flag
    uint8_t ofLength = 0;
    uint8_t ofDecimal = 0;

    static TODFField ReadFrom(const uint8_t* p);
    void WriteTo(uint8_t* p) const;
};

// A descriptor in memory: the descriptor, the address of the field's bytes in
// the bound record buffer (null when unbound), and whether structure copies
// and archives keep the field.
struct TFieldInfo {
    TODFField fiField;
    uint8_t* fiBuffer = nullptr;
    bool fiUsedField = true;
};

// TMemoField, 10 bytes: the memo reference inside a record.
struct TMemoField {
    static constexpr int32_t StoredSize = 10;

    uint8_t mfStyle = 0;     // memo kind, 0 when no memo is stored
    uint8_t mfReserved = 0;
    uint32_t mfPosition = 0; // first block in the memo file, or the data in an archive
    uint32_t mfSize = 0;     // the chain's used bytes, block headers included; in an archive the packed length

    // A memo is present when its position and size are both nonzero.
    bool HasMemo() const { return mfPosition != 0 && mfSize != 0; }

    static TMemoField ReadFrom(const uint8_t* p);
    void WriteTo(uint8_t* p) const;
    friend bool operator==(const TMemoField&, const TMemoField&) = default;
};

// The display text of a memo kind: "(None)", "(Text)", ... "(Unknown)".
QString MemoKindText(uint8_t kind);

// TODAHeader, 43 bytes: the archive header after the stored descriptors.
struct TODAHeader {
    static constexpr int32_t StoredSize = 43;
    static constexpr int32_t IndexFieldnameSize = 16;
    static constexpr uint32_t CurrentVersion = 2;

    uint8_t hdaIndexed = 0;
    std::array<char, IndexFieldnameSize> hdaIndexFieldname {};
    uint8_t hdaIndexCaseSensitive = 0;
    uint8_t hdaIndexAdvanced = 0;
    uint32_t hdaAddressTableOfset = 0;
    uint32_t hdaDataOfset = 0;
    uint32_t hdaVersion = CurrentVersion;
    uint32_t hdaReserved1 = 0;
    uint32_t hdaReserved2 = 0;
    uint32_t hdaReserved3 = 0;

    static TODAHeader ReadFrom(const uint8_t* p);
    void WriteTo(uint8_t* p) const;
};

// The record bytes each field type occupies (0 for type 0, whose length the
// table's creator chooses, for type 11, which takes 2 per character, and for
// unknown types).
int32_t FixedFieldLength(uint8_t type);

} // namespace mirelo
