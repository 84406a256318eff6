/*
 * Reads and writes filter files through a stream the object owns. Create, CreateMemory and Open
 * set the mode and state, and later calls check them. A writing object gets a header with count 0
 * at offset 0 from StartWriting, appends entries with Write, and has the header rewritten with the
 * running count by Finish, which the destructor also calls. A reading object checks the identifier
 * and the exact length once in Open, and RecordAt then seeks straight to an entry. Caught stream
 * errors become state -1, an uncounted entry, or a 0 result.
 */
#include "odf/odf_filter.h"

#include "odf/odf_log.h"
#include "platform/byte_reader.h"
#include "platform/cached_file_stream.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace mirelo {

namespace {

void WriteFilterHeader(TStream& stream, const TFilterInfo& header)
{
    uint8_t bytes[TFilterInfo::StoredSize] = {};
    // ftiID goes to bytes 0-1 and ftiQuantity to bytes 2-5, little-endian.
    StoreLE(bytes, header.ftiID);
    StoreLE(bytes + 2, header.ftiQuantity);
    stream.SetPosition(0);
    stream.WriteBuffer(bytes, sizeof(bytes));
}

} // namespace

void TODFFilter::StartWriting()
{
    FMode = 1;
    FHeader = TFilterInfo {};
    // Until Finish rewrites the count, a file that holds entries fails Open's length check,
    // because its header still says 0.
    WriteFilterHeader(*FHandle, FHeader);
    FState = 0;
}

std::unique_ptr<TODFFilter> TODFFilter::Create(const QString& Pathname)
{
    std::unique_ptr<TODFFilter> filter(new TODFFilter());
    try {
        filter->FHandle = std::make_unique<TCachedFileStream>(Pathname, fmCreate);
        filter->StartWriting();
    } catch (const EStreamError&) {
        // Dropping the stream makes Finish, and so the destructor, return at once.
        filter->FHandle.reset();
        filter->FState = -1;
    }
    return filter;
}

std::unique_ptr<TODFFilter> TODFFilter::CreateMemory()
{
    std::unique_ptr<TODFFilter> filter(new TODFFilter());
    filter->FHandle = std::make_unique<TMemoryStream>();
    filter->StartWriting();
    return filter;
}

std::unique_ptr<TODFFilter> TODFFilter::Open(const QString& Pathname)
{
    std::unique_ptr<TODFFilter> filter(new TODFFilter());
    filter->FMode = 0;
    try {
        filter->FHandle = std::make_unique<TCachedFileStream>(Pathname, fmOpenRead | fmShareDenyNone);
        TStream& s = *filter->FHandle;
        const int64_t size = s.Size();
        // A file shorter than the header keeps the default state -1 and header, and the warning
        // reports those.
        if (size >= TFilterInfo::StoredSize) {
            s.SetPosition(0);
            filter->FHeader.ftiID = s.ReadU16();
            filter->FHeader.ftiQuantity = s.ReadU32();
            // Example: a count of 3 needs exactly 6 + 12 = 18 bytes. The int64_t cast keeps 4 ×
            // count from overflowing 32 bits.
            const bool valid = filter->FHeader.ftiID == TFilterInfo::Identifier
                && size == TFilterInfo::StoredSize + 4 * int64_t(filter->FHeader.ftiQuantity);
            filter->FState = valid ? 0 : -1;
        }
        if (filter->FState != 0)
            qCWarning(lcOdf, "filter: \"%s\" is no filter file (identifier %u, %u records, %lld bytes)",
                qUtf8Printable(Pathname), filter->FHeader.ftiID, filter->FHeader.ftiQuantity,
                static_cast<long long>(size));
    } catch (const EStreamError&) {
        filter->FState = -1;
    }
    return filter;
}

TODFFilter::~TODFFilter()
{
    try {
        Finish();
    } catch (const EStreamError&) {
        // the header stays as it was; nothing can report it from here
    }
}

void TODFFilter::Write(uint32_t i)
{
    if (FMode != 1 || FState != 0)
        return;
    try {
        // Seeking every time matters because Finish leaves the position just after the header, so
        // a later Write would otherwise overwrite the first entry.
        FHandle->Seek(0, TSeekOrigin::End);
        FHandle->WriteU32(i);
        // Counted only once both the seek and the write have succeeded.
        ++FCount;
    } catch (const EStreamError&) {
        // the entry is not counted
    }
}

void TODFFilter::Finish()
{
    if (FMode != 1 || !FHandle)
        return;
    FHeader.ftiQuantity = FCount;
    WriteFilterHeader(*FHandle, FHeader);
}

uint32_t TODFFilter::RecordAt(uint32_t i)
{
    // In writing mode ftiQuantity stays 0 until Finish, so this returns 0 before then.
    if (FState != 0 || i == 0 || i > FHeader.ftiQuantity)
        return 0;
    try {
        // Entry i starts at 6 + 4(i − 1): i = 1 gives 6 and i = 3 gives 14.
        FHandle->SetPosition(TFilterInfo::StoredSize + 4 * (int64_t(i) - 1));
        return FHandle->ReadU32();
    } catch (const EStreamError&) {
        return 0;
    }
}

} // namespace mirelo
