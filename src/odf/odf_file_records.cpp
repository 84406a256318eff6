// TODFFile: positions, moving, reading and writing records, blank records,
// the delete flag, filters and the index order.

#include "odf/odf_file.h"

#include "odf/odf_filter.h"
#include "odf/odf_log.h"
#include "odf/odf_procs.h"
#include "odf/odf_seek_nodes.h"
#include "platform/cached_file_stream.h"
#include "platform/exceptions.h"
#include "platform/file_handle.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mirelo {

int64_t TODFFile::RecordOffset(uint32_t record) const
{
    return FDataOffset + (int64_t(record) - 1) * odfHeader.hdfRecSize;
}

uint32_t TODFFile::Reccount() const
{
    if (odfState != 0)
        return 0;
    if (odfFilter && FUseFilter)
        return odfFilter->Header().ftiQuantity;
    if (odfIndexer)
        return odfIndexer->Count();
    return odfHeader.hdfRecNum;
}

uint32_t TODFFile::MapPosition(uint32_t position)
{
    uint32_t record = position;
    if (odfFilter && FUseFilter)
        record = odfFilter->RecordAt(record);
    if (odfIndexer && record != 0) {
        const TSeekNodes::TAllKeys* kept = FReadFromNodes ? FReadFromNodes->AllKeys.get() : nullptr;
        record = kept && kept->Records && record <= kept->Positions ? kept->Records[record - 1]
                                                                    : odfIndexer->RecordAt(record);
    }
    // A filter or index entry past the records reads no record.
    return record <= odfHeader.hdfRecNum ? record : 0;
}

bool TODFFile::WriteBackPending() const
{
    return !ReadOnly() && odfState == 0 && CurrentRecord != 0 && CurrentRecord <= odfHeader.hdfRecNum
        && odfBuffer != odfTempBuffer;
}

bool TODFFile::WriteBack()
{
    ReleaseCount();
    return WriteBackRecord();
}

void TODFFile::ReleaseCount() { FCountLease.Release(); }

bool TODFFile::WriteBackRecord()
{
    if (!WriteBackPending())
        return true;
    try {
        odfHandle->SetPosition(RecordOffset(CurrentRecord));
        odfHandle->WriteBuffer(odfBuffer.data(), int64_t(odfBuffer.size()));
    } catch (const EStreamError&) {
        qCWarning(lcOdf, "table: cannot write record %u of \"%s\"", CurrentRecord, qUtf8Printable(odfFileName));
        return false;
    }
    // The record is in the file; now the deleted count that counts its flag.
    const int32_t flagChange = (odfBuffer[0] != 0 ? 1 : 0) - (odfTempBuffer[0] != 0 ? 1 : 0);
    odfTempBuffer = odfBuffer;
    if (flagChange == 0 || odfQZ)
        return true;
    return UpdateSharedHeader([this, flagChange] {
        if (flagChange > 0 && odfHeader.hdfDeleteds < odfHeader.hdfRecNum)
            ++odfHeader.hdfDeleteds;
        else if (flagChange < 0 && odfHeader.hdfDeleteds > 0)
            --odfHeader.hdfDeleteds;
    });
}

void TODFFile::ReadCurrent()
{
    if (FArchived) {
        ReadArchiveRecord();
        return;
    }
    const char* kept = FReadFromNodes && FReadFromNodes->AllKeys && FReadFromNodes->AllKeys->RecordSize == odfBuffer.size()
        ? FReadFromNodes->AllKeys->RecordBytes(CurrentRecord)
        : nullptr;
    if (kept) {
        std::memcpy(odfBuffer.data(), kept, odfBuffer.size());
    } else {
        try {
            odfHandle->SetPosition(RecordOffset(CurrentRecord));
            odfHandle->ReadBuffer(odfBuffer.data(), int64_t(odfBuffer.size()));
        } catch (const EStreamError&) {
            // the file was cut short behind our back: the record reads blank
            std::fill(odfBuffer.begin(), odfBuffer.end(), 0);
        }
    }
    if (!ReadOnly())
        odfTempBuffer = odfBuffer;
}

namespace {

// Sequential bounded reading of a packed archive record.
class TPackedReader {
public:
    TPackedReader(TStream& stream, int64_t position, int64_t end)
        : FStream(stream)
        , FPosition(position)
        , FEnd(end)
    {
    }

    int64_t Position() const { return FPosition; }
    bool Has(int64_t count) const { return count >= 0 && count <= FEnd - FPosition; }

    bool Read(void* out, int64_t count)
    {
        if (!Has(count))
            return false;
        FStream.SetPosition(FPosition);
        FStream.ReadBuffer(out, count);
        FPosition += count;
        return true;
    }

    bool Skip(int64_t count)
    {
        if (!Has(count))
            return false;
        FPosition += count;
        return true;
    }

    template<typename T>
    bool Value(T& v)
    {
        return Read(&v, sizeof(T));
    }

private:
    TStream& FStream;
    int64_t FPosition;
    int64_t FEnd;
};

} // namespace

// Unpacks record CurrentRecord of an archive. A field that does not fit the
// file, or a memo length below its block header, ends the record: the fields
// after it stay blank. Texts longer than their field are cut.
void TODFFile::ReadArchiveRecord()
{
    std::fill(odfBuffer.begin(), odfBuffer.end(), 0);
    try {
        const int64_t fileSize = odfHandle->Size();
        odfHandle->SetPosition(int64_t(archivedHeader.hdaAddressTableOfset) + 4 * (int64_t(CurrentRecord) - 1));
        const uint32_t address = odfHandle->ReadU32();
        TPackedReader in(*odfHandle, address, fileSize);
        const bool withHeaders = archivedHeader.hdaVersion >= 2;
        for (int32_t i = 0; i < odfStructure->Count(); ++i) {
            const TODFField& f = odfStructure->Fields(i)->FieldInfo().fiField;
            uint8_t* field = odfBuffer.data() + f.ofPosition; // inside the record (checked on opening)
            bool ok = true;
            switch (f.ofType) {
            case odfString: {
                uint16_t n = 0;
                if (!(ok = in.Value(n)))
                    break;
                const int64_t kept = std::min<int64_t>(n, f.ofLength);
                ok = in.Read(field, kept) && in.Skip(n - kept);
                break;
            }
            case odfWideString: {
                uint16_t n = 0;
                if (!(ok = in.Value(n)))
                    break;
                const int64_t kept = std::min<int64_t>(n, f.ofLength / 2 - 1); // room for the terminator
                ok = in.Read(field, 2 * kept) && in.Skip(2 * (int64_t(n) - kept));
                break;
            }
            case odfMemo: {
                uint32_t m = 0;
                if (!(ok = in.Value(m)))
                    break;
                TMemoField memo;
                if (m != 0) {
                    uint8_t kind = 0;
                    const int64_t length = withHeaders ? int64_t(m) - 12 : int64_t(m);
                    if (length < 0 || !in.Value(kind) || in.Position() > int64_t(UINT32_MAX) || !in.Has(length)) {
                        ok = false;
                        break;
                    }
                    memo.mfStyle = kind;
                    memo.mfPosition = uint32_t(in.Position());
                    memo.mfSize = m;
                    in.Skip(length);
                }
                // A damaged memo field shorter than its reference keeps the
                // part that fits.
                uint8_t stored[TMemoField::StoredSize];
                memo.WriteTo(stored);
                std::memcpy(field, stored, std::min<size_t>(sizeof(stored), f.ofLength));
                break;
            }
            default:
                ok = in.Read(field, f.ofLength);
                break;
            }
            if (!ok) {
                qCWarning(lcOdf, "archive: record %u cut off at field %d of %d in \"%s\" (offset %lld)",
                    CurrentRecord, i + 1, odfStructure->Count(), qUtf8Printable(odfFileName),
                    static_cast<long long>(in.Position()));
                break;
            }
        }
    } catch (const EStreamError&) {
        // a cut-off archive: the rest of the record stays blank
        qCWarning(lcOdf, "archive: record %u cut off in \"%s\"", CurrentRecord, qUtf8Printable(odfFileName));
    }
    odfTempBuffer = odfBuffer;
}

void TODFFile::MoveTo(uint32_t Num, bool update, bool follow)
{
    if (odfState != 0 || Num == 0)
        return;
    ReleaseCount();
    // Past the end this handle knows: others may have appended since.
    if (Num > Reccount() && !FArchived && !(odfFilter && FUseFilter) && !odfIndexer)
        ReadCountsFromFile();
    if (Num > Reccount())
        return;
    FPosition = Num;
    if (update)
        WriteBack();
    CurrentRecord = MapPosition(Num);
    if (CurrentRecord != 0) {
        ReadCurrent();
        if (follow)
            FollowRelation();
    } else {
        std::fill(odfBuffer.begin(), odfBuffer.end(), 0);
        odfTempBuffer = odfBuffer;
    }
}

void TODFFile::Go(uint32_t Num) { MoveTo(Num, true, true); }

void TODFFile::GoWithoutUpdate(uint32_t Num) { MoveTo(Num, false, false); }

void TODFFile::MoveWithoutChecks(uint32_t position)
{
    FPosition = position;
    CurrentRecord = MapPosition(position);
    if (CurrentRecord != 0) {
        ReadCurrent();
    } else {
        std::fill(odfBuffer.begin(), odfBuffer.end(), 0);
        odfTempBuffer = odfBuffer;
    }
}

int32_t TODFFile::RecnoWithouFilter(int32_t idx)
{
    if (odfFilter)
        return idx > 0 ? int32_t(odfFilter->RecordAt(uint32_t(idx))) : 0;
    return idx;
}

bool TODFFile::AppendBlank()
{
    if (ReadOnly() || odfState != 0)
        return false;
    // A record whose delete flag changed is written back on its own: its
    // deleted count is changed under the lock, which is let go afterwards.
    if (WriteBackPending() && (odfBuffer[0] != 0) != (odfTempBuffer[0] != 0) && !WriteBack())
        return false;
    // The lease's mutex is held for the whole append, so that the kept lock
    // is not let go halfway; but not while waiting for the lock.
    std::unique_lock guard(FCountLease);
    bool taken = false;
    while (!FCountLease.Held()) {
        guard.unlock();
        // The changed record first, as it stands; then the count is taken
        // from the file under its lock, so that an append through another
        // handle is never overwritten.
        if (!WriteBackRecord())
            return false;
        if (!FCountLease.Take(odfHandle->Handle())) {
            qCWarning(lcOdf, "table: \"%s\" cannot be locked; no record appended", qUtf8Printable(odfFileName));
            return false;
        }
        guard.lock(); // the lease may have run out meanwhile: then again
        taken = true;
    }
    if (taken && !ReadCountsFromFile()) {
        ReleaseCount();
        return false;
    }
    const uint32_t record = odfHeader.hdfRecNum + 1;
    if (record == 0) {
        ReleaseCount();
        return false; // 2^32 records
    }
    // While the lock stays between appends, a changed last record goes out
    // with the blank one in one write.
    const bool joined = WriteBackPending() && CurrentRecord == odfHeader.hdfRecNum;
    if (!joined && !WriteBackRecord()) {
        ReleaseCount();
        return false;
    }
    const size_t recordSize = odfHeader.hdfRecSize;
    std::vector<uint8_t> bytes(joined ? 2 * recordSize : recordSize, 0);
    if (joined)
        std::copy(odfBuffer.begin(), odfBuffer.end(), bytes.begin());
    try {
        // At the place every reader computes, not at the end of the file:
        // bytes after the last record (a cut-off write) are overwritten.
        odfHandle->SetPosition(RecordOffset(joined ? CurrentRecord : record));
        odfHandle->WriteBuffer(bytes.data(), int64_t(bytes.size()));
    } catch (const EStreamError&) {
        qCWarning(lcOdf, "table: cannot append record %u to \"%s\"", record, qUtf8Printable(odfFileName));
        CutAfterRecords();
        ReleaseCount();
        return false;
    }
    if (joined)
        odfTempBuffer = odfBuffer;
    // The record is in the file; only now does the header count it.
    odfHeader.hdfRecNum = record;
    if (!WriteHeader()) {
        odfHeader.hdfRecNum = record - 1;
        CutAfterRecords();
        ReleaseCount();
        return false;
    }
    std::fill(odfBuffer.begin(), odfBuffer.end(), 0);
    odfTempBuffer = odfBuffer;
    CurrentRecord = record;
    FPosition = record;
    // The lock stays only while no other handle has the table open.
    if (odfHandle->Handle().OthersPresent())
        ReleaseCount();
    else
        FCountLease.Renew();
    return true;
}

bool TODFFile::InsertBlank()
{
    if (ReadOnly() || odfState != 0)
        return false;
    if (!WriteBack())
        return false;
    platform::TFileLockGuard lock(odfHandle->Handle());
    if (!lock.Locked() || !ReadCountsFromFile())
        return false;
    // Without a current record the blank record goes first; the gap never
    // opens inside the header or the descriptors.
    const bool noCurrent = CurrentRecord == 0 || CurrentRecord > odfHeader.hdfRecNum;
    const uint32_t record = noCurrent ? 1 : CurrentRecord;
    const int64_t gap = RecordOffset(record);
    if (odfHeader.hdfRecNum == UINT32_MAX || gap > int64_t(UINT32_MAX))
        return false;
    // Bytes past the counted records would move with them: drop them first.
    CutAfterRecords();
    try {
        StreamOpenGap(*odfHandle, uint32_t(gap), odfHeader.hdfRecSize);
    } catch (const EStreamError&) {
        qCWarning(lcOdf, "table: cannot insert a record at %u in \"%s\"", record, qUtf8Printable(odfFileName));
        CutAfterRecords();
        return false;
    }
    ++odfHeader.hdfRecNum;
    if (!WriteHeader()) {
        // The records moved up but the header still has the old count: the
        // file holds one record more than it counts, the last one uncounted.
        --odfHeader.hdfRecNum;
        return false;
    }
    std::fill(odfBuffer.begin(), odfBuffer.end(), 0);
    odfTempBuffer = odfBuffer;
    CurrentRecord = record;
    if (noCurrent)
        FPosition = record;
    return true;
}

bool TODFFile::Flush()
{
    if (odfState != 0 || ReadOnly())
        return false;
    bool ok = WriteBack();
    if (FHeaderChanged)
        ok = UpdateSharedHeader({}) && ok;
    return odfHandle->Flush() && ok;
}

bool TODFFile::Deleted() const
{
    if (odfState != 0 || FArchived || odfBuffer.empty())
        return false;
    return odfBuffer[0] != 0;
}

void TODFFile::SetDeleted(bool AValue)
{
    // Without a current record there is no record to flag, and the count stays.
    if (ReadOnly() || odfState != 0 || CurrentRecord == 0 || Deleted() == AValue)
        return;
    odfBuffer[0] = AValue ? 1 : 0;
    if (AValue) {
        if (odfHeader.hdfDeleteds < odfHeader.hdfRecNum)
            ++odfHeader.hdfDeleteds;
    } else if (odfHeader.hdfDeleteds > 0) {
        --odfHeader.hdfDeleteds;
    }
}

void TODFFile::Remove()
{
    if (ReadOnly() || odfState != 0 || CurrentRecord == 0)
        return;
    for (int32_t i = 0; i < odfStructure->Count(); ++i) {
        const TStructItem* field = odfStructure->Fields(i);
        if (field->FieldType() == odfMemo)
            DeleteMemo(field->Fieldname());
    }
    SetDeleted(true);
    WriteBack();
    if (odfIndexer) {
        // The index position of the current record: with a filter in use,
        // the filter's entry for the current position.
        const uint32_t position = odfFilter && FUseFilter ? odfFilter->RecordAt(FPosition) : FPosition;
        if (position != 0)
            odfIndexer->RemoveAt(position);
    }
    Go(1);
}

void TODFFile::SetFilterTo(const QString& Pathname)
{
    if (odfState != 0)
        return;
    WriteBack();
    odfFilter.reset();
    if (!Pathname.isEmpty()) {
        auto filter = TODFFilter::Open(Pathname);
        if (filter->State() == 0)
            odfFilter = std::move(filter);
    }
    MoveWithoutChecks(1);
}

void TODFFile::SetFilterTo(std::unique_ptr<TODFFilter> AFilter)
{
    if (odfState != 0)
        return;
    WriteBack();
    odfFilter = std::move(AFilter);
    MoveWithoutChecks(1);
}

void TODFFile::SetIndexOrder(std::unique_ptr<IODFIndexOrder> AIndex)
{
    if (odfState != 0)
        return;
    WriteBack();
    odfIndexer = std::move(AIndex);
    FIndexFieldType = GetIndexFieldType();
    MoveWithoutChecks(1);
}

} // namespace mirelo
