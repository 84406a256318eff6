#pragma once

// The records and events of index building: the key records a table writes
// into its temporary key file (one per indexed record), the key kinds, the
// index options, and the hooks through which a caller may rewrite each key
// before it is written. Shared by the table (odf_file.h) and the index files
// (odf_index.h).

#include "odf/odf_types.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace mirelo {

class TObject;

// Key kinds (the RecType of a build), chosen from the field type and the options.
enum : uint8_t {
    idxKindString = 0,         // types 0, 1 (and 9): 8-bit text, case as asked
    idxKindNumber = 1,         // types 2-7 and 10: 6-byte real value
    idxKindDate = 2,           // type 8: record date
    idxKindAdvancedString = 3, // 8-bit text with idxo_Advanced: always ignoring case
    idxKindWide = 4,           // type 11: UTF-16 text, always ignoring case
    idxKindVietWide = 5,       // type 11 with idxo_Advanced: Vietnamese collation
};
inline constexpr uint8_t idxLastKind = idxKindVietWide;

// TIdxRec: an 8-bit key, 260 bytes in the key file.
struct TIdxRec {
    static constexpr int32_t StoredSize = 260;
    static constexpr int32_t ContentsSize = 256;
    uint32_t Position = 0;            // the record number
    char Contents[ContentsSize] = {}; // NUL-terminated 8-bit key
};

// TIdxWideRec: a UTF-16 key, 516 bytes in the key file.
struct TIdxWideRec {
    static constexpr int32_t StoredSize = 516;
    static constexpr int32_t ContentsSize = 256;
    uint32_t Position = 0;
    char16_t Contents[ContentsSize] = {}; // NUL-terminated
};

// TIdxRecNum: a number key, 10 bytes in the key file.
struct TIdxRecNum {
    static constexpr int32_t StoredSize = 10;
    uint32_t Position = 0;
    uint8_t Value[6] = {}; // the 6-byte real (Real48ToDouble / DoubleToReal48)
};

// A date key, 8 bytes in the key file.
struct TIdxRecDate {
    static constexpr int32_t StoredSize = 8;
    uint32_t Position = 0;
    TODFDate Date;
};

// The key-file record size of a kind; 0 for an unknown kind.
constexpr int32_t IndexKeyRecordSize(uint8_t kind)
{
    switch (kind) {
    case idxKindString:
    case idxKindAdvancedString:
        return TIdxRec::StoredSize;
    case idxKindNumber:
        return TIdxRecNum::StoredSize;
    case idxKindDate:
        return TIdxRecDate::StoredSize;
    case idxKindWide:
    case idxKindVietWide:
        return TIdxWideRec::StoredSize;
    default:
        return 0;
    }
}

// TIndexOptions: a set of TIndexOption.
enum TIndexOption : uint8_t {
    idxo_CaseSensitive = 0x01,
    idxo_Advanced = 0x02,
};
using TIndexOptions = uint8_t;

// Build events, called once per key record before it is written, with the
// table as Sender and the indexed field's name; a handler may rewrite the key
// and the record number.
using TStringIndexEvent = std::function<void(TObject* Sender, const QString& FieldName, TIdxRec& Rec)>;
using TWideStringIndexEvent = std::function<void(TObject* Sender, const QString& FieldName, TIdxWideRec& Rec)>;
using TNumberIndexEvent = std::function<void(TObject* Sender, const QString& FieldName, TIdxRecNum& Rec)>;

// Outside comparisons of the 8-bit text seeks: the handler stores a negative
// number, 0 or a positive number in FResult (0 on entry).
using TStrCompEvent = std::function<void(TObject* Sender, const QString& st1, const QString& st2, int32_t& FResult)>;
using TStrNearCompEvent
    = std::function<void(TObject* Sender, const QString& st1, const QString& st2, int32_t Len, int32_t& FResult)>;

} // namespace mirelo
