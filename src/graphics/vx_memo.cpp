/*
 * Reads a table's memo field as a picture, a text or a bitmap. Each Read function finds the field,
 * checks that it is a memo field and, for pictures and texts, that its kind byte (mfStyle) is one
 * it handles. It then fetches the memo's bytes and hands them to the matching MemoBytesTo
 * function. The byte-level functions keep no state and also serve bytes read elsewhere. Missing or
 * empty memo bytes give a null or empty result at every level, and log lines name the memo file
 * (or the table's own file when there is none) and the memo's position.
 */
#include "graphics/vx_memo.h"

#include "base/general_types.h"
#include "graphics/graphics_log.h"
#include "graphics/picture_budget.h"
#include "graphics/vx_dib_obj.h"
#include "odf/odf_field.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"

#include <optional>
#include <span>

namespace mirelo {

namespace {

std::span<const uint8_t> BytesOf(const QByteArray& data)
{
    // A view of the array's bytes without a copy, valid only while data lives unchanged.
    return { reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()) };
}

// The memo field named FieldName, or null when the table has no field of that
// name or the field does not hold memos.
TStructItem* MemoFieldOf(TODFFile* Table, QStringView FieldName)
{
    // A null table gives null here, which is how every Read function accepts a null table.
    if (!Table)
        return nullptr;
    TStructItem* item = Table->GetStructOfName(FieldName);
    if (!item || item->FieldType() != odfMemo)
        return nullptr;
    return item;
}

// The memo's data, or nothing when it has none (or it cannot be read).
std::optional<QByteArray> MemoData(TODFFile* Table, QStringView FieldName)
{
    // A failed read and an empty memo both come back as nothing, so callers need one test.
    std::optional<QByteArray> data = Table->ReadFromMemo(FieldName);
    if (!data || data->isEmpty())
        return std::nullopt;
    return data;
}

QString SourceOf(TODFFile* Table)
{
    // Falls back on the table's own file name when no memo file name is set.
    return Table->MemoFileName().isEmpty() ? Table->FileName() : Table->MemoFileName();
}

} // namespace

std::unique_ptr<TBitmap> MemoBytesToBitmap(const QByteArray& Data, const QString& Source, int64_t Offset)
{
    // Empty data is no picture rather than a decode failure: null, with no log line and no
    // exception.
    if (Data.isEmpty())
        return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    // A decode failure is both logged and thrown, so kinds 5 and 12 reach the caller as
    // EInvalidGraphic, not null.
    if (!DecodePictureWithin(*bitmap, BytesOf(Data), TPicturePlace { Source, Offset })) {
        LogGraphicsRefusal(QStringLiteral("memo picture: data does not decode"), Source, Offset, Data.size());
        throw EInvalidGraphic(QStringLiteral("memo picture: data does not decode (%1 bytes)").arg(Data.size()));
    }
    return bitmap;
}

std::unique_ptr<TDibObject> MemoBytesToPicture(uint8_t Kind, const QByteArray& Data, const QString& Source, int64_t Offset)
{
    switch (Kind) {
    case kMemoDib: {
        if (Data.isEmpty())
            return nullptr;
        auto dib = std::make_unique<TDibObject>();
        try {
            // AssignDib checks the header against the byte count (sizes,
            // palette, rows) before the file header goes in front.
            dib->AssignDib(reinterpret_cast<const uint8_t*>(Data.constData()), uint32_t(Data.size()));
        } catch (const Exception& e) {
            // An invalid DIB gives null with a log line, unlike kind 9, which still gives an
            // object.
            LogGraphicsRefusal(QStringLiteral("memo picture: %1").arg(e.Message()), Source, Offset, Data.size());
            return nullptr;
        }
        return dib;
    }
    case kMemoPictureFile:
    case kMemoPictureFileAlt: {
        // Only empty data gives null here; undecodable data throws out of MemoBytesToPicture.
        std::unique_ptr<TBitmap> bitmap = MemoBytesToBitmap(Data, Source, Offset);
        if (!bitmap)
            return nullptr;
        auto dib = std::make_unique<TDibObject>();
        // The DIB object takes over the decoded bitmap.
        dib->AssignBitmap(std::move(bitmap));
        return dib;
    }
    case kMemoDex: {
        if (Data.isEmpty())
            return nullptr;
        // A bad block still gives the new picture, empty.
        auto dib = std::make_unique<TDibObject>();
        TByteReader reader(Data);
        try {
            // A false return keeps the object LoadFromBuffer filled so far; only a throw replaces
            // it.
            if (!dib->LoadFromBuffer(reader))
                LogGraphicsRefusal(QStringLiteral("memo picture: no valid DEX block"), Source, Offset, Data.size());
        } catch (const Exception& e) {
            // A throw discards whatever LoadFromBuffer left and returns a fresh, empty object
            // instead.
            dib = std::make_unique<TDibObject>();
            LogGraphicsRefusal(QStringLiteral("memo picture: %1").arg(e.Message()), Source, Offset, Data.size());
        }
        return dib;
    }
    // Text kinds and unknown kinds give null.
    default:
        return nullptr;
    }
}

QString MemoBytesToText(uint8_t Kind, const QByteArray& Data)
{
    if (Kind == kMemoAnsiText) {
        // Bytes up to the first zero byte or the end of the data.
        return AnsiPCharToStr(Data.constData(), size_t(Data.size()));
    }
    if (Kind == kMemoUnicodeText) {
        // Whole UTF-16 units up to the first zero unit; an odd last byte is dropped.
        const qsizetype units = Data.size() / 2;
        QString text;
        text.reserve(units);
        for (qsizetype i = 0; i < units; ++i) {
            // Low byte first: bytes 0x41 0x00 give the unit 0x0041, the letter A.
            const char16_t ch = char16_t(uint8_t(Data[2 * i]) | (uint16_t(uint8_t(Data[2 * i + 1])) << 8));
            if (ch == 0)
                break;
            text.append(QChar(ch));
        }
        return text;
    }
    // Picture kinds and unknown kinds give an empty text.
    return {};
}

std::unique_ptr<TDibObject> ReadMemoPicture(TODFFile* Table, QStringView FieldName)
{
    TStructItem* item = MemoFieldOf(Table, FieldName);
    if (!item)
        return nullptr;
    // The kind is checked before the memo is read, so the bytes of a text memo are never fetched
    // here.
    const uint8_t kind = Table->GetFm(FieldName).mfStyle;
    if (kind != kMemoDib && kind != kMemoPictureFile && kind != kMemoPictureFileAlt && kind != kMemoDex)
        return nullptr;
    const std::optional<QByteArray> data = MemoData(Table, FieldName);
    if (!data)
        return nullptr;
    // The memo's position in its file goes to log lines as the offset.
    return MemoBytesToPicture(kind, *data, SourceOf(Table), int64_t(Table->GetFm(FieldName).mfPosition));
}

QString ReadMemoText(TODFFile* Table, QStringView FieldName)
{
    TStructItem* item = MemoFieldOf(Table, FieldName);
    if (!item)
        return {};
    const uint8_t kind = Table->GetFm(FieldName).mfStyle;
    if (kind != kMemoAnsiText && kind != kMemoUnicodeText)
        return {};
    const std::optional<QByteArray> data = MemoData(Table, FieldName);
    if (!data)
        return {};
    return MemoBytesToText(kind, *data);
}

// There is no kind check, so a text memo's bytes also go to the codecs and can raise
// EInvalidGraphic.
std::unique_ptr<TBitmap> ReadMemoBitmap(TODFFile* Table, QStringView FieldName)
{
    if (!MemoFieldOf(Table, FieldName))
        return nullptr;
    const std::optional<QByteArray> data = MemoData(Table, FieldName);
    if (!data)
        return nullptr;
    return MemoBytesToBitmap(*data, SourceOf(Table), int64_t(Table->GetFm(FieldName).mfPosition));
}

} // namespace mirelo
