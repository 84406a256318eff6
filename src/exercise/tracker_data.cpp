// Tracker data: reading (memory, streams, files, tables, resource packages),
// writing, and reloading the pictures of the last load.

#include "exercise/tracker_data.h"

#include "exercise/exercise_log.h"
#include "graphics/dib_canvas.h"
#include "graphics/large_image.h"
#include "graphics/picture_budget.h"
#include "graphics/resource_file.h"
#include "graphics/vx_dib_obj.h"
#include "odf/odf_comps.h"
#include "odf/odf_file.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/stream.h"
#include "platform/sub_stream.h"

#include <QStringView>

#include <algorithm>

namespace mirelo {

namespace {

// Counts every strip of a set against the budget; false when it passes it.
bool TakeStrips(TPictureBudget& budget, const TLargeImage& set)
{
    // Items the set reports as null are skipped. The loop stops at the first strip the budget
    // refuses.
    for (int32_t i = 0; i < set.SubImageCount(); ++i) {
        const TLargeImageItem* item = set.Item(i);
        if (item && !budget.Take(item->Width(), item->Height()))
            return false;
    }
    return true;
}

// One DEX picture at the reader's position (it reads its own length), cut into
// strips; null with the reason when refused.
std::unique_ptr<TLargeImage> ReadDexPicture(TByteReader& r, TPictureBudget& budget, QString& Why)
{
    // The start offset is kept for the messages, since the reader has moved on by the time a
    // failure is known.
    const size_t at = r.Position();
    TDibObject dib;
    try {
        // The budget goes to the decoder, so the picture counts against it while it is read. A
        // false answer means the bytes are not a DEX block. A decoding error arrives as an
        // exception and is turned into a reason here.
        if (!dib.LoadFromBuffer(r, &budget)) {
            Why = QStringLiteral("tracker data: the picture at offset %1 is no DEX block").arg(at);
            return nullptr;
        }
    } catch (const Exception& e) {
        Why = QStringLiteral("tracker data: the picture at offset %1 does not decode (%2)").arg(at).arg(e.Message());
        return nullptr;
    }
    // A picture that decodes to nothing is refused too, so a set that is returned always has
    // pixels to split.
    if (dib.IsEmpty()) {
        Why = QStringLiteral("tracker data: the picture at offset %1 is empty").arg(at);
        return nullptr;
    }
    auto set = std::make_unique<TLargeImage>(TTrackerModel::kStripSize);
    set->SplitFromDib(dib);
    return set;
}

// A strip set in a block of exactly its size; null with the reason when refused.
std::unique_ptr<TLargeImage> ReadStripSet(
    TByteReader& r, uint32_t size, TPictureBudget& budget, const char* what, QString& Why)
{
    const size_t at = r.Position();
    // The set is parsed from a window of exactly size bytes. The outer reader's error is checked
    // right after, so a size past the end is refused before any strip is parsed.
    TByteReader block = r.Sub(size);
    if (r.Err()) {
        Why = QStringLiteral("tracker data: the %1 block of %2 bytes at offset %3 passes the end of the data")
                  .arg(QLatin1String(what))
                  .arg(size)
                  .arg(at);
        return nullptr;
    }
    auto set = std::make_unique<TLargeImage>(TTrackerModel::kStripSize);
    // Three refusals share one message: a load that answers 0, a set without strips, and strips
    // that pass the budget shared with the block's other picture.
    if (set->LoadFromBuffer(block) == 0 || set->IsEmpty() || !TakeStrips(budget, *set)) {
        Why = QStringLiteral("tracker data: the %1 strips at offset %2 do not read").arg(QLatin1String(what)).arg(at);
        return nullptr;
    }
    return set;
}

// SetUseExtentText must come first, because SetText splits the text into its parts only when that
// flag is already on.
std::unique_ptr<TTrackerItem> NewItem(const TRect& region, const QString& text, bool UseExtentText)
{
    auto item = std::make_unique<TTrackerItem>();
    item->Region = region;
    item->SetUseExtentText(UseExtentText);
    item->SetText(text);
    return item;
}

// Reads a region as four signed 32-bit values in the order Left, Top, Right, Bottom, which is the
// order TTrackerItem::SaveToBuffer writes. A short read is left for the caller to find through the
// reader's error.
TRect ReadRegion(TByteReader& r)
{
    TRect region;
    region.Left = r.I32();
    region.Top = r.I32();
    region.Right = r.I32();
    region.Bottom = r.I32();
    return region;
}

bool ReadFixedItems(TByteReader& r, uint16_t count, bool UseExtentText, TTrackerData& out, QString& Why)
{
    for (uint32_t i = 0; i < count; ++i) {
        const TRect region = ReadRegion(r);
        // The whole fixed field is consumed even when its text ends early, so the next item starts
        // at the right offset.
        const auto text = r.Span(TTrackerItem::kFixedTextSize);
        if (r.Err()) {
            Why = QStringLiteral("tracker data: item %1 of %2 is cut short").arg(i).arg(count);
            return false;
        }
        QString s;
        // Each byte becomes the character with the same code, 0 to 255. The text ends at the first
        // zero byte, or at the end of the field if there is none.
        for (uint8_t b : text) {
            if (b == 0)
                break;
            s.append(QChar(b));
        }
        out.Items.push_back(NewItem(region, s, UseExtentText));
    }
    return true;
}

bool ReadVariableItems(TByteReader& r, uint16_t count, bool UseExtentText, TTrackerData& out, QString& Why)
{
    for (uint32_t i = 0; i < count; ++i) {
        const TRect region = ReadRegion(r);
        // The count is in bytes, not characters. SaveToBuffer writes (length + 1) x 2, which
        // includes the terminating zero.
        const uint16_t n = r.U16();
        const auto bytes = r.Span(n);
        if (r.Err()) {
            Why = QStringLiteral("tracker data: item %1 of %2 is cut short").arg(i).arg(count);
            return false;
        }
        QString s;
        s.reserve(n / 2);
        // Bytes are taken as little-endian pairs, and an odd last byte is ignored. For n = 8
        // holding c, a, t and a zero pair, the text is "cat".
        for (size_t k = 0; k + 1 < bytes.size(); k += 2) {
            const char16_t c = char16_t(bytes[k] | (bytes[k + 1] << 8));
            if (c == 0)
                break;
            s.append(QChar(c));
        }
        out.Items.push_back(NewItem(region, s, UseExtentText));
    }
    return true;
}

} // namespace

std::unique_ptr<TLargeImage> PictureFileToStrips(const QByteArray& bytes, QString& Why)
{
    TBitmap bm;
    // The whole file is decoded into one bitmap with default options. The byte count is the only
    // detail of a failure that is kept.
    if (!DecodePictureWithin(
            bm, std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), {})) {
        Why = QStringLiteral("tracker data: a picture file of %1 bytes does not decode").arg(bytes.size());
        return nullptr;
    }
    auto set = std::make_unique<TLargeImage>(TTrackerModel::kStripSize);
    set->SplitFromBitmap(bm);
    return set;
}

bool ReadTrackerData(TByteReader& r, bool AllowV1, bool UseExtentText, TTrackerData& out, QString& Why)
{
    const uint32_t magic = r.U32();
    if (r.Err()) {
        Why = QStringLiteral("tracker data: %1 bytes hold no magic").arg(r.Size());
        return false;
    }
    // One budget serves both the background and the picture, so the two together must fit it.
    TPictureBudget budget;
    // A version-1 magic is read as version 1 only when the caller allows it; otherwise it falls to
    // the version-2 test and is refused as unknown.
    if (magic == TTrackerModel::kMagic1 && AllowV1) {
        // The version-1 header has 8 bytes before the item count, and they are skipped unread.
        r.Skip(8);
        const uint16_t count = r.U16();
        if (r.Err()) {
            Why = QStringLiteral("tracker data: the version-1 header is cut short");
            return false;
        }
        out.HeaderSize = TTrackerModel::kHeaderSize1;
        out.Picture = ReadDexPicture(r, budget, Why);
        if (!out.Picture)
            return false;
        // Version 1 stores no scale or orientation. SyncScale false keeps the canvas at the scale
        // it already has.
        out.DibScale = 1;
        out.Orient = TTrackerOrientation::dtoVertical;
        out.SyncScale = false;
        return ReadFixedItems(r, count, UseExtentText, out, Why);
    }
    if (magic != TTrackerModel::kMagic2) {
        Why = QStringLiteral("tracker data: unknown magic 0x%1").arg(magic, 8, 16, QLatin1Char('0'));
        return false;
    }
    // The version-2 fields are read in the order GetDataBuffer writes them: total size, picture
    // size, background size, axis, item count, item form, background strips, picture strips,
    // scale.
    r.U32(); // the total size, not read
    const uint32_t picSize = r.U32();
    const uint32_t bkSize = r.U32();
    const uint8_t axis = r.U8();
    const uint16_t count = r.U16();
    const uint16_t form = r.U16();
    const uint16_t bkCount = r.U16();
    const uint16_t picCount = r.U16();
    const uint16_t scale = r.U16();
    if (r.Err()) {
        Why = QStringLiteral("tracker data: the version-2 header is cut short");
        return false;
    }
    out.HeaderSize = TTrackerModel::kHeaderSize2;
    out.BkImageSize = bkSize;
    out.BkImageCount = bkCount;
    out.DibImageCount = picCount;
    // Only an axis byte of 1 means horizontal; any other value reads as vertical.
    out.Orient = axis == 1 ? TTrackerOrientation::dtoHorizontal : TTrackerOrientation::dtoVertical;
    if (scale > TTrackerModel::kMaxBitmapScale) {
        Why = QStringLiteral("tracker data: a bitmap scale of %1 (at most %2)").arg(scale).arg(TTrackerModel::kMaxBitmapScale);
        return false;
    }
    // A stored scale of 0 means 1, and 2 gives a DibScale of 2.0. A scale above kMaxBitmapScale
    // was refused just before.
    out.DibScale = scale < 1 ? 1 : float(scale);
    out.SyncScale = true;
    if (bkSize != 0) {
        // A background strip count of 0 means bkSize bytes of a whole picture file rather than a
        // strip set.
        if (bkCount != 0) {
            out.Background = ReadStripSet(r, bkSize, budget, "background", Why);
        } else {
            const size_t at = r.Position();
            const QByteArray bytes = r.Bytes(bkSize);
            if (r.Err()) {
                Why = QStringLiteral("tracker data: the background block of %1 bytes at offset %2 passes the end")
                          .arg(bkSize)
                          .arg(at);
                return false;
            }
            out.Background = PictureFileToStrips(bytes, Why);
            // A picture file is split without the budget, so its strips are counted here
            // afterwards, and the background is dropped if they pass it.
            if (out.Background && !TakeStrips(budget, *out.Background)) {
                Why = QStringLiteral("tracker data: the pictures are larger than one budget");
                out.Background.reset();
            }
        }
        // A background size other than 0 makes the background required: refusing it refuses the
        // whole block.
        if (!out.Background)
            return false;
    }
    // A picture strip count of 0 means a DEX picture that carries its own length. Any other count
    // means a strip set of exactly picSize bytes.
    out.Picture = picCount != 0 ? ReadStripSet(r, picSize, budget, "picture", Why) : ReadDexPicture(r, budget, Why);
    if (!out.Picture)
        return false;
    // Form 0 stores each text in a fixed field; any other form stores length-prefixed UTF-16,
    // which is what GetDataBuffer writes.
    return form == 0 ? ReadFixedItems(r, count, UseExtentText, out, Why)
                     : ReadVariableItems(r, count, UseExtentText, out, Why);
}

bool GatherTrackerBlock(TStream& f, QByteArray& out, QString& Why)
{
    const int64_t start = f.Position();
    try {
        // The header is copied first and also parsed from that copy, so the gathered bytes begin
        // with it, in the order ReadTrackerData reads.
        out = f.ReadBytes(TTrackerModel::kHeaderSize2);
        TByteReader head(out);
        const uint32_t magic = head.U32();
        if (magic != TTrackerModel::kMagic2) {
            Why = QStringLiteral("tracker data: unknown magic 0x%1 at offset %2")
                      .arg(magic, 8, 16, QLatin1Char('0'))
                      .arg(start);
            return false;
        }
        // Fields that are not needed for sizing are read and dropped so that the later fields are
        // taken at their right offsets.
        head.U32();
        const uint32_t picSize = head.U32();
        const uint32_t bkSize = head.U32();
        head.U8();
        const uint16_t count = head.U16();
        const uint16_t form = head.U16();
        head.U16();
        const uint16_t picCount = head.U16();
        if (bkSize != 0)
            out += f.ReadBytes(bkSize);
        // The picture follows the background. It is either picSize bytes of strips or, with a
        // strip count of 0, a DEX block whose length TDibObject::ReadStoredBlock works out.
        out += picCount != 0 ? f.ReadBytes(picSize) : TDibObject::ReadStoredBlock(f);
        if (form == 0) {
            out += f.ReadBytes(int64_t(count) * TTrackerItem::kFixedSize);
        } else {
            for (uint32_t i = 0; i < count; ++i) {
                // Each variable item starts with 18 bytes: the 16-byte region, then a
                // little-endian byte count at offset 16. A count of 8 makes the item 26 bytes
                // long.
                const QByteArray item = f.ReadBytes(18);
                out += item;
                out += f.ReadBytes(LoadLE<uint16_t>(reinterpret_cast<const uint8_t*>(item.constData()) + 16));
            }
        }
    } catch (const EStreamError&) {
        Why = QStringLiteral("tracker data: the block at offset %1 passes the end of its stream").arg(start);
        return false;
    }
    return true;
}

// --- the model's readers ----------------------------------------------------------

bool TTrackerModel::SetDataBuffer(const QByteArray& ABuffer)
{
    return SetDataBuffer(reinterpret_cast<const uint8_t*>(ABuffer.constData()), size_t(ABuffer.size()));
}

bool TTrackerModel::SetDataBuffer(const uint8_t* Buf, size_t Size)
{
    // Null or empty input clears the model and ends swiping and edit mode, but still answers
    // false.
    if (!Buf || Size == 0) {
        DoStopSwiping();
        FEditMode = false;
        Clear();
        return false;
    }
    TByteReader reader(Buf, Size);
    // The block is parsed into a separate TTrackerData, so a refused block leaves the model
    // untouched.
    TTrackerData data;
    QString why;
    if (!ReadTrackerData(reader, true, FUseExtentText, data, why)) {
        qCWarning(lcExercise).noquote() << why;
        return false;
    }
    Adopt(std::move(data), true);
    return true;
}

bool TTrackerModel::LoadFromStream(TStream& f)
{
    QByteArray bytes;
    QString why;
    TTrackerData data;
    // Only the bytes the header accounts for are gathered. They are then parsed with version 1
    // refused, and sound ids are not set.
    bool ok = GatherTrackerBlock(f, bytes, why);
    if (ok) {
        TByteReader reader(bytes);
        ok = ReadTrackerData(reader, false, FUseExtentText, data, why);
    }
    if (!ok) {
        qCWarning(lcExercise).noquote() << why;
        return false;
    }
    Adopt(std::move(data), false);
    return true;
}

void TTrackerModel::Adopt(TTrackerData&& data, bool ASoundIds)
{
    // Swiping and edit mode end and the model is reset before the new parts move in.
    DoStopSwiping();
    FEditMode = false;
    Reset(false);
    FBkImage = std::move(data.Background);
    FDib = std::move(data.Picture);
    FDibScale = data.DibScale;
    FScrollOrient = data.Orient;
    FList = std::move(data.Items);
    // The header size and the image sizes and strip counts are kept so ReloadImagesFrom can find
    // the pictures in the same data later.
    FHeaderSize = data.HeaderSize;
    FBkImageSize = data.BkImageSize;
    FBkImageCount = data.BkImageCount;
    FDibImageCount = data.DibImageCount;
    // Only version-2 data moves the canvas to the stored scale. The context is prepared again only
    // when that scale differs from the canvas's current one.
    if (data.SyncScale && FDibScale != FDibCanvas->ScaleFactor()) {
        FDibCanvas->SetScaleFactor(FDibScale);
        PrepareContext();
    }
    if (ASoundIds)
        SetSoundIds();
    FOrg = 0;
    FOrigin = {};
    UpdateExtent();
    UpdateScrollbar();
    DoRefreshEvent();
}

void TTrackerModel::ReloadImagesFrom(TStream& f, int64_t ADataPosition)
{
    std::unique_ptr<TLargeImage> background;
    std::unique_ptr<TLargeImage> picture;
    QString why;
    try {
        // The images start right after the header, counted from the position the data was loaded
        // from.
        f.SetPosition(ADataPosition + FHeaderSize);
        TPictureBudget budget;
        if (FBkImageSize != 0) {
            const QByteArray bytes = f.ReadBytes(FBkImageSize);
            if (FBkImageCount != 0) {
                background = std::make_unique<TLargeImage>(kStripSize);
                TByteReader r(bytes);
                // A strip set that loads nothing or passes the budget leaves no background, and no
                // reason is recorded.
                if (background->LoadFromBuffer(r) == 0 || !TakeStrips(budget, *background))
                    background.reset();
            } else {
                background = PictureFileToStrips(bytes, why);
            }
        }
        // The picture is read straight from the stream, so it depends on the position the
        // background read left.
        if (FDibImageCount != 0) {
            picture = std::make_unique<TLargeImage>(kStripSize);
            if (picture->LoadFromStream(f) == 0 || !TakeStrips(budget, *picture))
                picture.reset();
        } else {
            TDibObject dib;
            if (dib.LoadFromStream(f, &budget) && !dib.IsEmpty()) {
                picture = std::make_unique<TLargeImage>(kStripSize);
                picture->SplitFromDib(dib);
            }
        }
    } catch (const Exception& e) {
        why = e.Message();
    }
    // Only a missing picture is reported; a missing background goes without a warning.
    if (!picture)
        qCWarning(lcExercise).noquote()
            << QStringLiteral("tracker data: the pictures at offset %1 do not read again %2").arg(ADataPosition).arg(why);
    // Both images are replaced by what was read, null included. The items stay as they are.
    FBkImage = std::move(background);
    FDib = std::move(picture);
    UpdateExtent();
    DoRefreshEvent();
}

void TTrackerModel::ReleaseImages()
{
    // Only the images are dropped. The stored sizes stay, so ReloadImagesFrom can read them again.
    FBkImage.reset();
    FDib.reset();
}

bool TTrackerModel::LoadFromFile(const QString& AFile)
{
    // An unresolved name or a file that cannot be read within kMaxFileSize throws. A file that
    // reads but does not parse only answers false.
    const auto path = ResolveName(AFile);
    if (!path)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(AFile));
    const auto bytes = platform::ReadFileBounded(*path, kMaxFileSize);
    if (!bytes)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(*path));
    return SetDataBuffer(*bytes);
}

void TTrackerModel::SaveToFile(const QString& AFile) const
{
    const auto path = ResolveName(AFile);
    // The data is written at quality 100 and saved atomically. An unresolved path or a failed save
    // throws, naming the resolved path when there is one.
    if (!path || !platform::SaveFileAtomic(*path, GetDataBuffer(100)))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(path ? *path : AFile));
}

bool TTrackerModel::LoadFromODFMemo(TODFObj* odf, const QString& AFieldname, int32_t ARecNo)
{
    TODFFile* table = odf ? odf->ODF() : nullptr;
    // Record numbers start at 1. A missing or inactive table answers false without moving to any
    // record.
    if (!table || !odf->Active() || ARecNo < 1)
        return false;
    table->Go(uint32_t(ARecNo));
    const auto data = table->ReadFromMemo(AFieldname);
    // An absent or empty memo answers false before SetDataBuffer could clear the model.
    if (!data || data->isEmpty())
        return false;
    return SetDataBuffer(*data);
}

bool TTrackerModel::LoadFromODAMemo(TODFObj* odf, const QString& AFieldname, int32_t ARecNo)
{
    TODFFile* table = odf ? odf->ODF() : nullptr;
    if (!table || !odf->Active() || !table->Archived() || ARecNo < 1)
        return false;
    table->Go(uint32_t(ARecNo));
    const TMemoField memo = table->GetFm(AFieldname);
    TStream* stream = table->ODFStream();
    if (!memo.HasMemo() || !stream)
        return false;
    // the block lies in the table's own file; it cannot reach past its memo
    TSubStream window(*stream, memo.mfPosition, memo.mfSize);
    return LoadFromStream(window);
}

bool TTrackerModel::LoadFromResource(TKRVResourceFile* ARes, int32_t ID)
{
    if (!ARes || !ARes->IsValid())
        return false;
    QString name;
    // The call fills in the resource's name, which is not used.
    const QByteArray data = ARes->GetResourceData(ID, name);
    if (data.isEmpty())
        return false;
    return SetDataBuffer(data);
}

// --- the writer ---------------------------------------------------------------------

uint32_t TTrackerModel::DataSize() const
{
    // Counts the header, both image sizes and at most kMaxItems items, summed in 64 bits and
    // capped at UINT32_MAX. No images and one item "cat" give kHeaderSize2 + 26.
    uint64_t size = kHeaderSize2;
    if (FBkImage)
        size += FBkImage->GetImageSize();
    if (FDib)
        size += FDib->GetImageSize();
    const size_t n = std::min<size_t>(FList.size(), size_t(kMaxItems));
    for (size_t i = 0; i < n; ++i)
        size += FList[i]->DataSize();
    return uint32_t(std::min<uint64_t>(size, UINT32_MAX));
}

QByteArray TTrackerModel::GetDataBuffer(uint16_t Quality) const
{
    if (!FDib || FDib->IsEmpty())
        return {};
    QByteArray background;
    if (FBkImage && !FBkImage->IsEmpty())
        FBkImage->SaveToBuffer(background, Quality);
    QByteArray picture;
    FDib->SaveToBuffer(picture, Quality);
    // the strip counts as written (strips without pixels are left out)
    auto strips = [](const QByteArray& set) -> uint16_t {
        // Reads the 16-bit strip count at byte 8 of a saved set. A buffer shorter than
        // TLargeImage::kHeadSize, such as an empty background, counts as 0 strips.
        return set.size() >= TLargeImage::kHeadSize ? LoadLE<uint16_t>(reinterpret_cast<const uint8_t*>(set.constData()) + 8)
                                                    : 0;
    };
    const uint16_t picStrips = strips(picture);
    if (picStrips == 0)
        return {}; // a count of 0 would read back as a DEX picture
    // Items past kMaxItems are left out, and the count written below is this clamped number.
    const size_t n = std::min<size_t>(FList.size(), size_t(kMaxItems));
    QByteArray items;
    for (size_t i = 0; i < n; ++i)
        FList[i]->SaveToBuffer(items);
    const uint64_t total = uint64_t(kHeaderSize2) + uint64_t(background.size()) + uint64_t(picture.size())
        + uint64_t(items.size());
    QByteArray out;
    out.reserve(qsizetype(total));
    TByteWriter w(out);
    w.U32(kMagic2);
    w.U32(uint32_t(std::min<uint64_t>(total, UINT32_MAX)));
    w.U32(uint32_t(picture.size()));
    w.U32(uint32_t(background.size()));
    w.U8(FScrollOrient == TTrackerOrientation::dtoHorizontal ? 1 : 0);
    w.U16(uint16_t(n));
    // The form is always written as 1, the length-prefixed form that TTrackerItem::SaveToBuffer
    // produces.
    w.U16(1);
    w.U16(strips(background));
    w.U16(picStrips);
    // The scale is rounded and clamped to 0..65535, and ReadTrackerData reads a stored 0 back as
    // 1.
    w.U16(uint16_t(EnsureRange(Round(FDibScale), 0, 65535)));
    // The parts follow the header in the order ReadTrackerData and GatherTrackerBlock expect:
    // background, picture, items.
    w.Bytes(background);
    w.Bytes(picture);
    w.Bytes(items);
    return out;
}

} // namespace mirelo
