// The clipboard block of a selection, and inserting such blocks and texts.

#include "document/document_log.h"
#include "document/fe_buffer.h"
#include "document/fe_fonts.h"
#include "document/fe_info.h"
#include "document/fe_obj_list.h"
#include "document/fe_paras.h"
#include "platform/byte_reader.h"
#include "platform/clipboard.h"

#include <algorithm>

namespace mirelo {

namespace {

// The selected characters within the text, s to e inclusive (the selection
// runs up to, not including, its larger end); false without a selection or
// without a character in it.
bool SelectionRange(const TEditorInfo& info, int32_t length, int32_t& s, int32_t& e)
{
    if (!info.eiSelecting || length == 0)
        return false;
    s = int32_t(std::min<uint32_t>(std::min(info.eiSelStart, info.eiSelEnd), uint32_t(length)));
    e = int32_t(std::min<uint32_t>(std::max(info.eiSelStart, info.eiSelEnd), uint32_t(length))) - 1;
    return s <= e;
}

} // namespace

QByteArray TEditorBuffer::GetSelectionData()
{
    TEditorInfo& info = *FEditorInfo;
    int32_t s = 0;
    int32_t e = 0;
    if (!SelectionRange(info, FTextLength, s, e))
        return {};
    const int32_t n = e - s + 1;
    // Only marks whose object exists get a record; the count says how many follow.
    std::vector<TObjectItem*> marked;
    for (int32_t i = s; i <= e; ++i)
        if (FText[size_t(i)] == 1)
            if (TObjectItem* obj = info.eiObjects->ObjectByID(FFormat[size_t(i)]))
                marked.push_back(obj);
    QByteArray block;
    TByteWriter out(block);
    out.U16(kIdNormal);
    out.U32(uint32_t(n) * 2 + 2);
    out.U32(uint32_t(n));
    out.U16(uint16_t(info.eiFonts->Count()));
    out.U16(uint16_t(info.eiParas->Count()));
    out.U32(uint32_t(kHeaderSize) + uint32_t(info.eiFonts->Count()) * uint32_t(TCharFormat::kSize)
        + uint32_t(info.eiParas->Count()) * uint32_t(TParaFormat::kSize));
    out.U32(uint32_t(marked.size()));
    out.U8(0);
    info.eiFonts->SaveTo(out);
    info.eiParas->SaveTo(out);
    for (int32_t i = s; i <= e; ++i)
        out.U16(FText[size_t(i)]);
    out.U16(0);
    for (TObjectItem* obj : marked)
        obj->WriteTo(out);
    out.Bytes(FFormat.data() + s, size_t(n));
    return block;
}

uint32_t TEditorBuffer::InsertDataFrom(const uint8_t* Buf, size_t Size)
{
    if (!Buf)
        return 0;
    TEditorInfo& info = *FEditorInfo;
    TByteReader in(Buf, Size);
    const uint16_t id = in.U16();
    const uint32_t bufferSize = in.U32();
    in.U32(); // the character count, which the buffer size gives again
    const uint16_t fontCount = in.U16();
    const uint16_t paraCount = in.U16();
    in.U32();
    const uint32_t objectCount = in.U32();
    in.U8();
    auto refuse = [&](const QString& what) {
        LogDocumentRefusal(QStringLiteral("clipboard: ") + what, {}, int64_t(in.Position()));
        return 0u;
    };
    if (in.Err())
        return refuse(QStringLiteral("header cut short"));
    if (id != kIdNormal && id != kIdUseTemplate)
        return 0;

    // The whole block is read before anything changes. A block of a document
    // on a template stores no tables: its format bytes stay as they are.
    std::vector<TCharFormat> fonts;
    std::vector<TParaFormat> paras;
    const uint16_t fontRecords = id == kIdUseTemplate ? 0 : fontCount;
    const uint16_t paraRecords = id == kIdUseTemplate ? 0 : paraCount;
    if (uint64_t(fontRecords) * TCharFormat::kSize + uint64_t(paraRecords) * TParaFormat::kSize > in.Remaining())
        return refuse(QStringLiteral("format tables past the data"));
    fonts.resize(fontRecords);
    for (TCharFormat& f : fonts)
        f.Read(in);
    paras.resize(paraRecords);
    for (TParaFormat& p : paras)
        p.Read(in);
    if (bufferSize < 2 || bufferSize > in.Remaining() || bufferSize / 2 - 1 > uint32_t(kMaxTextLength))
        return refuse(QStringLiteral("text of %1 bytes past the data").arg(bufferSize));
    const int32_t n = int32_t(bufferSize / 2 - 1);
    TByteReader chars = in.Sub(bufferSize);
    TObjectList objects;
    if (!TEditorObjects::ReadSection(&info, in, objectCount & 0xFFFF, info.eiObjects->ShowContent(), objects))
        return refuse(QStringLiteral("objects past the data"));
    if (size_t(n) > in.Remaining())
        return refuse(QStringLiteral("format bytes past the data"));
    const auto formats = in.Span(size_t(n));

    const int32_t at = int32_t(std::min<uint32_t>(info.eiIndex, uint32_t(FTextLength)));
    if (!InsertBuffer(at, n))
        return 0;
    for (int32_t i = 0; i < n; ++i) {
        char16_t c = chars.U16();
        uint8_t b = formats[size_t(i)];
        switch (c) {
        case 0:
            // A NUL would end the document's text here: it comes in as a blank.
            c = u' ';
            b = 0;
            break;
        case 13:
            if (!paras.empty())
                b = b < paras.size() ? uint8_t(info.eiParas->AddParaFormat(paras[b])) : 0;
            break;
        case 1: {
            auto found = std::find_if(objects.begin(), objects.end(), [b](const auto& o) { return o && o->Info.oiID == b; });
            const uint8_t newId = found != objects.end() ? info.eiObjects->GetNewID() : 0;
            if (newId != 0) {
                (*found)->Info.oiID = newId;
                (*found)->EditorInfo = &info;
                info.eiObjects->Add(std::move(*found));
                b = newId;
            } else {
                c = u' ';
                b = 0;
            }
            break;
        }
        case 10:
            break;
        default:
            if (!fonts.empty()) {
                const uint8_t entry = b & 0x7F;
                b = entry < fonts.size() ? uint8_t(info.eiFonts->AddFontFormat(fonts[entry])) : 0;
            }
            break;
        }
        FText[size_t(at + i)] = c;
        FFormat[size_t(at + i)] = b;
    }
    UpdateLength();
    return uint32_t(n);
}

uint32_t TEditorBuffer::InsertPlainText(const QString& Text)
{
    QString text = Text;
    // A NUL would end the document's text where it lands.
    text.replace(QChar(0), u' ');
    const int32_t at = int32_t(std::min<uint32_t>(FEditorInfo->eiIndex, uint32_t(FTextLength)));
    if (!InsertChar(reinterpret_cast<const char16_t*>(text.utf16()), FormatAt(at), int32_t(text.size()), at))
        return 0;
    return uint32_t(text.size());
}

void TEditorBuffer::CopyToClipboard()
{
    int32_t s = 0;
    int32_t e = 0;
    if (!SelectionRange(*FEditorInfo, FTextLength, s, e))
        return;
    const QByteArray block = GetSelectionData();
    // The plain text gives object marks as blanks, as the selected text does.
    QString text = QString::fromUtf16(FText.data() + s, e - s + 1);
    text.replace(QChar(1), u' ');
    platform::ClipboardSetData(ClipboardFormatName(), block, text);
}

uint32_t TEditorBuffer::PasteFromClipboard()
{
    if (platform::ClipboardHasFormat(ClipboardFormatName())) {
        const QByteArray block = platform::ClipboardData(ClipboardFormatName());
        return InsertDataFrom(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()));
    }
    const QString text = platform::ClipboardText();
    return text.isEmpty() ? 0 : InsertPlainText(text);
}

bool TEditorBuffer::CanPaste() const
{
    return platform::ClipboardHasFormat(ClipboardFormatName()) || platform::ClipboardHasText();
}

} // namespace mirelo
