// TDibObject: reading and writing DEX blocks (current and old layout), picture
// files and device-independent bitmaps.

#include "graphics/vx_dib_obj.h"

#include "graphics/graphics_log.h"
#include "graphics/picture_budget.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/paths.h"
#include "platform/stream.h"
#include "platform/zlib_codec.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace mirelo {

namespace {

// Largest picture file or inflated old-layout block we take into memory.
constexpr int64_t kMaxFileBytes = int64_t(platform::kDefaultInflateCap);

// Header fields in their stored order, read one by one by ParseHeader. Kind is a u16 at offset 12,
// so the u32s after it are not 4-byte aligned.
struct TDexHeader {
    uint32_t Signature = 0;
    uint32_t Version = 0;
    uint32_t TotalSize = 0;
    uint16_t Kind = 0;
    uint32_t PictureBytes = 0;
    uint32_t PlaneBytes = 0;
    uint8_t HeaderSize = 0;
    uint8_t HasFrames = 0;

    bool Valid() const
    {
        // Neither the version nor the kind is checked here; a block with an empty picture block is
        // refused.
        return Signature == TDibObject::kSignature && HeaderSize == TDibObject::kHeaderSize && PictureBytes > 0;
    }
    bool OldLayout() const { return Version < TDibObject::kVersion; }
    // Old-layout blocks take any non-zero flag; current ones exactly 1.
    bool Frames() const { return OldLayout() ? HasFrames != 0 : HasFrames == 1; }
};

// Fewer than 24 bytes make the reader fail. Signature is then zeroed so the header never passes
// Valid.
TDexHeader ParseHeader(std::span<const uint8_t> bytes)
{
    TByteReader r(bytes);
    TDexHeader h;
    h.Signature = r.U32();
    h.Version = r.U32();
    h.TotalSize = r.U32();
    h.Kind = r.U16();
    h.PictureBytes = r.U32();
    h.PlaneBytes = r.U32();
    h.HeaderSize = r.U8();
    h.HasFrames = r.U8();
    if (r.Err())
        h.Signature = 0;
    return h;
}

[[noreturn]] void RaiseInvalid(const char* what)
{
    throw EInvalidGraphic(QStringLiteral("DEX picture: %1").arg(QLatin1String(what)));
}

QString SlashName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

// The whole file, refusing files larger than kMaxFileBytes. Raises EFOpenError
// when it cannot be opened.
QByteArray ReadWholeFile(const QString& name)
{
    // The size is checked before anything is read, so an oversized file is refused without being
    // taken into memory.
    TFileStream f(name, fmOpenRead | fmShareDenyNone);
    const int64_t size = f.Size();
    if (size > kMaxFileBytes)
        throw EInvalidGraphic(QStringLiteral("picture: file too large (%1)").arg(name));
    return f.ReadBytes(size);
}

bool HasDexExtension(const QString& name)
{
    // The extension is compared in lower case, so "A.DEX" and "b.Kqi" both count.
    const QString ext = platform::ExtractFileExt(SlashName(name)).toLower();
    return ext == QLatin1String(".dex") || ext == QLatin1String(".kqi");
}

// The alpha bytes of an old-layout plane: an 8-bit DIB of the picture's size,
// rows bottom first (top first when its height is negative). Empty when the
// DIB does not describe such a plane.
QByteArray OldPlaneBytes(const QByteArray& dib, int32_t width, int32_t height)
{
    TByteReader r(dib);
    const uint32_t headerSize = r.U32();
    const int32_t w = r.I32();
    const int32_t h = r.I32();
    r.U16(); // planes
    // Info header layout: size at 0, width 4, height 8, planes 12, bit count 14. The skips below
    // step over 16..31, putting the colour count at 32.
    const uint16_t bitCount = r.U16();
    r.Skip(12); // compression, image size, resolution x
    r.Skip(4); // resolution y
    const uint32_t clrUsed = r.U32();
    // Refused when the header is shorter than the 40-byte info header or longer than the data.
    // Also refused when it is not 8-bit, has another width, has a height that is neither the
    // picture's nor its negation, or has more than 256 colours.
    if (r.Err() || headerSize < 40 || headerSize > uint32_t(dib.size()) || bitCount != 8 || w != width
        || (h != height && h != -int64_t(height)) || clrUsed > 256)
        return {};
    // The rows start after the header and its colour table, which has 256 entries of 4 bytes when
    // the count is 0. A 40-byte header with count 0 gives offset 1064.
    const uint64_t offset = uint64_t(headerSize) + 4 * uint64_t(clrUsed == 0 ? 256 : clrUsed);
    // Rows are padded to 4 bytes: width 10 gives (80 + 31) / 32 = 3 words, so 12 bytes.
    const uint64_t rowBytes = ((uint64_t(width) * 8 + 31) / 32) * 4;
    // Both checks are done in 64 bits, so a large height times row size cannot wrap and pass.
    if (offset > uint64_t(dib.size()) || rowBytes * uint64_t(height) > uint64_t(dib.size()) - offset)
        return {};
    QByteArray plane(qsizetype(width) * height, Qt::Uninitialized);
    const char* rows = dib.constData() + offset;
    for (int32_t y = 0; y < height; ++y) {
        // Bottom-up storage: with height 4, output row 0 comes from stored row 3.
        const int32_t stored = h < 0 ? y : height - 1 - y;
        // Only width bytes per row are copied, dropping the padding. Each stored index is taken as
        // the alpha byte itself and the colour table is not consulted.
        std::memcpy(plane.data() + qsizetype(y) * width, rows + qsizetype(stored) * qsizetype(rowBytes), size_t(width));
    }
    return plane;
}

} // namespace

// Loading

struct TDibObject::TDecodePlace {
    QString File; // empty: data in memory
    int64_t Picture = 0; // offsets of the picture and plane blocks
    int64_t Plane = 0;
    // Null when the load counts against no budget.
    TPictureBudget* Budget = nullptr;
};

std::unique_ptr<TDibObject> TDibObject::CreateFromFile(const QString& AFilename, bool UseAlphaBuffer)
{
    auto dib = std::make_unique<TDibObject>(UseAlphaBuffer);
    // The load's boolean is dropped. A refused DEX block yields an empty object, not null, while
    // raised errors pass through.
    if (HasDexExtension(AFilename))
        dib->LoadFromDEXFile(AFilename);
    else
        dib->LoadFromFile(AFilename);
    return dib;
}

bool TDibObject::DecodePicture(std::span<const uint8_t> data, const TDecodePlace& place)
{
    auto bm = std::make_unique<TBitmap>();
    // Decodes into a fresh bitmap, so a refused picture leaves the object's current state as it
    // is.
    if (!DecodePictureWithin(*bm, data, TPicturePlace { place.File, place.Picture }, place.Budget))
        return false;
    SetImage(std::move(bm));
    return true;
}

void TDibObject::KeepPlane(QByteArray plane)
{
    // Without plane keeping, the plane only changes the pixels' alpha and is then dropped.
    if (FAlphaBufferNeeded)
        FAlphaBuffer = std::move(plane);
}

void TDibObject::DecodeOldLayout(
    bool zlib, std::span<const uint8_t> picture, std::span<const uint8_t> plane, const TDecodePlace& place)
{
    // The picture span points into this array after inflation, so it must live until the DIB is
    // decoded.
    QByteArray inflated;
    if (zlib) {
        if (!platform::ZInflate(picture.data(), picture.size(), inflated, size_t(kMaxFileBytes))) {
            LogGraphicsRefusal(QStringLiteral("DEX picture: old-layout picture does not inflate"), place.File,
                place.Picture, int64_t(picture.size()));
            RaiseInvalid("old-layout picture does not inflate");
        }
        picture = std::span(reinterpret_cast<const uint8_t*>(inflated.constData()), size_t(inflated.size()));
    }
    auto bm = std::make_unique<TBitmap>();
    if (!DecodeDibWithin(*bm, picture, TPicturePlace { place.File, place.Picture }, place.Budget))
        RaiseInvalid("old-layout picture is not a valid bitmap");
    SetImage(std::move(bm));
    // The inflated picture is released before the plane is inflated, so both are never held at
    // once.
    inflated.clear();
    if (plane.empty())
        return;
    QByteArray dib;
    if (zlib) {
        // Info header, colour table and 8-bit rows of the picture's size.
        const size_t rowBytes = ((size_t(FWidth) * 8 + 31) / 32) * 4;
        // Bound for the inflated plane: 124 + 12 + the 256-entry colour table + the rows. Width
        // 10, height 4 gives 124 + 12 + 1024 + 48 = 1208. A stream inflating past it is refused.
        const size_t bound = 124 + 12 + 256 * 4 + rowBytes * size_t(FHeight);
        if (!platform::ZInflate(plane.data(), plane.size(), dib, bound)) {
            // The picture already decoded is dropped so the raise leaves the object empty.
            Clear();
            LogGraphicsRefusal(QStringLiteral("DEX picture: old-layout plane does not inflate"), place.File,
                place.Plane, int64_t(plane.size()));
            RaiseInvalid("old-layout plane does not inflate");
        }
    } else {
        // Views the stored plane without copying, valid only while the caller's span data lives.
        dib = QByteArray::fromRawData(reinterpret_cast<const char*>(plane.data()), qsizetype(plane.size()));
    }
    QByteArray alpha = OldPlaneBytes(dib, FWidth, FHeight);
    if (alpha.isEmpty())
        return; // not a plane of this picture: the pixels keep their alpha
    ApplyAlphaPlane(reinterpret_cast<const uint8_t*>(alpha.constData()));
    KeepPlane(std::move(alpha));
}

void TDibObject::DecodeBlocks(uint32_t version, uint16_t kind, std::span<const uint8_t> picture,
    std::span<const uint8_t> plane, const TDecodePlace& place)
{
    if (version < kVersion) {
        // Only version 0x00020000 holds zlib streams. Older versions hold the DIB and plane raw.
        DecodeOldLayout(version == kVersionZlib, picture, plane, place);
        return;
    }
    if (!DecodePicture(picture, place))
        RaiseInvalid("picture block does not decode");
    if (!plane.empty()) {
        QByteArray alpha;
        // Exactly one byte per pixel, or no plane at all.
        if (platform::ZInflateExact(plane.data(), plane.size(), size_t(FWidth) * size_t(FHeight), alpha)) {
            ApplyAlphaPlane(reinterpret_cast<const uint8_t*>(alpha.constData()));
            KeepPlane(std::move(alpha));
        } else {
            LogGraphicsRefusal(QStringLiteral("DEX picture: alpha plane does not inflate to one byte per pixel"),
                place.File, place.Plane, int64_t(plane.size()));
        }
    } else if (kind == kKindPNG && FAlphaBufferNeeded) {
        CreateAlphaBuffer();
    }
}

bool TDibObject::ReadBlock(TByteReader& reader, const QString& file, int64_t base, TPictureBudget* budget)
{
    // Clearing first is what lets every exit leave the object either empty or holding the new
    // picture.
    Clear();
    FOldFormat = false;
    // Work on a copy: the caller's reader moves only after a successful read.
    TByteReader r(reader.Data() + reader.Position(), reader.Remaining());
    const TDexHeader h = ParseHeader(r.Span(kHeaderSize));
    if (!h.Valid()) {
        LogGraphicsRefusal(QStringLiteral("DEX picture: invalid header"), file, base);
        return false;
    }
    // One error check covers both spans: if either passes the end, the block is refused with the
    // caller's reader unmoved.
    const auto picture = r.Span(h.PictureBytes);
    const auto plane = r.Span(h.PlaneBytes);
    if (r.Err()) {
        LogGraphicsRefusal(QStringLiteral("DEX picture: picture and plane blocks pass the end of the data"), file,
            base, int64_t(h.PictureBytes) + int64_t(h.PlaneBytes));
        return false;
    }
    // Stream offsets for the logs: with base 100 and a 500-byte picture, the picture is at 124 and
    // the plane at 624.
    const TDecodePlace place { file, base + kHeaderSize, base + kHeaderSize + int64_t(h.PictureBytes), budget };
    try {
        DecodeBlocks(h.Version, h.Kind, picture, plane, place);
    } catch (const EInvalidGraphic&) {
        Clear();
        // Only a current-layout PNG block without a plane is forgiven. Old layouts, blocks with a
        // plane and JPEG-kind blocks raise to the caller.
        if (h.OldLayout() || h.PlaneBytes != 0 || h.Kind != kKindPNG)
            throw;
        // A PNG picture that does not decode leaves the object empty; its frame
        // list is still stepped over so that the next block is found.
        if (h.Frames()) {
            TDexFrameList skipped;
            if (skipped.LoadFromBuffer(r) == 0) {
                LogGraphicsRefusal(
                    QStringLiteral("DEX picture: damaged frame list"), file, base + int64_t(r.Position()));
                return false;
            }
        }
        // Moves the caller past header, picture, plane and, when present, the frame list.
        reader.Skip(r.Position());
        return true;
    }
    if (h.Frames()) {
        FFrames = std::make_unique<TDexFrameList>();
        // A damaged frame list also discards the picture just decoded, and the reader is not
        // moved.
        if (FFrames->LoadFromBuffer(r) == 0) {
            LogGraphicsRefusal(QStringLiteral("DEX picture: damaged frame list"), file, base + int64_t(r.Position()));
            Clear();
            return false;
        }
    }
    // Marked only after the whole block, frames included, was read.
    FOldFormat = h.OldLayout();
    reader.Skip(r.Position());
    return true;
}

bool TDibObject::LoadFromBuffer(TByteReader& reader, TPictureBudget* budget)
{
    // The reader's position serves as the block's offset in refusal lines. An empty file name
    // marks data in memory.
    return ReadBlock(reader, QString(), int64_t(reader.Position()), budget);
}

QByteArray TDibObject::ReadStoredBlock(TStream& f)
{
    QByteArray bytes(kHeaderSize, '\0');
    // A short or failed read shrinks the array to what arrived, negative counts as 0. Such a
    // header then fails Valid.
    bytes.resize(qsizetype(std::max<int64_t>(0, f.Read(bytes.data(), kHeaderSize))));
    const TDexHeader h
        = ParseHeader(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
    if (!h.Valid())
        return bytes;
    const int64_t blocks = int64_t(h.PictureBytes) + int64_t(h.PlaneBytes);
    // The 64-bit sum of two u32s cannot wrap. Comparing it with what remains keeps a false size
    // from allocating.
    if (blocks > f.Size() - f.Position())
        return bytes;
    bytes += f.ReadBytes(blocks);
    if (h.Frames())
        bytes += TDexFrameList::ReadStoredList(f);
    return bytes;
}

int64_t TDibObject::StoredBlockSize(TStream& f)
{
    uint8_t head[kHeaderSize];
    // Exactly 24 bytes are needed; a shorter read answers -1.
    if (f.Read(head, kHeaderSize) != kHeaderSize)
        return -1;
    const TDexHeader h = ParseHeader(head);
    if (!h.Valid())
        return -1;
    const int64_t blocks = int64_t(h.PictureBytes) + int64_t(h.PlaneBytes);
    if (blocks > f.Size() - f.Position())
        return -1;
    // The picture and plane blocks are skipped without being read.
    f.Seek(blocks, TSeekOrigin::Current);
    int64_t size = kHeaderSize + blocks;
    if (h.Frames()) {
        const QByteArray list = TDexFrameList::ReadStoredList(f);
        TByteReader r(list);
        TDexFrameList check;
        // The list must parse and consume exactly the bytes ReadStoredList took, so the two agree
        // on where the block ends.
        if (check.LoadFromBuffer(r) == 0 || r.Position() != size_t(list.size()))
            return -1;
        size += list.size();
    }
    return size;
}

bool TDibObject::LoadFromStream(TStream& f, TPictureBudget* budget)
{
    Clear();
    FOldFormat = false;
    // Kept to set the final position, and as the offset named in refusal lines.
    const int64_t start = f.Position();
    const QByteArray bytes = ReadStoredBlock(f);
    TByteReader r(bytes);
    bool ok = false;
    try {
        ok = ReadBlock(r, StreamFileName(f), start, budget);
    } catch (...) {
        // On a raise the stream is left after every byte this load read.
        f.SetPosition(start + int64_t(bytes.size()));
        throw;
    }
    // Only blocks read from memory are marked as the old layout.
    FOldFormat = false;
    // After the block, or after the header when the block was refused.
    f.SetPosition(start + (ok ? int64_t(r.Position()) : std::min<int64_t>(bytes.size(), kHeaderSize)));
    return ok;
}

bool TDibObject::LoadFromDEXFile(const QString& AName)
{
    TFileStream f(SlashName(AName), fmOpenRead | fmShareDenyNone);
    return LoadFromStream(f);
}

bool TDibObject::LoadFromFile(const QString& AName)
{
    Clear();
    FOldFormat = false;
    const QString name = SlashName(AName);
    // No budget here: only the limits inside the decode apply.
    const QByteArray bytes = ReadWholeFile(name);
    const TDecodePlace place { name, 0, 0, nullptr };
    if (!DecodePicture(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), place))
        throw EInvalidGraphic(QStringLiteral("picture: cannot decode %1").arg(name));
    if (FAlphaBufferNeeded)
        CreateAlphaBuffer();
    return !IsEmpty();
}

void TDibObject::AssignDib(const uint8_t* p, uint32_t dataSize)
{
    Clear();
    auto bm = std::make_unique<TBitmap>();
    // A null pointer is refused before any decode, with an empty place and no budget.
    if (!p || !DecodeDibWithin(*bm, std::span(p, dataSize), TPicturePlace {}))
        RaiseInvalid("not a valid device-independent bitmap");
    SetImage(std::move(bm));
    if (FAlphaBufferNeeded)
        CreateAlphaBuffer();
}

void TDibObject::AssignBitmap(std::unique_ptr<TBitmap> bm)
{
    Clear();
    SetImage(std::move(bm));
    if (FAlphaBufferNeeded)
        CreateAlphaBuffer();
}

void TDibObject::BorrowBitmap(TBitmap& bm)
{
    // Clear would destroy the bitmap being borrowed and leave FImage dangling. Moving it out first
    // keeps it alive and owned.
    if (&bm == FOwnedImage.get()) {
        // Already ours: it stays owned through the clearing.
        auto keep = std::move(FOwnedImage);
        Clear();
        SetImage(std::move(keep));
    } else {
        Clear();
        // FOwnedImage is null after Clear, so OwnImage answers false from here on.
        FImage = &bm;
        TakeSizes();
    }
    if (FAlphaBufferNeeded)
        CreateAlphaBuffer();
}

void TDibObject::MakeFramesFromFiles(const QStringList* Files)
{
    Clear();
    if (!Files || Files->isEmpty())
        return;
    // All pictures are held at once: together they keep within one set's budget.
    TPictureBudget budget;
    std::vector<TBitmap> pictures;
    int32_t cellWidth = 0;
    int32_t height = 0;
    for (const QString& file : *Files) {
        const QString name = SlashName(file);
        // Missing files are skipped, and so are files that fail to open, read or decode, or that
        // break the budget.
        if (!QFileInfo(name).isFile())
            continue;
        TBitmap bm;
        try {
            const QByteArray bytes = ReadWholeFile(name);
            if (!DecodePictureWithin(bm,
                    std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())),
                    TPicturePlace { name, 0 }, &budget))
                continue;
        } catch (const EStreamError&) {
            continue;
        } catch (const EInvalidGraphic&) {
            continue;
        }
        cellWidth = std::max(cellWidth, bm.Width());
        // Every cell is as wide as the widest picture and the strip as tall as the tallest. Widths
        // 40, 64 and 50 make 64-pixel cells and a 192-pixel strip.
        height = std::max(height, bm.Height());
        pictures.push_back(std::move(bm));
    }
    if (pictures.empty())
        return;
    const int64_t stripWidth = int64_t(cellWidth) * int64_t(pictures.size());
    // The width is computed in 64 bits so many wide pictures cannot wrap before the size test.
    if (!PictureFits(stripWidth, height)) {
        LogGraphicsRefusal(QStringLiteral("frames from files: strip of %1 x %2 is larger than a picture may be")
                               .arg(stripWidth)
                               .arg(height),
            Files->first(), 0, int64_t(pictures.size()));
        return;
    }
    auto strip = std::make_unique<TBitmap>(int32_t(stripWidth), height);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const TBitmap& bm = pictures[i];
        for (int32_t y = 0; y < bm.Height(); ++y)
            std::memcpy(strip->ScanLine(y) + i * size_t(cellWidth), bm.ScanLine(y), size_t(bm.Width()) * 4);
    }
    SetImage(std::move(strip));
    // The plane is built here whether or not the object keeps planes.
    CreateAlphaBuffer();
}

// Writing

uint32_t TDibObject::WriteDex(QByteArray& out, uint16_t Quality) const
{
    if (!FImage || FImage->IsEmpty())
        return 0;
    QByteArray picture;
    QByteArray plane;
    uint16_t kind;
    // The PNG form keeps its alpha in the PNG itself and writes no plane.
    if (Quality >= 100) {
        kind = kKindPNG;
        if (!FImage->Encode(picture, "PNG"))
            return 0;
    } else {
        kind = kKindJPEG;
        // The colours without their alpha; the alpha goes into the plane.
        const TBitmap opaque = FImage->OpaqueCopy();
        if (!opaque.Encode(picture, "JPG", Quality))
            return 0;
        // With kept planes the stored plane is written as it is, and none when it is empty.
        // Otherwise a temporary object borrowing the bitmap measures one.
        if (FAlphaBufferNeeded) {
            if (!FAlphaBuffer.isEmpty())
                plane = platform::ZDeflate(FAlphaBuffer.constData(), size_t(FAlphaBuffer.size()));
        } else {
            TDibObject measure;
            measure.BorrowBitmap(*FImage);
            measure.CreateAlphaBuffer();
            if (!measure.FAlphaBuffer.isEmpty())
                plane = platform::ZDeflate(measure.FAlphaBuffer.constData(), size_t(measure.FAlphaBuffer.size()));
        }
    }
    QByteArray frames;
    // An empty table writes no list, and the has-frames byte is 0.
    if (FFrames && FFrames->Count() > 0)
        FFrames->SaveToBuffer(frames);
    const uint64_t total
        = uint64_t(kHeaderSize) + uint64_t(picture.size()) + uint64_t(plane.size()) + uint64_t(frames.size());
    // The total must fit the header's u32 size field; anything larger writes nothing and answers
    // 0.
    if (total > UINT32_MAX)
        return 0;
    out.reserve(out.size() + qsizetype(total));
    TByteWriter w(out);
    w.U32(kSignature);
    w.U32(kVersion);
    w.U32(uint32_t(total));
    w.U16(kind);
    w.U32(uint32_t(picture.size()));
    w.U32(uint32_t(plane.size()));
    w.U8(uint8_t(kHeaderSize));
    // Writes exactly 1, the only value Frames accepts for the current layout.
    w.U8(frames.isEmpty() ? 0 : 1);
    w.Bytes(picture);
    w.Bytes(plane);
    w.Bytes(frames);
    return uint32_t(total);
}

uint32_t TDibObject::SaveDexToBuffer(QByteArray& out, uint16_t Quality) const { return WriteDex(out, Quality); }

uint32_t TDibObject::GetDEXSize(uint16_t Quality)
{
    QByteArray bytes;
    // The whole block is encoded just to measure it, then thrown away.
    return WriteDex(bytes, Quality);
}

uint32_t TDibObject::SaveDibExToStream(TStream& f, uint16_t Quality)
{
    QByteArray bytes;
    const uint32_t size = WriteDex(bytes, Quality);
    if (size == 0)
        return 0;
    try {
        f.WriteBytes(bytes);
    } catch (const EStreamError&) {
        return 0;
    }
    return size;
}

bool TDibObject::SaveToDexFile(const QString& AName, uint16_t Quality)
{
    QByteArray bytes;
    // Nothing to write: leave an existing file alone.
    if (WriteDex(bytes, Quality) == 0)
        return false;
    // The file is created or emptied only once there are bytes to write.
    TFileStream f(SlashName(AName), fmCreate);
    try {
        f.WriteBytes(bytes);
    } catch (const EStreamError&) {
        return false;
    }
    return true;
}

bool TDibObject::SaveToFile(const QString& AName)
{
    if (HasDexExtension(AName))
        return SaveToDexFile(AName, 100);
    if (!FImage || FImage->IsEmpty())
        return false;
    const QString name = SlashName(AName);
    // The extension without its dot, in lower case, names the codec: "shot.PNG" gives "png".
    const QByteArray format = platform::ExtractFileExt(name).mid(1).toLower().toLatin1();
    QByteArray bytes;
    // A name without an extension, or a format the codecs refuse, writes nothing.
    if (format.isEmpty() || !FImage->Encode(bytes, format.constData()))
        return false;
    try {
        TFileStream f(name, fmCreate);
        f.WriteBytes(bytes);
    } catch (const EStreamError&) {
        return false;
    }
    return true;
}

} // namespace mirelo
