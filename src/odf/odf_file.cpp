// TODFFile: opening, creating, headers and closing.

#include "odf/odf_file.h"

#include "base/general_types.h"
#include "odf/odf_filter.h"
#include "odf/odf_formula.h"
#include "odf/odf_log.h"
#include "odf/odf_memo.h"
#include "odf/odf_seek_nodes.h"
#include "odf/odf_types.h"
#include "platform/cached_file_stream.h"
#include "platform/exceptions.h"
#include "platform/paths.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include <unistd.h>

namespace mirelo {

namespace {

// Every live table, for IsOpenTableFile (the work areas hold only 40).
std::mutex& LiveTablesLock()
{
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    static std::mutex lock;
    return lock;
}

std::set<TODFFile*>& LiveTables()
{
    // Holds raw pointers. Each table inserts itself in Register and erases itself in its
    // destructor, both under LiveTablesLock.
    static std::set<TODFFile*> tables;
    return tables;
}

// canonicalFilePath resolves links and relative parts, and gives an empty string for a path that
// does not exist.
QString CanonicalPath(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

} // namespace

bool IsOpenTableFile(const QString& path)
{
    const QString target = CanonicalPath(path);
    if (target.isEmpty())
        return false; // no such file yet
    std::lock_guard lock(LiveTablesLock());
    for (const TODFFile* table : LiveTables()) {
        // A path matches either a table file or its memo file, so naming the memo of an open table
        // counts too.
        if (CanonicalPath(table->FileName()) == target || CanonicalPath(table->MemoFileName()) == target)
            return true;
    }
    return false;
}

int32_t OpenTableHandles(const QString& path)
{
    const QString target = CanonicalPath(path);
    if (target.isEmpty())
        return 0;
    int32_t count = 0;
    std::lock_guard lock(LiveTablesLock());
    for (const TODFFile* table : LiveTables()) {
        // Only tables with an open stream count, and only by their table path, unlike
        // IsOpenTableFile.
        if (table->ODFStream() && CanonicalPath(table->FileName()) == target)
            ++count;
    }
    return count;
}

std::unique_ptr<TODFFile> TODFFile::Create(const QString& AFile, uint16_t AMode, bool refuseFinalLink)
{
    std::unique_ptr<TODFFile> table(new TODFFile());
    // Failure does not throw; the returned table reports it through odfState, for example -1 when
    // the file could not be opened.
    table->OpenTable(AFile, AMode, 0, false, refuseFinalLink);
    return table;
}

std::unique_ptr<TODFFile> TODFFile::OpenInFile(const QString& AFile, int64_t AtPosition)
{
    std::unique_ptr<TODFFile> table(new TODFFile());
    // Embedded tables are opened for reading only; inFile also sets odfMode to 0.
    table->OpenTable(AFile, fmOpenRead, AtPosition, true);
    return table;
}

std::unique_ptr<TODFFile> TODFFile::CreateNew(const QString& AFile, std::unique_ptr<TODFStructure> Struct)
{
    std::unique_ptr<TODFFile> table(new TODFFile());
    // Any refusal in CreateTable leaves odfState at -1, so callers check the state rather than a
    // null pointer.
    table->CreateTable(AFile, std::move(Struct));
    return table;
}

TODFFile::~TODFFile()
{
    // Only a writable table in state 0 writes back. A table in state -1 or -2 closes without
    // writing.
    if (!ReadOnly() && odfState == 0) {
        // Every step runs even after an earlier failure, and the "&& ok" order keeps a false
        // result.
        bool ok = WriteBack();
        if (FHeaderChanged)
            ok = UpdateSharedHeader({}) && ok;
        ok = odfHandle->Flush() && ok;
        if (!ok)
            qCWarning(lcOdf, "table: closing \"%s\" could not write the last changes",
                qUtf8Printable(odfFileName));
    }
    ReleaseCount();
    odfHandle.reset();
    UnregisterArea(this);
    // The table leaves the live set under the lock, and every other table then drops its relations
    // and formulas pointing here, so none keeps a pointer to a destroyed table.
    std::lock_guard lock(LiveTablesLock());
    LiveTables().erase(this);
    for (TODFFile* table : LiveTables())
        table->ForgetRelationsTo(this);
}

bool TODFFile::FlushAll()
{
    // The live-set lock is held only while tables flush, and is released before every cached
    // stream is flushed.
    bool ok = true;
    {
        std::lock_guard lock(LiveTablesLock());
        for (TODFFile* table : LiveTables()) {
            if (table->odfState == 0 && !table->ReadOnly())
                ok = table->Flush() && ok;
        }
    }
    return TCachedFileStream::FlushAll() && ok;
}

void TODFFile::ForgetRelationsTo(const TODFFile* table)
{
    // Both the area and the link are cleared when the relation points at table; formula references
    // follow.
    if (odfRelation.pArea == table) {
        odfRelation.pArea = nullptr;
        odfRelation.pRelate = nullptr;
    }
    ForgetFormulaOf(table);
}

void TODFFile::Register()
{
    const int32_t slot = RegisterArea(this);
    // The alias is built from the work area slot: slot 3 gives "A3".
    odfAlias = QStringLiteral("A%1").arg(slot);
    // Recorded so that the loop below matches only handles opened by this same process.
    FOpenedBy = ::getpid();
    if (!ReadOnly() && odfHandle) {
        // Writers hold their presence, so that a lone writer can tell it is alone.
        odfHandle->Handle().HoldPresence();
        // Only writers get a canonical name, so read-only tables never match in the loop below.
        FCanonicalName = CanonicalPath(odfFileName);
    }
    std::lock_guard lock(LiveTablesLock());
    // A handle of this process that keeps the count's lock between appends
    // lets it go now; it would not see this one before its next append. (The
    // tables a forked child inherits belong to its parent, locks included.)
    for (TODFFile* table : LiveTables()) {
        if (!FCanonicalName.isEmpty() && table->FCanonicalName == FCanonicalName && table->FOpenedBy == FOpenedBy)
            table->ReleaseCount();
    }
    // The insert comes after the loop, so the table never releases its own count.
    LiveTables().insert(this);
}

void TODFFile::AllocateBuffers()
{
    // Both buffers are sized from the header's record size and zeroed. The structure is rebound
    // because assign may move the buffer.
    odfBuffer.assign(odfHeader.hdfRecSize, 0);
    odfTempBuffer.assign(odfHeader.hdfRecSize, 0);
    if (odfStructure)
        odfStructure->SetBuffer(odfBuffer.data(), odfBuffer.size());
}

// Reads count descriptors and checks each one against the record: known
// type, inside the record after the delete flag, room for a UTF-16 terminator.
bool TODFFile::ReadStructure(const uint8_t* descriptors, int32_t count)
{
    // Descriptors are built into a new structure that is swapped in only when all of them pass, so
    // a failure leaves the previous structure in place.
    auto structure = std::make_unique<TODFStructure>();
    const uint32_t recordSize = odfHeader.hdfRecSize;
    for (int32_t i = 0; i < count; ++i) {
        TFieldInfo info;
        info.fiField = TODFField::ReadFrom(descriptors + size_t(i) * odfFieldSize);
        const TODFField& f = info.fiField;
        if (!FieldFitsRecord(f, recordSize)) {
            qCWarning(lcOdf,
                "table: field descriptor %d of %d does not fit a record of %u bytes (type %u, position %u, "
                "length %u) in \"%s\"",
                i + 1, count, recordSize, f.ofType, f.ofPosition, f.ofLength, qUtf8Printable(odfFileName));
            return false;
        }
        structure->AddItem(std::make_unique<TStructItem>(info));
    }
    odfStructure = std::move(structure);
    return true;
}

void TODFFile::OpenTable(const QString& AFile, uint16_t AMode, int64_t AtPosition, bool inFile, bool noFollow)
{
    FArchived = false;
    FIndexFieldType = -1;
    odfFileName = platform::ExpandFileName(AFile);
    odfMemoFile = platform::ChangeFileExt(odfFileName, QStringLiteral(".odm"));
    odfState = 0;
    // Tables embedded in another file open read-only, whatever mode is asked for.
    const uint16_t access = (!inFile && (AMode & fmOpenReadWrite)) ? fmOpenReadWrite : fmOpenRead;
    try {
        FNoFollow = noFollow;
        odfHandle = std::make_unique<TCachedFileStream>(odfFileName, access | fmShareDenyNone, noFollow);
    } catch (const EStreamError& e) {
        qCWarning(lcOdf, "table: %s", qUtf8Printable(e.Message()));
        odfState = -1;
        return;
    }

    // Each refusal logs, closes the stream, drops the structure and leaves state -1.
    auto refuse = [this](const char* what, int64_t position, int64_t count) {
        qCWarning(lcOdf, "table: %s in \"%s\" (offset %lld, %lld bytes)", what, qUtf8Printable(odfFileName),
            static_cast<long long>(position), static_cast<long long>(count));
        odfHandle.reset();
        odfStructure.reset();
        odfState = -1;
    };
    try {
        const int64_t fileSize = odfHandle->Size();
        // AtPosition equal to the size is refused as well, since not one header byte would exist.
        if (AtPosition < 0 || AtPosition >= fileSize)
            return refuse("the table starts outside the file", AtPosition, fileSize);
        uint8_t head[TODFHeader::StoredSize] = {};
        // A file shorter than the header reads only what exists; the rest of head stays zero for
        // ReadTableHeader to judge.
        const int64_t headSize = std::min<int64_t>(sizeof(head), fileSize - AtPosition);
        odfHandle->SetPosition(AtPosition);
        odfHandle->ReadBuffer(head, headSize);
        const TODFHeaderInfo info = ReadTableHeader(head, size_t(headSize));
        if (info.Kind == TODFHeaderKind::Refused)
            return refuse("no table header", AtPosition, headSize);
        odfHeader = info.Header;
        odfOldHeader = info.OldHeader;
        // Every kind other than Version3 counts as version 2, including the QZ variant, which is
        // also flagged on its own.
        odfVersion = info.Kind == TODFHeaderKind::Version3 ? 3 : 2;
        odfQZ = info.Kind == TODFHeaderKind::VersionQZ;
        odfMode = inFile ? 0 : AMode;

        // A version 3 header with style 1 is opened as an archive, but only as a separate file;
        // embedded tables never take this path.
        if (!inFile && info.Kind == TODFHeaderKind::Version3 && odfHeader.hdfStyle == 1) {
            if (!OpenArchive())
                return refuse("a damaged archive header", AtPosition, TODFHeader::StoredSize);
            return;
        }

        // Header, descriptors and records must fit the file.
        if (odfHeader.hdfOffset < odfHeader.hdStructSize || odfHeader.hdfRecSize == 0
            || AtPosition + odfHeader.hdfOffset > fileSize)
            return refuse("the header's record layout does not fit the file", AtPosition, odfHeader.hdfOffset);
        // Example: hdfOffset 86 and hdStructSize 32 give (86 - 32) / 18 = 3 descriptors. Any
        // remainder is ignored.
        const int32_t count = (odfHeader.hdfOffset - odfHeader.hdStructSize) / odfFieldSize;
        QByteArray descriptors(qsizetype(count) * odfFieldSize, Qt::Uninitialized);
        odfHandle->SetPosition(AtPosition + odfHeader.hdStructSize);
        odfHandle->ReadBuffer(descriptors.data(), descriptors.size());
        if (!ReadStructure(reinterpret_cast<const uint8_t*>(descriptors.constData()), count))
            return refuse("a field descriptor out of place", AtPosition + odfHeader.hdStructSize, descriptors.size());

        FBaseOffset = AtPosition;
        FDataOffset = AtPosition + odfHeader.hdfOffset;
        AllocateBuffers();
        odfHeader.hdfHasMemo = odfStructure->HasMemo() ? 1 : 0;

        // Records past the end of the file (a cut-off file) are absent.
        const uint64_t complete = uint64_t(fileSize - FDataOffset) / odfHeader.hdfRecSize;
        if (odfHeader.hdfRecNum > complete)
            odfHeader.hdfRecNum = uint32_t(complete);
        if (odfQZ) {
            // The oldest header has no room for the deleted count: count the flags.
            uint32_t deleted = 0;
            // Records are numbered from 1. Each flag is the first byte of its record, and any
            // nonzero byte counts as deleted.
            for (uint32_t i = 1; i <= odfHeader.hdfRecNum; ++i) {
                odfHandle->SetPosition(RecordOffset(i));
                deleted += odfHandle->ReadU8() != 0 ? 1 : 0;
            }
            odfHeader.hdfDeleteds = deleted;
        }
        // A missing memo file leaves the table open but sets state -2, which also keeps the
        // destructor from writing back.
        if (odfStructure->HasMemo() && !QFileInfo::exists(odfMemoFile))
            odfState = -2;
    } catch (const EStreamError&) {
        // A read past the end during these checks becomes a refusal instead of an exception for
        // the caller.
        return refuse("a read past the end", AtPosition, odfHandle ? odfHandle->Size() - AtPosition : 0);
    }

    FUseFilter = true;
    FIdxRemoveBlank = false;
    if (odfHeader.hdfRecNum > 0) {
        CurrentRecord = 1;
        ReadCurrent();
    } else {
        CurrentRecord = 0;
    }
    // The temp buffer starts as a copy of the current record, or of the zeroed buffer when the
    // table is empty.
    odfTempBuffer = odfBuffer;
    FPosition = CurrentRecord;
    // Registration happens only after a successful open.
    Register();
}

bool TODFFile::OpenArchive()
{
    FArchived = true;
    const int64_t fileSize = odfHandle->Size();
    // The descriptors must start after the main header and the archive header must fit. An archive
    // is always read from offset 0.
    if (odfHeader.hdfOffset < TODFHeader::StoredSize || odfHeader.hdfRecSize == 0
        || int64_t(odfHeader.hdfOffset) + TODAHeader::StoredSize > fileSize)
        return false;
    const int32_t count = (odfHeader.hdfOffset - TODFHeader::StoredSize) / odfFieldSize;
    QByteArray descriptors(qsizetype(count) * odfFieldSize, Qt::Uninitialized);
    odfHandle->SetPosition(TODFHeader::StoredSize);
    odfHandle->ReadBuffer(descriptors.data(), descriptors.size());
    if (!ReadStructure(reinterpret_cast<const uint8_t*>(descriptors.constData()), count))
        return false;
    uint8_t head[TODAHeader::StoredSize];
    odfHandle->SetPosition(odfHeader.hdfOffset);
    odfHandle->ReadBuffer(head, sizeof(head));
    archivedHeader = TODAHeader::ReadFrom(head);
    // Example: an address table at 500 with 100 records needs 400 bytes of 4-byte entries, so the
    // file must reach byte 900.
    if (int64_t(archivedHeader.hdaAddressTableOfset) + 4 * int64_t(odfHeader.hdfRecNum) > fileSize)
        return false;

    FBaseOffset = 0;
    FDataOffset = odfHeader.hdfOffset;
    AllocateBuffers();
    odfHeader.hdfHasMemo = odfStructure->HasMemo() ? 1 : 0;
    odfMode = 0;
    FUseFilter = true;
    FIdxRemoveBlank = false;
    CurrentRecord = 0;
    FPosition = 0;
    Register();
    // Register runs before Go, and Go moves to record 1 only when a record exists.
    if (odfHeader.hdfRecNum > 0)
        Go(1);
    // The index field type stays -1 when the named field is not in the structure.
    if (archivedHeader.hdaIndexed) {
        const QString name = AnsiArrayToStr(archivedHeader.hdaIndexFieldname.data(), TODAHeader::IndexFieldnameSize);
        if (const TStructItem* field = odfStructure->GetStructOfName(name))
            FIndexFieldType = field->FieldType();
    }
    return true;
}

void TODFFile::CreateTable(const QString& AFile, std::unique_ptr<TODFStructure> Struct)
{
    odfFileName = platform::ExpandFileName(AFile);
    odfMemoFile = platform::ChangeFileExt(odfFileName, QStringLiteral(".odm"));
    odfStructure = std::move(Struct);
    // State starts at -1, so every early return leaves a failed table.
    odfState = -1;
    if (!odfStructure)
        return;
    const int32_t recordSize = odfStructure->RecordSize();
    const int32_t offset = TODFHeader::StoredSize + odfStructure->Size();
    // Sizes past these limits are refused before the uint16_t casts into the header below.
    if (recordSize > odfMaxRecordSize || offset > odfMaxOffset)
        return;
    for (int32_t i = 0; i < odfStructure->Count(); ++i) {
        const TODFField& f = odfStructure->Fields(i)->FieldInfo().fiField;
        // Positions must already be assigned, for example by UpdatePosition. A field at position
        // 0, or one ending beyond the record, refuses the table.
        if (f.ofType > odfLastFieldType || f.ofLength == 0 || f.ofPosition == 0
            || int64_t(f.ofPosition) + f.ofLength > recordSize)
            return; // positions not assigned, or a field that does not fit
    }
    const bool hasMemo = odfStructure->HasMemo();
    // The memo path is checked only when the structure has a memo field.
    if (IsOpenTableFile(odfFileName) || (hasMemo && IsOpenTableFile(odfMemoFile)))
        return; // never replace a table that is in use

    odfHeader = TODFHeader {};
    odfHeader.hdfRecSize = uint16_t(recordSize);
    odfHeader.hdfOffset = uint16_t(offset);
    odfHeader.hdfHasMemo = hasMemo ? 1 : 0;
    odfVersion = 3;
    AllocateBuffers();
    try {
        odfHandle = std::make_unique<TCachedFileStream>(odfFileName, fmCreate);
        uint8_t head[TODFHeader::StoredSize];
        odfHeader.WriteTo(head);
        odfHandle->WriteBuffer(head, sizeof(head));
        odfStructure->Write(*odfHandle);
        // A failed flush is turned into an exception so it shares the cleanup below.
        if (!odfHandle->Flush())
            throw EWriteError(QStringLiteral("table: cannot write \"%1\"").arg(odfFileName));
    } catch (const EStreamError&) {
        odfHandle.reset();
        return;
    }
    odfState = 0;
    // The table file stays written even when the memo file cannot be created; state -2 records
    // that.
    if (hasMemo && !CreateMemoFile(odfMemoFile))
        odfState = -2;
    odfMode = fmOpenReadWrite;
    CurrentRecord = 0;
    FPosition = 0;
    FUseFilter = true;
    FIndexFieldType = -1;
    FDataOffset = odfHeader.hdfOffset;
    Register();
}

bool TODFFile::WriteHeader()
{
    if (ReadOnly() || !odfHandle)
        return false;
    try {
        // Version 3 rewrites its full header. Older variants rewrite only their smaller header,
        // with the counts copied in.
        if (odfVersion == 3) {
            uint8_t head[TODFHeader::StoredSize];
            odfHeader.WriteTo(head);
            odfHandle->SetPosition(FBaseOffset);
            odfHandle->WriteBuffer(head, sizeof(head));
        } else {
            // Only the counts change; the oldest variant's signature covers the deleted count.
            odfOldHeader.hdfRecNum = odfHeader.hdfRecNum;
            if (!odfQZ)
                odfOldHeader.hdfDeleteds = odfHeader.hdfDeleteds;
            uint8_t head[TODFHeaderV2::StoredSize];
            odfOldHeader.WriteTo(head);
            odfHandle->SetPosition(FBaseOffset);
            odfHandle->WriteBuffer(head, sizeof(head));
        }
        return true;
    } catch (const EStreamError&) {
        qCWarning(lcOdf, "table: cannot write the header of \"%s\"", qUtf8Printable(odfFileName));
        return false;
    }
}

bool TODFFile::ReadCountsFromFile()
{
    if (!odfHandle || FArchived)
        return false;
    // Example: a version 2 table reads only TODFHeaderV2::StoredSize bytes, and the rest of head
    // stays zero.
    const int32_t size = odfVersion == 3 ? TODFHeader::StoredSize : TODFHeaderV2::StoredSize;
    uint8_t head[TODFHeader::StoredSize] = {};
    odfHandle->Refresh();
    if (!odfHandle->ReadThrough(head, size, FBaseOffset))
        return false;
    const TODFHeaderInfo info = ReadTableHeader(head, size_t(size));
    // A different record size means the stored header no longer describes this table, so its
    // counts are not taken.
    if (info.Kind == TODFHeaderKind::Refused || info.Header.hdfRecSize != odfHeader.hdfRecSize)
        return false;
    // Only records wholly in the file count, as when the table was opened.
    const int64_t fileSize = odfHandle->Size();
    const uint64_t complete = fileSize > FDataOffset ? uint64_t(fileSize - FDataOffset) / odfHeader.hdfRecSize : 0;
    // Example: a header claiming 50 with only 48 complete records in the file keeps 48.
    odfHeader.hdfRecNum = uint32_t(std::min<uint64_t>(info.Header.hdfRecNum, complete));
    // A QZ table keeps the deleted count it worked out on opening, since its header has none.
    if (!odfQZ)
        odfHeader.hdfDeleteds = info.Header.hdfDeleteds;
    return true;
}

bool TODFFile::UpdateSharedHeader(const std::function<void()>& change)
{
    if (ReadOnly() || !odfHandle)
        return false;
    ReleaseCount();
    platform::TFileLockGuard lock(odfHandle->Handle());
    // Counts are reread under the file lock, so change works on the values other writers left.
    // They are written back before the lock ends.
    if (!lock.Locked() || !ReadCountsFromFile())
        return false;
    if (change)
        change();
    // On a failed write the counts are reloaded from the file, discarding the change in memory.
    if (!WriteHeader()) {
        ReadCountsFromFile();
        return false;
    }
    // Cleared only on success, so the destructor tries again when a header write is still pending.
    FHeaderChanged = false;
    return true;
}

void TODFFile::CutAfterRecords()
{
    try {
        // The end of the last counted record, which is where record hdfRecNum + 1 would start.
        const int64_t end = RecordOffset(odfHeader.hdfRecNum + 1);
        // The file is only ever cut, never extended.
        if (odfHandle->Size() > end)
            odfHandle->SetSize(end);
    } catch (const EStreamError&) {
        // the bytes past the counted records stay; readers ignore them
    }
}

QString TODFFile::ODFName() const
{
    const QString name = platform::ExtractFileName(odfFileName);
    const qsizetype dot = name.indexOf(u'.');
    // The name is cut at the first dot: "a.b.odf" gives "a".
    return dot >= 0 ? name.left(dot) : name;
}

TStream* TODFFile::ODFStream() const { return odfHandle.get(); }

int64_t TODFFile::FileSize() const { return odfHandle ? odfHandle->Size() : 0; }

QByteArray TODFFile::GetMetaData() const
{
    if (!odfHandle)
        return {};
    try {
        // Header, descriptors and the first record, capped at the file size.
        const int64_t size = std::min<int64_t>(FDataOffset + odfHeader.hdfRecSize, odfHandle->Size());
        odfHandle->SetPosition(0);
        return odfHandle->ReadBytes(size);
    } catch (const EStreamError&) {
        return {};
    }
}

QByteArray TODFFile::GetWholeFile() const
{
    if (!odfHandle)
        return {};
    try {
        odfHandle->SetPosition(0);
        return odfHandle->ReadBytes(odfHandle->Size());
    } catch (const EStreamError&) {
        return {};
    }
}

uint8_t* TODFFile::GetRowBuffer(uint32_t& outSize)
{
    outSize = uint32_t(odfBuffer.size());
    // An empty buffer gives null, with outSize 0.
    return odfBuffer.empty() ? nullptr : odfBuffer.data();
}

QString TODFFile::LastError(bool ClearErrorAfterRead)
{
    // The copy is taken before clearing, so the caller still gets the message.
    QString error = FLastError;
    if (ClearErrorAfterRead)
        FLastError.clear();
    return error;
}

} // namespace mirelo
