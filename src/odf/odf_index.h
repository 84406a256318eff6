#pragma once

// Index files: the record numbers of one table in the order of one field's
// keys. The keys stay in the table; the file holds a header and one unsigned
// 32-bit record number (1-based) per position.
//
// Current form (version 3), little-endian, packed:
//   0  u32      idxVersion        0x00030000
//   4  char[11] idxFieldName      the indexed field, NUL-terminated, at most 10 characters
//  15  u32      idxCount          entries
//  19  u8       idxCaseSensitive  the case option the index was built with
//  20  u8       idxAdvanced       1 for the advanced kinds (3 and 5)
//  21  u8, u8   reserved          0
//  23  u32[idxCount]              record numbers in key order
// Old form: idxFieldName (11 bytes) and idxCount (4 bytes), entries from
// offset 15; held in memory as version 0x00020000, case-sensitive, not advanced.
// The first four bytes tell them apart: exactly 0x00030000 is the current form.
//
// File names are full paths; callers with names from content resolve them first.

#include "odf/odf_file.h"
#include "odf/odf_index_types.h"
#include "platform/component.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace mirelo {

class TCachedFileStream;
class TStream;

inline constexpr uint32_t idxVersion3 = 0x00030000;
inline constexpr uint32_t idxVersionOld = 0x00020000;

// TIndexInfo: the index header.
struct TIndexInfo {
    static constexpr int32_t StoredSize = 23;
    static constexpr int32_t OldStoredSize = 15;
    static constexpr int32_t FieldNameSize = 11;

    uint32_t idxVersion = idxVersion3;
    std::array<char, FieldNameSize> idxFieldName {};
    uint32_t idxCount = 0;
    uint8_t idxCaseSensitive = 0;
    uint8_t idxAdvanced = 0;
    uint8_t idxReserved1 = 0;
    uint8_t idxReserved2 = 0;

    // The 23 bytes of the current form.
    static TIndexInfo ReadFrom(const uint8_t* p);
    void WriteTo(uint8_t* p) const;
    // The 15 bytes of the old form (name and count).
    static TIndexInfo ReadOldFrom(const uint8_t* p);
    void WriteOldTo(uint8_t* p) const;
};

class TODFIndex : public TObject, public IODFIndexOrder {
public:
    // Create: sorts the MaxRec key records of kind RecType in the key file
    // ATemp (see odf_index_types.h) and writes the index file AName (an
    // existing file is replaced), which stays open for writing. Raises
    // EFOpenError, EFCreateError, EReadError or EWriteError when a file cannot
    // be opened, made, read or written, and EConvertError for an unknown kind.
    static std::unique_ptr<TODFIndex> Create(const QString& AField, const QString& AName, const QString& ATemp,
        uint32_t MaxRec, uint8_t RecType, bool CaseSensitive);
    // Open: an existing index file in place, read only. A file that cannot be
    // opened, or is shorter than its header, gives an index with no entries.
    static std::unique_ptr<TODFIndex> Open(const QString& AName);
    // Load: the whole file read into memory; later changes stay in memory.
    // Raises EFOpenError or EReadError when the file cannot be read (or is
    // larger than MaxLoadSize).
    static std::unique_ptr<TODFIndex> Load(const QString& AName);
    // OpenSub: as Open, for an index starting at byte AtPosition of the file.
    static std::unique_ptr<TODFIndex> OpenSub(const QString& AName, int64_t AtPosition);
    ~TODFIndex() override;

    // The largest file Load reads (1 GiB: 268 million entries).
    static constexpr int64_t MaxLoadSize = int64_t(1) << 30;

    const TIndexInfo& Info() const { return FInfo; }
    // Offset of the first entry in the stream (23 or 15, plus the start offset).
    int64_t Offset() const { return FOffset; }
    // The 0-based cursor of Skip.
    uint32_t Cursor() const { return idxIndex; }
    // True for an index opened in place (Open, OpenSub): it takes no changes.
    bool MemoryIndex() const { return FMemoryIndex; }
    // The open index data (null for an index whose file could not be opened).
    TStream* Handle() const { return idxHandle.get(); }
    // A number that changes whenever the entries may have changed (through
    // this index, or another stream of this process on its file).
    uint64_t Changes() const override;
    // A number no other index of this process has (nor had).
    uint64_t Serial() const override { return FSerial; }

    // idxFieldName as text (at most 10 characters).
    QString FieldName() const override;
    // The entries; an idxCount beyond the entries the file holds counts only those.
    uint32_t Count() override { return FInfo.idxCount; }
    bool CaseSensitive() const override { return FInfo.idxCaseSensitive != 0; }
    bool Advanced() const override { return FInfo.idxAdvanced != 0; }

    // The record number at position Pos (1-based); 0 for position 0, a
    // position beyond Count, or an entry that cannot be read.
    uint32_t RecordAt(uint32_t Pos) override;
    // RecordAt for Count positions from First on, read in blocks.
    void RecordsAt(uint32_t First, uint32_t Count, uint32_t* Out) override;
    // Adds Num to the cursor, keeps it below Count and answers the record
    // number at the cursor (cursor 0 is position 1); 0 for an empty index.
    virtual uint32_t Skip(uint32_t Num);
    // Unless MemoryIndex: a new entry ARecNo at APosition (1..Count + 1), the
    // later ones moving up; the count and header follow. Other positions change nothing.
    void InsertAt(uint32_t APosition, uint32_t ARecNo) override;
    // Unless MemoryIndex: removes the entry at APosition (1..Count).
    void RemoveAt(uint32_t APosition) override;

    // Key comparisons (negative, 0 or positive). The 8-bit keys are
    // NUL-terminated; each byte is the character of the same code.
    // StrCompEx: by character code.
    static int32_t StrCompEx(const uint8_t* Str1, const uint8_t* Str2);
    // StrICompEx and ExStrComp: by code after folding "a".."z" to upper case.
    static int32_t StrICompEx(const uint8_t* Str1, const uint8_t* Str2);
    static int32_t ExStrComp(const uint8_t* st1, const uint8_t* st2);
    // The Vietnamese collation keys of both texts, by code unit, or with
    // "a".."z" folded and the code units deciding ties.
    static int32_t idxVietStrComp(const char16_t* wst1, const char16_t* wst2);
    static int32_t idxVietStrIComp(const char16_t* wst1, const char16_t* wst2);

    // Key data Create keeps in memory for sorting; a key file that needs more
    // is sorted on the file itself, one or two key records in memory at a
    // time. Tests lower it to exercise the file sort.
    static size_t SortMemoryLimit();
    static void SetSortMemoryLimit(size_t bytes);

private:
    TODFIndex() = default;

    // Reads the header at FStart of idxHandle (either form) and sets FOffset
    // and the count; a stream too short for a header leaves an empty index.
    void ReadHeader();
    void WriteHeader();

    TIndexInfo FInfo;
    QString FFileName;    // for the log lines of refused headers
    int64_t FStart = 0;   // where the header starts in the stream
    int64_t FOffset = 0;  // FStart + the header's length
    bool FOldForm = false;
    uint32_t idxIndex = 0;
    std::unique_ptr<TStream> idxHandle;
    TCachedFileStream* FFileStream = nullptr; // idxHandle when it is a file's
    uint64_t FChanges = 0; // InsertAt and RemoveAt
    const uint64_t FSerial = NextSerial();
    static uint64_t NextSerial();
    bool FMemoryIndex = false;
};

} // namespace mirelo
