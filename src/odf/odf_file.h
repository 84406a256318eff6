#pragma once

// TODFFile: one open table of the table database. The table file is held
// open as a stream; the working header, the field list bound to a one-record
// buffer and the current position live in memory. Positions count records
// as the table presents them (1..Reccount): a position is mapped to a record
// number through the attached filter (while UseFilter is set) and then
// through the active index; without them the two are the same.
//
// Failures are reported through State() (odfState: 0 open, -1 not opened,
// -2 opened but its memo file is missing) and through result values; no
// operation raises. While State() is not 0 reads give neutral values and
// writes do nothing. On a read-only table (archives always are) field setters
// change only the record buffer.
//
// File names are full paths. Callers whose names come from content (scenes,
// scripts, tables) resolve them first with platform::ResolveContentPath; the
// operations that create files (CreateNew, CopyStructureTo, CopyTo,
// CreateArchive, ReadMemoToFile) refuse to replace a table or memo file that
// is open.
//
// Data reaches the file before the call that wrote it returns: a changed
// record when the table moves, appends, inserts, changes its filter, flushes
// or closes (the write-back); a blank record, then the header that counts it,
// with every append and insert. The header is written only when this handle
// changed it, and always as the file's header with this handle's change
// applied, read and written under the table file's advisory lock: several
// handles (in one process or several) can append to one table without losing
// records, and a handle that moves past the end it knows reads the count
// again. A writer that finds itself the only handle open on the table (every
// writer holds a shared presence lock) keeps the count's lock from one append
// to the next as a short lease (platform::TLockLease) and skips reading the
// count again: an append in a burst then costs one write (the changed last
// record and the blank one together), the header's, and a presence check. It
// lets the lock go as soon as another handle opens the table (it sees it
// after its next append, or at once when that handle is of this process), at
// every other operation, and once it has appended nothing for a few tens of
// milliseconds; a handle of another process waits for no longer than that.
// Flush, FlushAll and closing also ask the system to make the data
// durable. A failed write leaves the header counting only records that are
// in the file.
//
// Other processes may write the table at the same time (nothing locks
// records): a move reads the record as the file holds it, another process's
// rewrite in place included, at most one tick of the system clock (1-10 ms)
// after that write (TCachedFileStream), and an opening reads the header as
// it is. The record in the buffer goes back whole at the write-back.

#include "odf/odf_field.h"
#include "odf/odf_format.h"
#include "odf/odf_index_types.h"
#include "platform/component.h"
#include "platform/lock_lease.h"
#include "platform/stream.h" // the open modes
#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace mirelo {

class TODFFilter;
class TODFFormula;
class TODFIndex;
class TCachedFileStream;

// The order an active index gives a table's positions. The index files
// implement it; a table has none until an index is made active.
class IODFIndexOrder {
public:
    virtual ~IODFIndexOrder() = default;
    // Positions the index lists.
    virtual uint32_t Count() = 0;
    // The record number of a position (1-based); 0 for a position beyond Count.
    virtual uint32_t RecordAt(uint32_t position) = 0;
    // RecordAt for count positions from first on, into out; an order may read
    // them in one go.
    virtual void RecordsAt(uint32_t first, uint32_t count, uint32_t* out)
    {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = RecordAt(first + i);
    }
    // Drops a position from the index (a removed record).
    virtual void RemoveAt(uint32_t position) = 0;
    // Puts record number record at position (an appended record); an order
    // that cannot take entries ignores it.
    virtual void InsertAt(uint32_t position, uint32_t record) {}
    // The field whose keys give the order, and how they were compared; an
    // order of no field (empty name) cannot be searched by key.
    virtual QString FieldName() const { return {}; }
    virtual bool CaseSensitive() const { return false; }
    virtual bool Advanced() const { return false; }
    // For searches that keep the keys they read: a number no other order of
    // the process has (0: none, and nothing is kept), and one that changes
    // whenever the positions may have changed.
    virtual uint64_t Serial() const { return 0; }
    virtual uint64_t Changes() const { return 0; }
};

// The tables related to this one (table maintenance sets them): pArea the
// related table that follows this table's moves, pField this table's key
// field when another table relates to it, pRelate this table's field whose
// value the related table follows. None owns the other table.
struct TODFRelation {
    TODFFile* pArea = nullptr;
    TStructItem* pField = nullptr;
    TStructItem* pRelate = nullptr;
};

// Progress of Replace: called once per position visited.
using TProgressEvent = std::function<void(TODFFile* Sender, uint32_t APosition)>;

// Progress of whole-table operations: called once per record.
using TODFProcessingViewProc = std::function<void(int32_t currentPos, int32_t maxPosition)>;

class TODFFile : public TObject {
public:
    // Create: opens a table file with mode fmOpenRead or fmOpenReadWrite (share
    // flags allowed; deny-none is added). Always answers a table; check State().
    // With refuseFinalLink a table or memo file name that is a symbolic link
    // is refused (for names that came from content and are opened for writing).
    static std::unique_ptr<TODFFile> Create(const QString& AFile, uint16_t AMode, bool refuseFinalLink = false);
    // Opens read-only a plain table stored inside a larger file from byte AtPosition on.
    static std::unique_ptr<TODFFile> OpenInFile(const QString& AFile, int64_t AtPosition);
    // Creates an empty table with the given fields (positions already set with
    // UpdatePosition) and keeps it open for reading and writing; with a memo
    // field it also creates an empty memo file. An existing file is replaced,
    // unless it is open as a table. State -1 when the file cannot be made, the
    // record is larger than 65535 bytes, or the descriptors end past 65535.
    static std::unique_ptr<TODFFile> CreateNew(const QString& AFile, std::unique_ptr<TODFStructure> Struct);
    // Writes back the current record and the header (when open for writing),
    // closes and leaves the work area.
    ~TODFFile() override;

    TODFFile(const TODFFile&) = delete;
    TODFFile& operator=(const TODFFile&) = delete;

    // State and properties

    int32_t State() const { return odfState; }
    const TODFHeader& Header() const { return odfHeader; }
    const TODAHeader& ArchiveHeader() const { return archivedHeader; }
    // 3 or 2: the header layout found in the file.
    uint16_t HeaderVersion() const { return odfVersion; }
    uint16_t Mode() const { return odfMode; }
    const QString& FileName() const { return odfFileName; }
    const QString& MemoFileName() const { return odfMemoFile; }
    // "A" + the work-area slot ("A0" when every slot was taken).
    const QString& AliasName() const { return odfAlias; }
    // The file name without folder, cut before its first ".".
    QString ODFName() const;
    // The open table stream (null when not opened); the table owns it.
    TStream* ODFStream() const;
    bool Deleted() const;
    void SetDeleted(bool AValue);
    int32_t FieldCount() const { return odfStructure ? odfStructure->Count() : 0; }
    // The record number in the buffer, 0 for none.
    uint32_t Position() const { return CurrentRecord; }
    uint32_t RecNo() const { return odfState == 0 ? FPosition : 0; }
    void SetRecNo(uint32_t Num) { Go(Num); }
    // The records the table presents: the filter's count while a filter is
    // used, else the active index's count, else hdfRecNum; 0 when not open.
    uint32_t Reccount() const;
    uint32_t FullReccount() const { return odfState == 0 ? odfHeader.hdfRecNum : 0; }
    bool UseFilter() const { return FUseFilter; }
    void SetUseFilter(bool AValue) { FUseFilter = AValue; }
    int64_t FileSize() const;
    bool ReadOnly() const { return (odfMode & 0x0002) == 0; }
    uint32_t Version() const { return odfHeader.hdDatabaseVersion; }
    void SetVersion(uint32_t AValue)
    {
        if (AValue != odfHeader.hdDatabaseVersion)
            FHeaderChanged = true;
        odfHeader.hdDatabaseVersion = AValue;
    }
    bool Archived() const { return FArchived; }
    TODFStructure* Structure() const { return odfStructure.get(); }
    TODFFilter* Filter() const { return odfFilter.get(); }
    IODFIndexOrder* IndexOrder() const { return odfIndexer.get(); }
    const TODFRelation& Relation() const { return odfRelation; }
    // When set, index builds leave out records whose text key is empty (false after opening).
    bool idxRemoveBlank() const { return FIdxRemoveBlank; }
    void SetidxRemoveBlank(bool AValue) { FIdxRemoveBlank = AValue; }
    // FIndexFieldType: the index field's type as GetIndexFieldType gave it when
    // the order last changed; -1 without an index.
    int32_t IndexFieldType() const { return FIndexFieldType; }

    // Hooks of index building and seeking (odf_index_types.h), with this table as Sender.
    TStringIndexEvent OnStringIndex;
    TWideStringIndexEvent OnWideStringIndex;
    TNumberIndexEvent OnNumberIndex;
    TStrCompEvent OnStrComp;
    TStrNearCompEvent OnStrNearComp;

    // Navigation and records

    // Makes position Num current: writes back the current record, maps Num
    // through filter and index and reads the record; a related table (see
    // SetRelation) then follows. Nothing when the table is not open or Num is
    // 0 or beyond Reccount.
    void Go(uint32_t Num);
    // The same without the write-back (changes to the buffer are lost) and
    // without moving a related table.
    void GoWithoutUpdate(uint32_t Num);
    // The record number of filter position idx, or idx itself without a filter.
    int32_t RecnoWithouFilter(int32_t idx);
    // Appends a blank record and makes it current; false when refused or on a write error.
    bool AppendBlank();
    // Inserts a blank record before the current one (before record 1 when
    // there is none), which it replaces as current; later records move up.
    bool InsertBlank();
    // Writes back the current record and, when this handle changed it, the
    // header; then makes the file durable (fsync). False when a write or the
    // sync failed, or the table is not open for writing.
    bool Flush();
    // Flush for every table open in this process, then a sync of every other
    // writable table-database file (memo, index, filter); false when one failed.
    static bool FlushAll();
    // Deletes the memos of the current record, sets its delete flag, drops it
    // from the active index and goes to position 1.
    void Remove();

    // Fields

    TStructItem* GetStructOfName(QStringView AName) const;
    bool FieldExists(QStringView AName) const { return GetStructOfName(AName) != nullptr; }
    // The item at a 0-based index, null outside the range; its name, empty outside.
    TStructItem* Fields(int32_t index) const;
    QString FieldNames(int32_t index) const;

    // By-name accessors (see TStructItem). Getters answer 0, null, false, the
    // blank date or a zero reference when not open or the field is missing;
    // setters then do nothing. Neither checks the field's type.
    const uint8_t* fs(QStringView AName) const;
    void Setfs(QStringView AName, const char* text);
    QString fu(QStringView AName) const;
    void Setfu(QStringView AName, QStringView text);
    uint8_t fc(QStringView AName) const;
    void Setfc(QStringView AName, uint8_t v);
    uint8_t fb(QStringView AName) const;
    void Setfb(QStringView AName, uint8_t v);
    uint16_t fw(QStringView AName) const;
    void Setfw(QStringView AName, uint16_t v);
    int16_t fi(QStringView AName) const;
    void Setfi(QStringView AName, int16_t v);
    int32_t fl(QStringView AName) const;
    void Setfl(QStringView AName, int32_t v);
    double fr(QStringView AName) const;
    void Setfr(QStringView AName, double v);
    double fe(QStringView AName) const;
    void Setfe(QStringView AName, double v);
    bool flog(QStringView AName) const;
    void Setflog(QStringView AName, bool v);
    TODFDate fd(QStringView AName) const;
    void Setfd(QStringView AName, const TODFDate& v);
    TMemoField fm(QStringView AName) const;
    TMemoField GetFm(QStringView AName) const { return fm(AName); }
    void Setfm(QStringView AName, const TMemoField& v);
    TODFValue Value(QStringView AName) const;
    void SetValue(QStringView AName, const TODFValue& v);
    bool FieldEnabled(QStringView AName) const;
    void SetFieldEnabled(QStringView AName, bool AValue);

    // The text of a field: type 0 with the typographic bytes 145-153 mapped,
    // numbers of types 6 and 10 in the general 15-digit form with the locale's
    // decimal separator, "True"/"False", an empty text for dates, "Memo Data"
    // for memos. Empty for an unknown field.
    QString GetStringValue(QStringView FieldName) const;
    QString StringValue(QStringView FieldName) const { return GetStringValue(FieldName); }
    // Type 0 takes the text as SetDataString does, type 11 through fu; other types nothing.
    void SetStringValue(QStringView AName, const QString& Value);

    // Filters

    // Drops the attached filter and, for a non-empty name, opens that filter
    // file (keeping it only when it is valid); then goes to position 1 without
    // checks. Refused when the table is not open.
    void SetFilterTo(const QString& Pathname);
    // The same with a filter the table takes over (null removes the filter).
    void SetFilterTo(std::unique_ptr<TODFFilter> AFilter);
    // Makes an index order active (null drops it) and goes to position 1
    // without checks; the index files use it.
    void SetIndexOrder(std::unique_ptr<IODFIndexOrder> AIndex);

    // Indexes (each refused while State() is not 0)

    // Builds an index over Field into the index file AName (replaced when it
    // exists; refused when it is an open table or memo file) and makes it the
    // active index, dropping the old index and the filter; goes to position 1.
    // The keys pass through a private temporary key file that is removed on
    // every path. 0 on success; -1 when the table is not open, the field is
    // unknown or a memo field (the table is then left without an index), or a
    // file cannot be made, written or read (without index and filter).
    // Exceptions of the build events pass through.
    int32_t IndexOn(const QString& Field, const QString& AName, TIndexOptions Options = 0);
    // Drops the active index and opens AName: loaded into memory when
    // InMemory, else read in place (a file that cannot be opened gives an
    // index with no entries); then goes to position 1 without writing back.
    // False, and no index, when InMemory and the file cannot be read.
    bool SetIndex(const QString& AName, bool InMemory);
    // The same for an index stored at byte AtPosition of the file AName.
    bool SetInFileIndex(const QString& AName, int64_t AtPosition);
    // Drops the active index; the current record stays and the table is in
    // record order again.
    void RemoveIndex();
    // The active index (null without one, or when the order is not an index file).
    TODFIndex* Indexer() const;
    // An active index, or an archive written in index order.
    bool Indexing() const;
    // The active index's field name; else an indexed archive's (up to 15
    // characters); else empty.
    QString IndexFieldname() const;
    // The type of that field; -1 without an index or when the field does not exist.
    int32_t GetIndexFieldType() const;
    // For a record just appended: puts its record number (the last record of
    // the file) into the active index at the place of its key ASt, found with
    // the index's own comparison (after equal keys), and answers the position.
    // -1 when the table is not open, has no active index or the index field
    // does not exist. An index opened in place takes no entry, but the
    // position is answered.
    int64_t UpdateStrIndex(const QString& ASt);

    // Seeking, over positions 1..Reccount in the active order, moving the table
    // at every probe. The texts compare as the order was built: an 8-bit key
    // by code when the index is case-sensitive and not advanced, else ignoring
    // case; a UTF-16 key of an advanced index by its Vietnamese collation key
    // (by code when case-sensitive, else ignoring case), of any other index
    // ignoring case. OnStrComp and OnStrNearComp replace the 8-bit comparisons.

    // Exact seeks (8-bit text of fields 0 and 1, UTF-16 text of field 11, a
    // text by the index field's type): the first position of the matching
    // keys, the table on it; 0 when none, the table on the last position. 0
    // at once when the table is not open, the text is empty, the table is
    // not indexed or the field type does not take the key.
    uint32_t Seek(const char* ASt);
    uint32_t Seek(const char16_t* ASt);
    uint32_t Seek(const QString& ASt);
    // The 8-bit seek of field type 0 that always ignores case.
    uint32_t ISeek(const char* ASt);
    // A number (field types 2-6 and 10: integer types against Round(AValue),
    // real types by Round of the difference) or a date (type 8, Round of the
    // difference in days; a blank date lies below every date): the position
    // the search hit, the table on it; 0 and the last position when none.
    uint32_t Seek(double AValue);
    uint32_t SeekDate(TDateTime AValue);
    // Prefix seeks (ignoring case): the first position whose key starts with
    // the text, the table left on the position before that run (or on 1);
    // when none, the last position probed, the table on it (0 when the
    // order is empty). -1 at once in the cases where the exact seeks give 0;
    // the UTF-16 form gives 0 for a table that is not indexed.
    int64_t SeekNear(const char* ASt);
    int64_t SeekNear(const char16_t* ASt);
    int64_t SeekNear(const QString& ASt);
    // SeekNear of field type 0, the sought text against the key without its
    // punctuation (space - ' , . ; : ( / and the backslash).
    int64_t ISeekNear(const char* ASt);

    // Searching with table expressions (odf_formula.h)

    // Parses AFor against this table and keeps it as the search expression
    // (until the next Find or the table's end), then visits positions 1..
    // Reccount until a record makes it greater than 0. Answers that position
    // (the record is current), 0 when none does (the last record visited
    // stays current), when the expression's value on position 1 is neither
    // a number nor a logical value, or when the table is not open.
    uint32_t Find(const QString& AFor);
    // Goes on with the search expression after the last position tested; 0
    // when no later record matches, there is no expression or the table is
    // not open.
    uint32_t FindNext();
    // Sets field AField to the value of expression ARep in every record where
    // expression ACriteria gives a non-zero number or logical value (every
    // record when ACriteria is empty), visiting positions 1..Reccount as
    // counted at the start. The kind of ARep on position 1 must suit the
    // field: a number types 2 to 7 and 10, a text types 0, 1 and 11, a date
    // type 8, a logical value type 7. Integers are rounded (halves to even)
    // and cut to the field's width. Every changed record is written before
    // the next one is visited, and the table is flushed before returning.
    // Answers the records changed; 0 when refused (not open, not opened with
    // exactly fmOpenReadWrite, no such field, a kind the field cannot take).
    // A failed write stops the run (logged); the records written stay.
    // OnProgress(this, position) follows every position.
    uint32_t Replace(const QString& AField, const QString& ARep, const QString& ACriteria);
    TProgressEvent OnProgress;

    // Relations

    // This table's Go makes ODF follow: ODF moves to the record whose field
    // AName equals this table's field AName, by a search of ODF's order. ODF
    // nil or AName empty removes the relation (true). False when this table
    // is not open or the two tables lack a field of that name of one type.
    // Destroying either table ends the relation.
    bool SetRelation(TODFFile* ODF, const QString& AName);
    // Moves this table (the related one) to the record whose pField value
    // equals AItem's: the last position when there is none.
    void SeekRelated(const TStructItem* AItem);

    // Memos (the memo file is opened for the length of each operation)

    // Stores Size bytes as the memo of field AName of the current record with
    // memo kind AType (its low byte). The new chain is written first, the
    // record is written back pointing at it, and only then is an old chain
    // freed. 0 on success, -1 when refused (not open, read-only, no current
    // record, no such memo field, memo file not openable or full).
    int32_t SaveToMemo(QStringView AName, const void* p, uint32_t Size, uint16_t AType);
    // The memo's data (Size, when given, receives its length, 0 on every
    // failure); nothing when there is no memo or it cannot be read.
    std::optional<QByteArray> ReadFromMemo(QStringView AName, uint32_t* Size = nullptr);
    // Writes the memo's data into AStream at its position; answers the bytes written.
    uint32_t ReadMemoToStream(TStream* AStream, QStringView AName);
    // Creates (or replaces) the file AFile as soon as AName is a memo field,
    // then writes the memo's data into it; answers the bytes written.
    uint32_t ReadMemoToFile(const QString& AFile, QStringView AName);
    // Clears the memo reference, writes the record back, then frees the chain.
    bool DeleteMemo(QStringView AName);
    // Whether the table has memo fields at all.
    bool MemoExists() const;
    bool IsMemoContiguous(QStringView AName);
    // The file offset of the memo's first data byte; -1 when there is none.
    int64_t MemoPositionInFile(QStringView AName);
    void SetMemoFile(const QString& Path) { odfMemoFile = Path; }

    // Whole files

    // The first FDataOffset + hdfRecSize bytes of the file (fewer when the file is shorter).
    QByteArray GetMetaData() const;
    QByteArray GetWholeFile() const;
    // The record buffer itself; outSize receives hdfRecSize.
    uint8_t* GetRowBuffer(uint32_t& outSize);
    // FLastError, cleared afterwards when asked (no operation sets it).
    QString LastError(bool ClearErrorAfterRead);

    // Maintenance

    // Creates the table file AName with this table's used fields and no
    // records (and an empty memo file when a memo field remains).
    bool CopyStructureTo(const QString& AName);
    // Writes a packed read-only copy of the records at positions 1..Reccount
    // with the used fields. False for an archive, when the file cannot be
    // made or written, or when it is open as a table.
    bool CreateArchive(const QString& AFilename, const TODFProcessingViewProc& viewProcessing = {});
    // Removes the deleted records (those whose delete flag is set, whatever
    // the header counts): the kept records, in record order, go into a new
    // file beside the table, which is pushed to the disk and then renamed
    // over the table file. The table goes on with the new file (header
    // version 3) on position 1, without index or filter (their record
    // numbers no longer hold), and the memo chains of the removed records
    // are freed in its memo file. viewProcessing(i, hdfRecNum) is called for
    // every record read. Answers 0 when done; -1 when the table is not open
    // or another handle of this process has the file open; -3 when it is
    // read-only; -5 when no record is deleted (no file is touched); -4 when
    // the new file could not be written or renamed, the table and its file
    // then as they were. Other processes must not have the table open.
    int32_t Compact(const TODFProcessingViewProc& viewProcessing = {});
    // Appends every record of AODF that is not deleted, filling each field
    // from AODF's field of the same name (see FillFieldFrom); AODF is moved
    // through its positions 1..Reccount. viewProcessing(Num, count) per
    // position. False when refused (this table not open or read-only, AODF
    // null or this table) or when an append or a memo could not be written;
    // the records appended before stay.
    bool AppendFrom(TODFFile* AODF, const TODFProcessingViewProc& viewProcessing = {});
    // Creates the table AFile with the used fields (CopyStructureTo) and
    // copies into it every record at positions 1..Reccount, deleted ones
    // included (they arrive live). False when this table is not open, AFile
    // cannot be made (or is an open table) or a write failed.
    bool CopyTo(const QString& AFile, const TODFProcessingViewProc& viewProcessing = {});

private:
    TODFFile() = default;

    void OpenTable(const QString& AFile, uint16_t AMode, int64_t AtPosition, bool inFile, bool noFollow = false);
    bool ReadStructure(const uint8_t* descriptors, int32_t count);
    bool OpenArchive();
    void CreateTable(const QString& AFile, std::unique_ptr<TODFStructure> Struct);
    void Register();
    void AllocateBuffers();

    // Record I/O (record numbers are 1-based)
    int64_t RecordOffset(uint32_t record) const;
    // Writes the current record back (see the class comment); lets the
    // count's lock go first when this handle keeps it.
    bool WriteBack();
    // The write-back itself.
    bool WriteBackRecord();
    // True when the current record differs from what the file holds.
    bool WriteBackPending() const;
    bool WriteHeader();
    // Lets the count's lock go when this handle keeps it between appends.
    void ReleaseCount();
    // Takes the record count (and the deleted count) from the file's header;
    // called with the table file's lock held, or to see others' appends.
    // False when the header cannot be read.
    bool ReadCountsFromFile();
    // Under the table file's lock: the file's counts, then change, then the
    // header written. False (and the working header as the file has it) when
    // a step fails.
    bool UpdateSharedHeader(const std::function<void()>& change);
    // Truncates the file back to the end of the counted records after a
    // failed append, so that nothing half written stays behind them.
    void CutAfterRecords();
    void ReadCurrent();
    void ReadArchiveRecord();
    uint32_t MapPosition(uint32_t position);
    void MoveWithoutChecks(uint32_t position);
    // Go (update and follow), GoWithoutUpdate (neither), and the probes of the searches.
    void MoveTo(uint32_t Num, bool update, bool follow);

    // Indexes and seeking
    struct TSearchOrder {
        TStructItem* Field = nullptr; // null when the index names no field of the table
        bool CaseSensitive = false;   // as the keys were actually ordered
        bool Advanced = false;
    };
    // The order searches run over; false when the table is not indexed.
    bool SearchOrder(TSearchOrder& order) const;
    void DropIndex();
    bool ActivateIndex(std::unique_ptr<TODFIndex> AIndex);
    // Binary search over positions 1..Reccount: compare() gives the probed
    // key against the sought one. The matching position or 0; last gets the
    // last position probed.
    uint32_t BinarySearch(const std::function<int32_t()>& compare, uint32_t& last);
    uint32_t ExactSeek(const std::function<int32_t()>& compare);
    // The exact seek over an 8-bit key field with compare(key, sought): the
    // keys at the top of the search tree are compared as kept (TSeekNodes).
    uint32_t KeptExactSeek(
        const TStructItem* field, std::string_view sought, int32_t (*compare)(std::string_view, std::string_view));
    // The 8-bit key of the record at position, read without moving the table
    // (an archive moves); the view lasts until the next probe or move.
    std::string_view ProbeKey8(const TStructItem* field, uint32_t position);
    // Reads the 8-bit key of every position into FSeekNodes's AllKeys in one
    // pass over the index and the table; false (nothing kept) when they would
    // take too much memory or the table cannot be read.
    bool ReadAllKeys8(const TStructItem* field, uint32_t count);
    // SearchOrder, kept while the same index is active.
    bool KeptSearchOrder(TSearchOrder& order);
    struct TSeekNodes;
    uint32_t ValueSeek(const std::function<int32_t()>& compare);
    int64_t PrefixSeek(const std::function<int32_t()>& search, const std::function<int32_t()>& walk);
    // Moves the related table along with this one; while searches of this
    // table probe, the move waits for the end of the search.
    void FollowRelation();
    // Holds back the relation's moves while it lives; the related table then
    // follows the record the table stands on.
    class TFollowLater {
    public:
        explicit TFollowLater(TODFFile& table);
        ~TFollowLater();
        TFollowLater(const TFollowLater&) = delete;
        TFollowLater& operator=(const TFollowLater&) = delete;

    private:
        TODFFile& FTable;
    };
    void ForgetRelationsTo(const TODFFile* table);
    // Drops the search expression when it reads table (which is going away).
    void ForgetFormulaOf(const TODFFile* table);

    // Memo helpers
    TStructItem* MemoField(QStringView AName) const;
    std::unique_ptr<TCachedFileStream> OpenMemo(bool write) const;
    // Reads a memo's data, through memoStream when one is open already.
    bool ReadMemoData(const TMemoField& memo, QByteArray& data, TCachedFileStream* memoStream = nullptr);
    // The data bytes of an archive memo; -1 for a length below its block header.
    int64_t ArchiveMemoLength(const TMemoField& memo) const;

    std::unique_ptr<TODFFormula> FFindingFormula;
    uint32_t FFindingAt = 0; // the last position the search tested

    bool FArchived = false;
    uint16_t odfVersion = 3;
    bool odfQZ = false; // the "QZ Database File" variant of version 2
    TODFHeader odfHeader;
    TODAHeader archivedHeader;
    TODFHeaderV2 odfOldHeader;
    uint16_t odfMode = 0;
    QString odfFileName;
    QString odfMemoFile;
    std::unique_ptr<TCachedFileStream> odfHandle;
    std::vector<uint8_t> odfBuffer;
    std::vector<uint8_t> odfTempBuffer;
    QString FLastError;
    std::unique_ptr<TODFFilter> odfFilter;
    std::unique_ptr<IODFIndexOrder> odfIndexer;
    TODFRelation odfRelation;
    QString odfAlias;
    int32_t FIndexFieldType = -1;
    int64_t FDataOffset = 0;
    int64_t FBaseOffset = 0; // start of the table inside its file (OpenInFile)
    uint32_t CurrentRecord = 0;
    uint32_t FPosition = 0;
    bool FUseFilter = true;
    std::unique_ptr<TODFStructure> odfStructure;
    int32_t odfState = -1;
    bool FHeaderChanged = false; // a header field other than the counts changed here
    bool FNoFollow = false;      // table and memo file are opened without following a final link
    // The count's lock, kept between appends while no other handle has the
    // table open (AppendBlank); its mutex guards it against the lease thread
    // and against a handle of the same file opened on another thread, which
    // makes the table let it go.
    platform::TLockLease FCountLease;
    QString FCanonicalName; // the table file's canonical path, for handles of the same file
    int64_t FOpenedBy = 0;  // the process that opened it (a forked child inherits the object, not its lock)
    bool FIdxRemoveBlank = false;
    int32_t FFollowDefer = 0;
    bool FFollowPending = false;
    bool FFollowing = false;
    std::unique_ptr<TSeekNodes> FSeekNodes; // made by the first exact seek
    // While an exact seek moves to what it found: the records it read in
    // one pass (TSeekNodes), still as the file holds them, for ReadCurrent.
    const TSeekNodes* FReadFromNodes = nullptr;
};

// True when path names the table file or the memo file of a table that is
// open in this process.
bool IsOpenTableFile(const QString& path);
// How many tables open in this process have path as their table file.
int32_t OpenTableHandles(const QString& path);

// Fills target (a field of the current record of one table) from source (a
// field of the current record of another): an 8-bit text gives its bytes to
// type 0, its bytes as characters to type 11, its first byte to type 1 and
// that byte's code to the number types; a character gives itself to type 1
// and its code to the number types; a number goes to the number types
// (integers rounded, halves to even, and cut to the field's width); a flag
// to type 7, a date to type 8; a UTF-16 text gives itself to type 11, its
// Windows-1252 form to type 0, the low byte of its first character to type
// 1 and that character's code to the number types. Other pairs, and memos
// (which need the tables, see AppendFrom), give nothing.
void FillFieldFrom(TStructItem& target, const TStructItem& source);

} // namespace mirelo
