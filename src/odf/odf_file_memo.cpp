// TODFFile: the memo operations. A plain table keeps its memos in the memo
// file, opened for the length of each operation; an archive keeps the data
// inside the archive file, right after the memo kind byte.

#include "odf/odf_file.h"

#include "odf/odf_log.h"
#include "odf/odf_memo.h"
#include "platform/cached_file_stream.h"
#include "platform/exceptions.h"
#include "platform/file_handle.h"

#include <algorithm>
#include <vector>

namespace mirelo {

// Every memo operation goes through this lookup, so a closed table (state not 0), an unknown name
// or a field that is not a memo makes each of them fail in the same way.
TStructItem* TODFFile::MemoField(QStringView AName) const
{
    TStructItem* item = odfState == 0 ? GetStructOfName(AName) : nullptr;
    return item && item->FieldType() == odfMemo ? item : nullptr;
}

// Writing opens the memo file read/write with exclusive sharing, reading opens it shared; a stream
// error while opening gives null instead of an exception. The caller owns the stream, so the file
// is closed again when the operation ends.
std::unique_ptr<TCachedFileStream> TODFFile::OpenMemo(bool write) const
{
    try {
        return std::make_unique<TCachedFileStream>(
            odfMemoFile, write ? (fmOpenReadWrite | fmShareExclusive) : (fmOpenRead | fmShareDenyNone), FNoFollow);
    } catch (const EStreamError&) {
        return nullptr;
    }
}

bool TODFFile::MemoExists() const { return odfStructure && odfStructure->HasMemo(); }

// Returns 0 on success and -1 on every failure. The order keeps the record from ever pointing at
// freed blocks: the new chain is written, the field points at it, the record goes to disk, and
// only then is the old chain freed.
int32_t TODFFile::SaveToMemo(QStringView AName, const void* p, uint32_t Size, uint16_t AType)
{
    if (odfState != 0 || ReadOnly() || CurrentRecord == 0)
        return -1;
    TStructItem* field = MemoField(AName);
    // A null pointer is accepted only with Size 0, which stores an empty memo.
    if (!field || (Size && !p))
        return -1;
    auto memo = OpenMemo(true);
    if (!memo)
        return -1;
    // One writer of the memo file at a time, in this process and in others.
    platform::TFileLockGuard lock(memo->Handle());
    if (!lock.Locked()) {
        qCWarning(lcOdf, "memo file: \"%s\" cannot be locked", qUtf8Printable(odfMemoFile));
        return -1;
    }
    memo->Refresh();
    const TMemoField old = field->fm();
    TMemoField updated = old;
    try {
        // The new chain first: the old one stays in use until no record points at it.
        uint32_t used = Size;
        // used goes in as the byte count to write and comes back as the stored size that becomes
        // mfSize.
        updated.mfPosition = WriteMemo(*memo, p, used);
        updated.mfSize = used;
        updated.mfStyle = uint8_t(AType);
    } catch (const EStreamError&) {
        // WriteMemo gave back what it took; the record still points at the old chain.
        qCWarning(lcOdf, "memo file: cannot store %u bytes in \"%s\"", Size, qUtf8Printable(odfMemoFile));
        return -1;
    }
    field->Setfm(updated);
    // When the record cannot be written, the field gets its old reference back and the new chain
    // is freed; an error while freeing it is ignored, so at worst room is lost.
    if (!WriteBack()) {
        field->Setfm(old);
        try {
            FreeMemoChain(*memo, updated.mfPosition);
        } catch (const EStreamError&) {
        }
        return -1;
    }
    if (old.HasMemo()) {
        try {
            FreeMemoChain(*memo, old.mfPosition);
        } catch (const EStreamError&) {
            // the old chain stays allocated: room is lost, no data
        }
    }
    return 0;
}

// Clears the memo reference of the current record; the old chain is freed only after the cleared
// record is on disk, and the reference is restored if that write fails.
bool TODFFile::DeleteMemo(QStringView AName)
{
    if (odfState != 0 || ReadOnly())
        return false;
    TStructItem* field = MemoField(AName);
    if (!field)
        return false;
    auto memo = OpenMemo(true);
    if (!memo)
        return false;
    platform::TFileLockGuard lock(memo->Handle());
    if (!lock.Locked()) {
        qCWarning(lcOdf, "memo file: \"%s\" cannot be locked", qUtf8Printable(odfMemoFile));
        return false;
    }
    memo->Refresh();
    const TMemoField old = field->fm();
    field->Setfm(TMemoField {});
    if (CurrentRecord == 0)
        return true; // a buffer that belongs to no record owns no chain
    if (!WriteBack()) {
        field->Setfm(old);
        return false;
    }
    if (old.HasMemo()) {
        try {
            FreeMemoChain(*memo, old.mfPosition);
        } catch (const EStreamError&) {
        }
    }
    return true;
}

// From archive version 2 on, mfSize counts a 12-byte block header, so an mfSize of 112 gives 100
// data bytes and a value below 12 gives -1 as damaged; older archives store the data length
// itself.
int64_t TODFFile::ArchiveMemoLength(const TMemoField& memo) const
{
    if (archivedHeader.hdaVersion >= 2)
        return memo.mfSize >= 12 ? int64_t(memo.mfSize) - 12 : -1;
    return memo.mfSize;
}

// An archive is read straight from the table handle at mfPosition, bounded by the file size. A
// plain table reads through the given stream, or through one it opens itself when none is given.
// The buffer is cut to the byte count that ReadMemo reports.
bool TODFFile::ReadMemoData(const TMemoField& memo, QByteArray& data, TCachedFileStream* memoStream)
{
    try {
        if (FArchived) {
            const int64_t length = ArchiveMemoLength(memo);
            if (length < 0 || int64_t(memo.mfPosition) + length > odfHandle->Size())
                return false;
            odfHandle->SetPosition(memo.mfPosition);
            data = odfHandle->ReadBytes(length);
            return true;
        }
        std::unique_ptr<TCachedFileStream> opened;
        TCachedFileStream* stream = memoStream;
        if (!stream) {
            opened = OpenMemo(false);
            stream = opened.get();
        }
        if (!stream)
            return false;
        // Checked before the buffer is allocated, so a damaged size larger than the whole memo
        // file allocates nothing.
        if (memo.mfSize > stream->Size()) {
            qCWarning(lcOdf, "memo file: a memo of %u bytes at offset %u is larger than \"%s\"", memo.mfSize,
                memo.mfPosition, qUtf8Printable(odfMemoFile));
            return false;
        }
        data = QByteArray(qsizetype(memo.mfSize), '\0');
        const int64_t n = ReadMemo(*stream, data.data(), memo.mfSize, memo.mfPosition, memo.mfSize);
        if (n < 0) {
            qCWarning(lcOdf, "memo file: no sound block at offset %u in \"%s\" (%u bytes)", memo.mfPosition,
                qUtf8Printable(odfMemoFile), memo.mfSize);
            return false;
        }
        data.truncate(qsizetype(n));
        return true;
    } catch (const EStreamError&) {
        return false;
    }
}

std::optional<QByteArray> TODFFile::ReadFromMemo(QStringView AName, uint32_t* Size)
{
    // Zeroed first, so that every failure path leaves Size at 0.
    if (Size)
        *Size = 0;
    const TStructItem* field = MemoField(AName);
    if (!field)
        return std::nullopt;
    const TMemoField memo = field->fm();
    if (!memo.HasMemo())
        return std::nullopt;
    QByteArray data;
    if (!ReadMemoData(memo, data))
        return std::nullopt;
    if (Size)
        *Size = uint32_t(data.size());
    return data;
}

uint32_t TODFFile::ReadMemoToStream(TStream* AStream, QStringView AName)
{
    const TStructItem* field = AStream ? MemoField(AName) : nullptr;
    if (!field)
        return 0;
    const TMemoField memo = field->fm();
    if (!memo.HasMemo())
        return 0;
    try {
        if (FArchived) {
            const int64_t length = ArchiveMemoLength(memo);
            // Unlike ReadMemoData, a zero-length archive memo counts as nothing copied.
            if (length <= 0 || int64_t(memo.mfPosition) + length > odfHandle->Size())
                return 0;
            odfHandle->SetPosition(memo.mfPosition);
            return uint32_t(AStream->CopyFrom(*odfHandle, length));
        }
        auto stream = OpenMemo(false);
        if (!stream)
            return 0;
        return CopyMemoToStream(*stream, *AStream, memo.mfPosition, memo.mfSize);
    } catch (const EStreamError&) {
        return 0;
    }
}

uint32_t TODFFile::ReadMemoToFile(const QString& AFile, QStringView AName)
{
    // A file that is open as a table is never overwritten; AFile is created or truncated, and a
    // failed flush reports 0 even when bytes were copied.
    if (!MemoField(AName) || IsOpenTableFile(AFile))
        return 0;
    try {
        TCachedFileStream file(AFile, fmCreate);
        const uint32_t written = ReadMemoToStream(&file, AName);
        return file.Flush() ? written : 0;
    } catch (const EStreamError&) {
        return 0;
    }
}

bool TODFFile::IsMemoContiguous(QStringView AName)
{
    const TStructItem* field = MemoField(AName);
    if (!field || !field->fm().HasMemo())
        return false;
    // An archive keeps each memo as one run of bytes after its kind byte, so it is always
    // contiguous.
    if (FArchived)
        return true;
    const TMemoField memo = field->fm();
    auto stream = OpenMemo(false);
    if (!stream)
        return false;
    try {
        return MemoIsContiguous(*stream, memo.mfPosition, memo.mfSize);
    } catch (const EStreamError&) {
        return false;
    }
}

int64_t TODFFile::MemoPositionInFile(QStringView AName)
{
    const TStructItem* field = MemoField(AName);
    if (!field || !field->fm().HasMemo())
        return -1;
    const TMemoField memo = field->fm();
    // In an archive mfPosition already is the offset of the data; for a plain table the chain
    // start is mapped through MemoDataPosition.
    if (FArchived)
        return memo.mfPosition;
    auto stream = OpenMemo(false);
    if (!stream)
        return -1;
    return MemoDataPosition(*stream, memo.mfPosition);
}

} // namespace mirelo
