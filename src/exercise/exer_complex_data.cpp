// The worksheet data: item records, the picture part, the whole block and its
// files.

#include "exercise/exer_complex.h"

#include "base/general_types.h"
#include "exercise/exercise_log.h"
#include "graphics/large_image.h"
#include "graphics/picture_budget.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"
#include "platform/codepage.h"
#include "platform/files.h"

#include <algorithm>
#include <cstring>

namespace mirelo {

namespace {

// Largest worksheet file read into memory.
constexpr int64_t kMaxDataFile = int64_t(512) * 1024 * 1024;

// Writes one warning to the exercise log category for each refusal; noquote leaves the reason text
// without quotes.
void LogRefusal(const QString& what)
{
    qCWarning(lcExercise).noquote() << QStringLiteral("worksheet data refused: %1").arg(what);
}

} // namespace

// --- item records --------------------------------------------------------------

uint32_t TExerComplexItem::GetSize() const
{
    // This is the sum UpdateTextSize gives: 2 bytes per UTF-16 unit plus a zero unit. A
    // 3-character text makes 23 + 8 = 31 bytes, and an empty text makes 23.
    return kRecordHead + (frText.isEmpty() ? 0 : uint32_t(frText.size()) * 2 + 2);
}

void TExerComplexItem::WriteToBuffer(TByteWriter& w)
{
    // The size is recomputed first so it always matches the units written below. WriteItems has
    // already refused texts over kMaxTextUnits, so 2 x 32766 + 2 = 65534 still fits the u16.
    UpdateTextSize();
    w.U8(uint8_t(frStyle));
    w.I32(frRegion.Left);
    w.I32(frRegion.Top);
    w.I32(frRegion.Right);
    w.I32(frRegion.Bottom);
    w.I32(frData);
    w.U16(frTextSize);
    // An empty text writes only its zero size and no zero unit, which is what a reader expects
    // from a size of 0.
    if (frTextSize == 0)
        return;
    for (const QChar c : frText)
        w.U16(c.unicode());
    w.U16(0);
}

std::unique_ptr<TExerComplexItem> TExerComplexItem::ReadFromBuffer(TExerComplexModel* AParent, TByteReader& r)
{
    const uint8_t type = r.U8();
    TRect region;
    region.Left = r.I32();
    region.Top = r.I32();
    region.Right = r.I32();
    region.Bottom = r.I32();
    const int32_t data = r.I32();
    const uint16_t textSize = r.U16();
    // Every field is read before the one error check. A failed read sets the reader's error, so a
    // record cut short anywhere, text included, gives null.
    const std::span<const uint8_t> text = r.Span(textSize);
    if (r.Err())
        return nullptr;
    auto item = std::make_unique<TExerComplexItem>(AParent);
    // The type byte is taken as it stands; a value outside the known types gets no answer field in
    // CreateEdit.
    item->frStyle = TExerComplexItemType(type);
    for (int32_t* v : { &region.Left, &region.Top, &region.Right, &region.Bottom })
        *v = std::clamp(*v, -kMaxCoordinate, kMaxCoordinate);
    // Swapped edges are normalised: left 100 and right 40 give 40..100.
    item->frRegion = { std::min(region.Left, region.Right), std::min(region.Top, region.Bottom),
        std::max(region.Left, region.Right), std::max(region.Top, region.Bottom) };
    item->frData = data;
    QString s;
    s.reserve(qsizetype(text.size() / 2));
    // A lone byte at the end is ignored and decoding stops at the first zero unit. SetText then
    // recomputes the size from what was decoded: ten bytes holding a, b, 0, c, 0 give "ab" and
    // size 6.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const char16_t unit = char16_t(text[i] | text[i + 1] << 8);
        if (unit == 0)
            break;
        s.append(QChar(unit));
    }
    item->SetText(s);
    return item;
}

bool TExerComplexModel::WriteItems(TByteWriter& w)
{
    // The count goes into a u16 header field, so more than 65535 items cannot be counted.
    if (FList.size() > size_t(kMaxItems)) {
        LogRefusal(QStringLiteral("%1 items, more than the data can count").arg(FList.size()));
        return false;
    }
    // Every text is checked before any record is written, so a refusal appends no item bytes at
    // all.
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->frText.size() > TExerComplexItem::kMaxTextUnits) {
            LogRefusal(QStringLiteral("the text of item %1 is longer than %2 characters")
                           .arg(i)
                           .arg(TExerComplexItem::kMaxTextUnits));
            return false;
        }
    for (const auto& p : FList)
        p->WriteToBuffer(w);
    return true;
}

bool TExerComplexModel::ReadItemRecords(
    TByteReader& r, uint32_t ACount, std::vector<std::unique_ptr<TExerComplexItem>>& AItems)
{
    // Each record needs at least 23 bytes, so a count the remaining bytes cannot hold is refused
    // before the reserve. For example, 65535 records need 1,507,305 bytes. The product is taken in
    // 64 bits.
    if (uint64_t(ACount) * TExerComplexItem::kRecordHead > r.Remaining())
        return false;
    AItems.reserve(ACount);
    for (uint32_t i = 0; i < ACount; ++i) {
        // Items are read without a parent, so CreateEdit builds nothing for them until TakeItems.
        auto item = TExerComplexItem::ReadFromBuffer(nullptr, r);
        if (!item)
            return false;
        AItems.push_back(std::move(item));
    }
    return true;
}

void TExerComplexModel::TakeItems(std::vector<std::unique_ptr<TExerComplexItem>>& AItems)
{
    for (auto& item : AItems) {
        // The parent must be set before CreateEdit, which returns at once for an item that has
        // none.
        item->FParent = this;
        // An item left out here is destroyed by the clear below.
        if (!item->CreateEdit())
            continue;
        if (item->frEditor)
            item->frEditor->Tag = intptr_t(FList.size());
        FList.push_back(std::move(item));
    }
    AItems.clear();
}

// --- the picture part ------------------------------------------------------------

std::unique_ptr<TLargeImage> TExerComplexModel::ReadPicture(
    TByteReader& r, bool ALargeForm, uint32_t ASize, int32_t AStripLimit, TPictureBudget& ABudget)
{
    auto picture = std::make_unique<TLargeImage>(AStripLimit);
    if (ALargeForm) {
        // A size past the remaining bytes is refused before a sub-reader is cut.
        if (ASize > r.Remaining())
            return nullptr;
        TByteReader part = r.Sub(ASize);
        // LoadFromBuffer answers 0 when the record does not read.
        if (picture->LoadFromBuffer(part) == 0)
            return nullptr;
        return picture;
    }
    TDibObject dib(false);
    // An exception from decoding the DEX block becomes a null picture instead of leaving the
    // loader. The budget is handed to the decoder.
    try {
        if (!dib.LoadFromBuffer(r, &ABudget))
            return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
    picture->SplitFromDib(dib);
    return picture;
}

// --- the whole block ---------------------------------------------------------------

QByteArray TExerComplexModel::GetDataBuffer(uint16_t Quality)
{
    // Without a picture the format has nothing to write.
    if (!HasPicture())
        return {};
    QByteArray items;
    TByteWriter iw(items);
    // Items go into their own buffer first: a refusal returns before any header byte exists, and
    // their size is known for the total.
    if (!WriteItems(iw))
        return {};
    QByteArray picture;
    const uint32_t pictureSize = FDib->SaveToBuffer(picture, Quality);
    // The header's picture size must equal the bytes that follow, because a reader takes exactly
    // that many for the picture part.
    if (pictureSize == 0 || uint32_t(picture.size()) != pictureSize)
        return {};
    // The name ends at a zero character and after 255 characters; its length
    // field counts the bytes written and their zero byte.
    QString family = FFont.Family();
    if (const qsizetype nul = family.indexOf(QChar(0)); nul >= 0)
        family.truncate(nul);
    // With at most 255 characters, each one byte in Windows-1252, the length field written below
    // is at most 256, the largest SetDataBuffer accepts.
    family.truncate(kMaxFontName);
    const QByteArray name = platform::StringToCp1252(family);

    QByteArray out;
    TByteWriter w(out);
    char signature[6] = {};
    std::memcpy(signature, "KRVDF", 5);
    w.Bytes(signature, sizeof signature);
    // The total is the 23-byte header plus the name bytes, their zero byte, the picture and the
    // items.
    w.U32(uint32_t(kHeaderSize + name.size() + 1 + picture.size() + items.size()));
    w.U32(pictureSize);
    w.U16(uint16_t(FList.size()));
    w.U8(FStyle);
    // The point size is truncated and clamped: 12.7 writes 12, and a negative size writes 0.
    w.U16(uint16_t(std::clamp<int64_t>(Trunc64(FFont.Size()), 0, UINT16_MAX)));
    w.U16(uint16_t(name.size() + 1));
    // The form byte only tells the large image from a DEX block: a picture of
    // more than 255 strips still says it has strips.
    w.U8(uint8_t(std::min<int32_t>(FDib->SubImageCount(), 255)));
    // The scale is rounded and clamped: 0.4 writes 1, and 300 writes 255.
    w.U8(uint8_t(std::clamp(Round(FDibScale), 1, 255)));
    w.Bytes(name);
    w.U8(0);
    w.Bytes(picture);
    w.Bytes(items);
    return out;
}

bool TExerComplexModel::SetDataBuffer(const uint8_t* Buf, size_t Size)
{
    // Null or empty data clears the worksheet, updates the scroll range and redraws, yet still
    // answers false.
    if (!Buf || Size == 0) {
        ClearAll();
        UpdateScrollbar();
        DoRefreshEvent();
        return false;
    }
    TByteReader r(Buf, Size);
    char signature[6];
    // The header fields are read in sequence; a buffer shorter than 23 bytes sets the reader's
    // error, which is checked once below.
    r.Read(signature, sizeof signature);
    r.U32(); // total size
    const uint32_t pictureSize = r.U32();
    const uint16_t count = r.U16();
    r.U8(); // style
    const uint16_t fontSize = r.U16();
    const uint16_t nameLength = r.U16();
    const uint8_t form = r.U8();
    const uint8_t scale = r.U8();
    if (r.Err()) {
        LogRefusal(QStringLiteral("shorter than its header"));
        return false;
    }
    const QString sig = AnsiArrayToStr(signature);
    if (sig != u"KRVDF" && sig != u"WQXDF") {
        LogRefusal(QStringLiteral("unknown signature"));
        return false;
    }
    if (nameLength > 256) {
        LogRefusal(QStringLiteral("font name of %1 bytes").arg(nameLength));
        return false;
    }
    const std::span<const uint8_t> nameBytes = r.Span(nameLength);
    TPictureBudget budget;
    // When the name bytes did not fit, the picture is not tried at all.
    std::unique_ptr<TLargeImage> picture
        = r.Err() ? nullptr : ReadPicture(r, form != 0, pictureSize, kStripLimit, budget);
    if (!picture) {
        LogRefusal(QStringLiteral("the picture does not read"));
        return false;
    }
    std::vector<std::unique_ptr<TExerComplexItem>> items;
    // On failure the partly filled vector is destroyed with its items, and the worksheet is
    // untouched.
    if (!ReadItemRecords(r, count, items)) {
        LogRefusal(QStringLiteral("%1 item records do not fit the data").arg(count));
        return false;
    }

    // Everything read: the worksheet takes it.
    ClearAll();
    FDib = std::move(picture);
    FDibScale = scale == 0 ? 1 : scale;
    FOrigin = { 0, 0 };
    TFont font;
    // A copy of the current font is edited, so properties the data does not name are kept.
    font.Assign(FFont);
    float size = fontSize;
    if (nameLength > 0) {
        FFontname = AnsiPCharToStr(reinterpret_cast<const char*>(nameBytes.data()), nameBytes.size());
        // The host may change the name, the size and FRaiseEdit; the mapped name is both stored
        // and given to the font.
        if (OnMapFont)
            OnMapFont(this, FFontname, size, FRaiseEdit);
        font.SetFamily(FFontname);
    } else {
        FFontname.clear();
    }
    font.SetSize(size);
    FFont.Assign(font);
    TakeItems(items);
    UpdateScrollbar();
    // The knobs can only be placed once the items are in the list.
    LayoutConnectors();
    FState = TExerciseState::esDoing;
    // FontChanged comes last, when the picture, the items and their fields are all in place.
    FontChanged();
    return true;
}

// --- files -----------------------------------------------------------------------------

bool TExerComplexModel::SaveToFile(const QString& AFile)
{
    const QByteArray data = GetDataBuffer(100);
    if (data.isEmpty())
        return false;
    QString path = AFile;
    // Backslashes become forward slashes before the save.
    path.replace(u'\\', u'/');
    return platform::SaveFileAtomic(path, data);
}

bool TExerComplexModel::LoadFromFile(const QString& AFile)
{
    QString path = AFile;
    path.replace(u'\\', u'/');
    // A file that does not read gives false without touching the worksheet. An empty file reaches
    // SetDataBuffer with size 0 and clears it.
    const std::optional<QByteArray> data = platform::ReadFileBounded(path, kMaxDataFile);
    if (!data)
        return false;
    return SetDataBuffer(*data);
}

} // namespace mirelo
