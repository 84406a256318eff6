/*
 * Reads a resource package from disk. The constructor checks the signature, that the file is
 * larger than the header, and that the recorded file size matches the real one; only then does it
 * keep the open stream, which is what IsValid reports. Entry and InFile guard every lookup: IDs
 * are checked against both the recorded count and the 1000-slot array, and entry ranges against
 * the recorded size. GetDibObject reads image entries through a window stream. GetResourceData and
 * GetResourceDataStream seek the one shared stream, so each call moves its position.
 */
#include "graphics/resource_file.h"

#include "graphics/graphics_log.h"
#include "graphics/picture_budget.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/sub_stream.h"

namespace mirelo {

namespace {

// The fields are read in file order, and the caller passes exactly kHeaderSize bytes (12 + 1000 x
// 9 = 9012). All 1000 entries are therefore parsed, whatever ResourceCount says.
TResourceFileHeader ParseHeader(const QByteArray& bytes)
{
    TByteReader r(bytes);
    TResourceFileHeader h;
    h.ID = r.U32();
    h.StructSize = r.U16();
    h.FileSize = r.U32();
    h.ResourceCount = r.U16();
    for (TResourceInfo& e : h.Resources) {
        e.Position = r.U32();
        e.Size = r.U32();
        e.Style = r.U8();
    }
    return h;
}

// A failed open becomes null instead of an exception, so both the constructor and
// IsValidResourceFile treat it as "not a package".
std::unique_ptr<TFileStream> OpenShared(const QString& name)
{
    try {
        return std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyNone);
    } catch (const EStreamError&) {
        return nullptr;
    }
}

} // namespace

TKRVResourceFile::TKRVResourceFile(const QString& AFile)
{
    auto file = OpenShared(AFile);
    if (!file)
        return;
    try {
        uint8_t id[4] = {};
        if (file->Read(id, 4) != 4)
            return;
        // Rewinding to offset 0 lets the header read below start at the signature just checked.
        file->SetPosition(0);
        const uint32_t signature = TByteReader(id, 4).U32();
        if (signature != kID && signature != kOldID) {
            LogGraphicsRefusal(QStringLiteral("resource package: signature 0x%1").arg(signature, 0, 16), AFile, 0);
            return;
        }
        const int64_t size = file->Size();
        // The file must be strictly larger than the header, so a file of exactly 9012 bytes is
        // refused as well.
        if (size <= kHeaderSize) {
            LogGraphicsRefusal(QStringLiteral("resource package: no room for the header"), AFile, 0, size);
            return;
        }
        FHeader = ParseHeader(file->ReadBytes(kHeaderSize));
        // Offset 6 in the log is where FileSize lies in the header.
        if (int64_t(FHeader.FileSize) != size) {
            LogGraphicsRefusal(
                QStringLiteral("resource package: recorded size %1 is not the file's").arg(FHeader.FileSize), AFile, 6,
                size);
            // The header is cleared so a refused file keeps no partly read entries; FFile stays
            // null, so the package reports itself not valid.
            FHeader = {};
            return;
        }
    } catch (const EStreamError& e) {
        LogGraphicsRefusal(QStringLiteral("resource package: %1").arg(e.Message()), AFile, 0);
        FHeader = {};
        return;
    }
    // FFile is set only here, so every earlier return leaves the package not valid.
    FOldVersion = FHeader.ID == kOldID;
    FFile = std::move(file);
}

TKRVResourceFile::~TKRVResourceFile() = default;

const TResourceInfo* TKRVResourceFile::Entry(int32_t ID) const
{
    // IDs are 1-based, so ID 1 is Resources[0]. Both limits are needed because ResourceCount comes
    // from the file: with a count of 1200, ID 1100 still gives null.
    if (!IsValid() || ID < 1 || ID > FHeader.ResourceCount || ID > kMaxResources)
        return nullptr;
    return &FHeader.Resources[size_t(ID - 1)];
}

TResourceInfo TKRVResourceFile::Resources(int32_t Index) const
{
    // Unlike Entry, this checks only 1..1000 and not ResourceCount, so slots past the count are
    // returned as parsed.
    if (!IsValid() || Index < 1 || Index > kMaxResources)
        return {};
    return FHeader.Resources[size_t(Index - 1)];
}

bool TKRVResourceFile::InFile(uint64_t position, uint64_t length) const
{
    // Written as a subtraction so the sum cannot overflow; the first test keeps the subtraction
    // from going negative. For example, FileSize 100, position 90, length 20 gives 20 > 10, so
    // false.
    return position <= FHeader.FileSize && length <= FHeader.FileSize - position;
}

std::unique_ptr<TDibObject> TKRVResourceFile::GetDibObject(int32_t ID)
{
    const TResourceInfo* e = Entry(ID);
    // Only styles 0 and 1 are image entries.
    if (!e || e->Style > 1)
        return nullptr;
    auto dib = std::make_unique<TDibObject>(false);
    // Only the start is checked here, with length 0, so an entry starting exactly at the end
    // passes. In that case the object comes back without a picture, not null.
    if (!InFile(e->Position, 0)) {
        LogGraphicsRefusal(QStringLiteral("resource package: entry %1 starts past the end of the file").arg(ID),
            FFile->FileName(), e->Position, e->Size);
        return dib;
    }
    // The entry is read through a window of its recorded size (cut at the
    // file's end), so a damaged entry cannot reach into its neighbour.
    TSubStream entry(*FFile, e->Position, e->Size);
    // An old package has no inset tail, and a failed load returns the object without a picture.
    if (!dib->LoadFromStream(entry) || FOldVersion)
        return dib;
    // A skipped byte, then the cap insets.
    uint8_t tail[17];
    // If fewer than 17 bytes follow the DEX block, the insets are left as the object has them.
    if (entry.Read(tail, sizeof tail) == int64_t(sizeof tail)) {
        TByteReader r(tail + 1, 16);
        TRect insets;
        insets.Left = r.I32();
        insets.Top = r.I32();
        insets.Right = r.I32();
        insets.Bottom = r.I32();
        dib->SetCapInsets(insets);
    }
    return dib;
}

std::unique_ptr<TBitmap> TKRVResourceFile::GetBitmap(int32_t ID)
{
    auto dib = GetDibObject(ID);
    return dib ? dib->TakeImage() : nullptr;
}

QByteArray TKRVResourceFile::GetResourceData(int32_t ID, QString& AName, uint32_t* ADataSize)
{
    // The size is zeroed first so every early return leaves it at 0.
    if (ADataSize)
        *ADataSize = 0;
    const TResourceInfo* e = Entry(ID);
    // Size must exceed the 41-byte name, so at least one data byte follows; a Size of exactly 41
    // gives empty.
    if (!e || e->Size <= uint32_t(kNameSize))
        return {};
    if (!InFile(e->Position, e->Size)) {
        LogGraphicsRefusal(QStringLiteral("resource package: entry %1 passes the end of the file").arg(ID),
            FFile->FileName(), e->Position, e->Size);
        return {};
    }
    try {
        FFile->SetPosition(e->Position);
        const QByteArray name = FFile->ReadBytes(kNameSize);
        // The name ends at its first zero byte; with no zero byte, all 41 bytes are used.
        const qsizetype end = name.indexOf('\0');
        const QByteArray text = end < 0 ? name : name.left(end);
        // Size 100 gives 100 - 41 = 59 data bytes.
        QByteArray data(qsizetype(e->Size - kNameSize), '\0');
        // A file that ends early leaves the rest zero.
        FFile->Read(data.data(), data.size());
        // AName is set only once reading has succeeded, so every failure leaves it untouched.
        AName = QString::fromLatin1(text);
        if (ADataSize)
            *ADataSize = uint32_t(data.size());
        return data;
    } catch (const EStreamError&) {
        return {};
    }
}

TStream* TKRVResourceFile::GetResourceDataStream(int32_t ID)
{
    const TResourceInfo* e = Entry(ID);
    // The max makes the check cover at least the name, even when the recorded Size is smaller than
    // 41.
    if (!e || !InFile(e->Position, std::max<uint64_t>(e->Size, kNameSize)))
        return nullptr;
    // The caller reads from the shared stream, so any later call on this package moves it.
    FFile->SetPosition(int64_t(e->Position) + kNameSize);
    return FFile.get();
}

bool TKRVResourceFile::IsValidResourceFile(const QString& AFile)
{
    auto file = OpenShared(AFile);
    if (!file)
        return false;
    // Only the first 10 bytes (ID, StructSize and FileSize) are read; ResourceCount and the
    // entries are not checked.
    uint8_t head[10];
    if (file->Read(head, sizeof head) != int64_t(sizeof head))
        return false;
    TByteReader r(head, sizeof head);
    const uint32_t id = r.U32();
    const uint16_t structSize = r.U16();
    const uint32_t fileSize = r.U32();
    return (id == kID || id == kOldID) && int64_t(fileSize) == file->Size() && structSize == kHeaderSize;
}

std::unique_ptr<TBitmap> BitmapFromBuffer(const uint8_t* Buffer, size_t Count)
{
    auto bm = std::make_unique<TBitmap>();
    // A null buffer raises the same error as data that does not decode.
    if (!Buffer || !DecodePictureWithin(*bm, std::span(Buffer, Count), TPicturePlace {}))
        throw EInvalidGraphic(QStringLiteral("picture: data in memory does not decode"));
    return bm;
}

} // namespace mirelo
