// TODFFile::Compact: removing the deleted records. The kept records are
// written into a new file beside the table, which replaces the table file by
// an atomic rename only when it is complete and on the disk; until then the
// table file and the open table stay as they were.

#include "odf/odf_file.h"

#include "odf/odf_filter.h"
#include "odf/odf_log.h"
#include "odf/odf_memo.h"
#include "platform/cached_file_stream.h"
#include "platform/exceptions.h"
#include "platform/file_handle.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace mirelo {

namespace {

// Records read or written in one system call.
constexpr int64_t kChunkBytes = int64_t(1) << 20;

} // namespace

int32_t TODFFile::Compact(const TODFProcessingViewProc& viewProcessing)
{
    if (odfState != 0)
        return -1;
    if (ReadOnly() || FArchived || FBaseOffset != 0)
        return -3;
    // Another handle of this process would go on with the replaced file.
    if (OpenTableHandles(odfFileName) > 1) {
        qCWarning(lcOdf, "table: \"%s\" is not compacted while another handle has it open",
            qUtf8Printable(odfFileName));
        return -1;
    }
    if (!WriteBack())
        return -4;

    // The file the name leads to: a link stays a link.
    const QString canonical = QFileInfo(odfFileName).canonicalFilePath();
    const QString target = canonical.isEmpty() ? odfFileName : canonical;
    const uint32_t recSize = odfHeader.hdfRecSize;
    const int32_t fieldCount = odfStructure->Count();
    const int64_t dataOffset = TODFHeader::StoredSize + int64_t(odfFieldSize) * fieldCount;
    if (dataOffset > UINT16_MAX) {
        qCWarning(lcOdf, "table: %d fields of \"%s\" do not fit a version-3 header", fieldCount,
            qUtf8Printable(odfFileName));
        return -4;
    }
    std::vector<int32_t> memoPositions; // of the memo fields in a record
    for (int32_t i = 0; i < fieldCount; ++i) {
        const TODFField& f = odfStructure->Fields(i)->FieldInfo().fiField;
        // a damaged memo field too short for its reference holds no memo
        if (f.ofType == odfMemo && f.ofLength >= TMemoField::StoredSize)
            memoPositions.push_back(f.ofPosition);
    }

    TODFHeader header;
    std::set<uint32_t> freed;    // memo chains of the removed records
    std::set<uint32_t> kept;     // memo chains that kept records use
    bool written = false;
    {
        // No append through another handle slips in between reading and renaming.
        ReleaseCount();
        platform::TFileLockGuard lock(odfHandle->Handle());
        if (!lock.Locked() || !ReadCountsFromFile())
            return -4;
        const platform::TFileHandle& in = odfHandle->Handle();
        const uint32_t records = odfHeader.hdfRecNum;
        const int64_t perChunk = std::max<int64_t>(1, kChunkBytes / recSize);

        // The delete flags decide, not the count in the header (the oldest
        // tables never store it).
        bool anyDeleted = false;
        {
            std::vector<uint8_t> chunk(size_t(perChunk * recSize));
            for (uint32_t first = 1; first <= records && !anyDeleted;) {
                const int64_t n = std::min<int64_t>(perChunk, int64_t(records) - first + 1);
                if (in.PReadAll(chunk.data(), n * recSize, RecordOffset(first)) != n * recSize)
                    return -4;
                for (int64_t k = 0; k < n && !anyDeleted; ++k)
                    anyDeleted = chunk[size_t(k * recSize)] != 0;
                first += uint32_t(n);
            }
        }
        if (!anyDeleted)
            return -5;

        header = odfHeader;
        header.hdVersion = odfVersion3;
        header.hdStructSize = TODFHeader::StoredSize;
        header.hdfStyle = 0;
        header.hdfDeleteds = 0;
        header.hdfOffset = uint16_t(dataOffset);

        struct stat st {};
        const mode_t mode = ::fstat(in.Fd(), &st) == 0 ? (st.st_mode & 07777) : 0644;
        written = platform::SaveFileAtomicWith(target, [&](const QString& tempPath) {
            platform::TFileHandle out;
            if (!out.Open(tempPath, { platform::TOpenAccess::Create, true }) || ::fchmod(out.Fd(), mode) != 0)
                return false;
            // The records first, the header that counts them last.
            std::vector<uint8_t> chunk(size_t(perChunk * recSize));
            std::vector<uint8_t> keep;
            keep.reserve(chunk.size());
            int64_t outPos = dataOffset;
            uint32_t count = 0;
            for (uint32_t first = 1; first <= records;) {
                const int64_t n = std::min<int64_t>(perChunk, int64_t(records) - first + 1);
                if (in.PReadAll(chunk.data(), n * recSize, RecordOffset(first)) != n * recSize)
                    return false;
                keep.clear();
                for (int64_t k = 0; k < n; ++k) {
                    const uint8_t* record = chunk.data() + k * recSize;
                    const bool removed = record[0] != 0;
                    for (int32_t position : memoPositions) {
                        const TMemoField memo = TMemoField::ReadFrom(record + position);
                        if (memo.HasMemo())
                            (removed ? freed : kept).insert(memo.mfPosition);
                    }
                    if (!removed) {
                        keep.insert(keep.end(), record, record + recSize);
                        ++count;
                    }
                    if (viewProcessing)
                        viewProcessing(int32_t(first + k), int32_t(records));
                }
                if (out.PWriteAll(keep.data(), int64_t(keep.size()), outPos) != int64_t(keep.size()))
                    return false;
                outPos += int64_t(keep.size());
                first += uint32_t(n);
            }
            header.hdfRecNum = count;
            std::vector<uint8_t> head(static_cast<size_t>(dataOffset), 0);
            header.WriteTo(head.data());
            for (int32_t i = 0; i < fieldCount; ++i)
                odfStructure->Fields(i)->FieldInfo().fiField.WriteTo(head.data() + TODFHeader::StoredSize
                    + size_t(i) * odfFieldSize);
            return out.PWriteAll(head.data(), int64_t(head.size()), 0) == int64_t(head.size()) && out.Sync();
        });
    }
    if (!written) {
        // The table file was never touched: the table goes on as it was.
        qCWarning(lcOdf, "table: \"%s\" could not be compacted; it is left as it was", qUtf8Printable(odfFileName));
        ReadCountsFromFile();
        return -4;
    }

    // The table goes on with the new file, which holds every field. Index
    // and filter name record numbers that no longer hold.
    for (int32_t i = 0; i < fieldCount; ++i)
        odfStructure->Fields(i)->SetUsedField(true);
    odfHandle.reset();
    odfFilter.reset();
    odfIndexer.reset();
    FIndexFieldType = -1;
    odfHeader = header;
    odfVersion = 3;
    odfQZ = false;
    FDataOffset = dataOffset;
    FHeaderChanged = false;
    CurrentRecord = 0;
    FPosition = 0;
    std::fill(odfBuffer.begin(), odfBuffer.end(), 0);
    odfTempBuffer = odfBuffer;
    try {
        const uint16_t access = fmOpenReadWrite | fmShareDenyNone;
        odfHandle = std::make_unique<TCachedFileStream>(odfFileName, access, FNoFollow);
        odfHandle->Handle().HoldPresence();
    } catch (const EStreamError& e) {
        qCWarning(lcOdf, "table: compacted \"%s\" cannot be opened again: %s", qUtf8Printable(odfFileName),
            qUtf8Printable(e.Message()));
        odfState = -1;
        return -1;
    }

    // The removed records' memo chains, unless a kept record uses one too.
    if (!freed.empty()) {
        auto memo = OpenMemo(true);
        std::optional<platform::TFileLockGuard> lock;
        if (memo)
            lock.emplace(memo->Handle());
        // Without the memo file's lock the removed records' chains stay taken
        // (space lost, nothing wrong).
        if (lock && lock->Locked()) {
            memo->Refresh();
            for (uint32_t position : freed) {
                if (kept.count(position))
                    continue;
                try {
                    FreeMemoChain(*memo, position);
                } catch (const EStreamError&) {
                    qCWarning(lcOdf, "memo file: cannot free the chain at %u in \"%s\"", position,
                        qUtf8Printable(odfMemoFile));
                }
            }
            memo->Flush();
        }
    }
    Go(1);
    return 0;
}

} // namespace mirelo
