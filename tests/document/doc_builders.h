#pragma once

// Builders of formatted documents for the document tests, the fuzz seeds, the
// dump tool's tests and the benchmark: documents put together through the
// model's own operations, pictures with known pixels, and the old stored
// forms (which the system reads but never writes).

#include "document/fe_buffer.h"
#include "document/fe_equation_obj.h"
#include "document/fe_fonts.h"
#include "document/fe_image.h"
#include "document/fe_info.h"
#include "document/fe_links.h"
#include "document/fe_obj_list.h"
#include "document/fe_paras.h"
#include "document/fe_shapes.h"
#include "document/fe_sound.h"
#include "equation/eq_text_run.h"
#include "equation/equation.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/font.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace mirelo::test {

// A picture whose pixels follow a pattern of the seed (opaque).
inline TBitmap PatternPicture(int w, int h, uint32_t seed = 1)
{
    TBitmap b(w, h);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = b.ScanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = MakeAlphaColor((x * 7 + seed * 31) & 0xFF, (y * 5 + seed * 17) & 0xFF, ((x + y) * 3) & 0xFF, 255);
    }
    return b;
}

// The picture as a DEX block at the quality (100: the PNG form).
inline QByteArray DexOf(const TBitmap& picture, uint16_t quality = 100)
{
    TDibObject dib;
    dib.AssignBitmap(std::make_unique<TBitmap>(picture));
    QByteArray out;
    dib.SaveDexToBuffer(out, quality);
    return out;
}

// Appends text in one format byte (paragraph ends as CR LF with format 0 and
// layout 0 unless set after).
inline void AppendText(TEditorInfo& info, const QString& text, uint8_t format)
{
    TEditorBuffer& b = *info.eiBuffers;
    b.InsertChar(reinterpret_cast<const char16_t*>(text.utf16()), format, int32_t(text.size()), b.TextLength());
}

// Ends the current paragraph with format para and layout byte layout.
inline void EndParagraph(TEditorInfo& info, uint8_t para, uint8_t layout = 0)
{
    TEditorBuffer& b = *info.eiBuffers;
    const int32_t at = b.TextLength();
    const char16_t crlf[2] = { 13, 10 };
    b.InsertChar(crlf, 0, 2, at);
    b.FormatBuffer()[at] = para;
    b.FormatBuffer()[at + 1] = layout;
}

// The last paragraph's format and layout byte (the terminator's bytes).
inline void EndDocument(TEditorInfo& info, uint8_t para, uint8_t layout = 0)
{
    TEditorBuffer& b = *info.eiBuffers;
    b.FormatBuffer()[b.TextLength()] = para;
    b.FormatBuffer()[b.TextLength() + 1] = layout;
}

// Adds an object and its mark at the end of the text.
inline TObjectItem* AppendObject(TEditorInfo& info, std::unique_ptr<TObjectItem> obj)
{
    TObjectItem* added = info.eiObjects->AddNewObject(std::move(obj));
    if (!added)
        return nullptr;
    const char16_t mark = 1;
    TEditorBuffer& b = *info.eiBuffers;
    const int32_t at = b.TextLength();
    b.InsertChar(&mark, added->Info.oiID, 1, at);
    return added;
}

inline TCharFormat CharFormat(const QString& face, int16_t height, uint8_t attr = 0, TColor color = 0)
{
    TCharFormat f;
    f.SetFaceName(face);
    f.ftHeight = height;
    f.ftAttr = attr;
    f.ftColor = color;
    f.ftScale = 100;
    f.ftShadColor = 0xC0C0C0;
    return f;
}

inline std::unique_ptr<TEquation> SampleEquation(const QString& text = QStringLiteral("x+1"))
{
    auto e = std::make_unique<TEquation>();
    e->Add(std::make_unique<TEQSimpleExpression>(text));
    return e;
}

// A document using every part of the model: three fonts (some characters
// marked), a centred boxed paragraph format with a bullet and set tab stops,
// Vietnamese text, a picture, a sound with data, a caption, a drawing, a
// text box and an equation, a hyperlink and a comment.
inline void BuildRichDocument(TEditorInfo& info)
{
    const int32_t serif = info.eiFonts->AddFontFormat(CharFormat(QStringLiteral("Times New Roman"), 14));
    const int32_t bold = info.eiFonts->AddFontFormat(CharFormat(QStringLiteral("Arial"), 12, 1, 0x0000C0));
    TCharFormat special = CharFormat(QStringLiteral("Courier New-Condensed"), 10, 2, 0x804000);
    special.ftUnderline = 2;
    special.ftUnderlineColor = 0x00FF00;
    special.ftScript = 1;
    const int32_t mono = info.eiFonts->AddFontFormat(special);

    TParaFormat boxed = TParagraphItem::DefaultFormat();
    boxed.ptIndent = { -0.25, 0.5, 0.25 };
    boxed.ptBorder.btLeft.beStyle = boxed.ptBorder.btTop.beStyle = 0x11;
    boxed.ptBorder.btRight.beStyle = boxed.ptBorder.btBottom.beStyle = 0x21;
    boxed.ptBorder.btTop.beColor = 0x336699;
    boxed.ptShading = 0xE0F0FF;
    boxed.ptBullet.blPresent = 1;
    boxed.ptBullet.blSize = 10;
    boxed.ptTabs[0] = { 1.25, 0, 1, 0 };
    boxed.ptBefore = 6;
    boxed.ptAfter = 3;
    boxed.ptLineSpacing = (15u << 16) | 5u;
    const int32_t para = info.eiParas->AddParaFormat(boxed);

    AppendText(info, QStringLiteral("Xin chào các em! "), uint8_t(serif));
    AppendText(info, QStringLiteral("Đây là <bài đọc> số 1."), uint8_t(bold));
    EndParagraph(info, uint8_t(para), 1);
    AppendText(info, QStringLiteral("Tiếng Việt: ắ ằ ẳ ẵ ặ ệ ồ ữ"), uint8_t(mono | 0x80));
    AppendText(info, QStringLiteral("\tNghe: "), uint8_t(serif));

    TObjectInfo picture;
    picture.oiScale = 2;
    picture.oiAutoDark = 1;
    AppendObject(info, std::make_unique<TImageObj>(&info, 0, &picture, DexOf(PatternPicture(40, 30))));
    AppendObject(info, std::make_unique<TSoundObject>(&info, 0, nullptr, QByteArray("RIFF....WAVEfmt ", 16)));
    EndParagraph(info, 0, 3);

    TCaptionInfo caption;
    caption.ciText = u'Đ';
    caption.ciFormat = CharFormat(QStringLiteral("Times New Roman"), 36, 1, 0x0000FF);
    caption.ciBackground = 0xFFFFC0;
    AppendObject(info, std::make_unique<TCaptionObject>(&info, 0, nullptr, caption));
    TDrawingInfo drawing;
    drawing.diStyle = 1;
    drawing.diWidth = 2;
    drawing.diLineColor = 0x0000FF;
    drawing.diFillColor = 0xC0FFC0;
    drawing.diOutline = drawing.diFill = 1;
    AppendObject(info, std::make_unique<TDrawingObj>(&info, 0, TRect { 300, 200, 100, 50 }, drawing, nullptr));
    TTextInfo box;
    box.tiFormat = CharFormat(QStringLiteral("Arial"), 11);
    box.tiFill = 1;
    box.tiBackground = 0xF0F0F0;
    box.tiFrame = 9;
    box.tiAlignment = 1;
    TObjectInfo boxHeader;
    boxHeader.oiWidth = 160;
    boxHeader.oiHeight = 60;
    AppendObject(info, std::make_unique<TTextObject>(&info, 0, &boxHeader, box, QStringLiteral("Ô chữ: a > b")));
    TFont font;
    font.SetFamily(QStringLiteral("DejaVu Sans"));
    font.SetSize(12);
    AppendObject(info, std::make_unique<TFEEquationObj>(&info, 0, SampleEquation(), font));
    AppendText(info, QStringLiteral(" Hết."), uint8_t(serif));
    EndDocument(info, uint8_t(para), 2);

    info.eiLinks->SetHyperLinkAt(17, 24, QStringLiteral("page2>x"), 7, {});
    info.eiLinks->SetHyperLinkAt(40, 45, {}, -3, QStringLiteral("Ghi chú <1>"));
}

// A document of `paragraphs` paragraphs of plain text in two fonts, with a
// picture (side x side, each different) after every paragraphs / pictures-th
// paragraph.
inline void BuildLongDocument(TEditorInfo& info, int paragraphs, int pictures, int side)
{
    const int32_t serif = info.eiFonts->AddFontFormat(CharFormat(QStringLiteral("Times New Roman"), 14));
    const int32_t bold = info.eiFonts->AddFontFormat(CharFormat(QStringLiteral("Arial"), 12, 1));
    const int every = pictures > 0 ? std::max(1, paragraphs / pictures) : 0;
    int made = 0;
    for (int p = 0; p < paragraphs; ++p) {
        AppendText(info, QStringLiteral("Đoạn %1: ").arg(p + 1), uint8_t(bold));
        AppendText(info,
            QStringLiteral("Các em đọc đoạn văn này rồi trả lời câu hỏi. The children read the text and answer."),
            uint8_t(serif));
        if (every > 0 && p % every == 0 && made < pictures) {
            ++made;
            AppendObject(info, std::make_unique<TImageObj>(&info, 0, nullptr, DexOf(PatternPicture(side, side, made))));
        }
        if (p + 1 < paragraphs)
            EndParagraph(info, 0, uint8_t(p % 4));
    }
}

// Fields of a stored block, little-endian.
inline uint32_t U32At(const QByteArray& b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16
        | uint32_t(uint8_t(b[at + 3])) << 24;
}

inline void SetU32At(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Where a stored block's format text starts: after the header and the tables.
inline int FormatTextAt(const QByteArray& block)
{
    const int fonts = uint8_t(block[10]) | (uint8_t(block[11]) << 8);
    const int paras = uint8_t(block[12]) | (uint8_t(block[13]) << 8);
    return 23 + fonts * 84 + paras * 722;
}

// The block with its format text replaced by Text (and the header's size of it).
inline QByteArray WithFormatText(const QByteArray& block, const QString& text)
{
    const int at = FormatTextAt(block);
    QByteArray utf8 = text.toUtf8();
    utf8.append('\0');
    QByteArray b = block.left(at) + utf8 + block.mid(at + int(U32At(block, 6)));
    SetU32At(b, 6, uint32_t(utf8.size()));
    return b;
}

// Where the oiSize of object Index of the document's stored block lies.
inline int StoredObjectSizeAt(const TEditorInfo& info, const QByteArray& block, int Index)
{
    int at = FormatTextAt(block) + int(U32At(block, 6));
    for (int i = 0; i < Index; ++i)
        at += int(info.eiObjects->GetObject(i)->DataSize());
    return at + 136;
}

// Old stored forms (0x05xx, 0x06xx): the header, the tables, the raw UTF-16
// text with its terminator, the object records, the format bytes as (count,
// byte) runs, the links section.
struct TOldFormBlock {
    uint16_t Identifier = 0x0601;
    std::vector<TCharFormat> Fonts;
    std::vector<TParaFormat> Paras;
    QString Text;
    QByteArray Objects; // stored object records
    uint32_t ObjectCount = 0;
    std::vector<std::pair<uint8_t, uint8_t>> Runs;
    QByteArray Links; // a links section, or empty for none

    QByteArray Bytes() const
    {
        QByteArray out;
        TByteWriter w(out);
        const bool tables = (Identifier & 0xFF) != 0x02;
        const bool text = (Identifier & 0xFF) != 0x03;
        w.U16(Identifier);
        w.U32(uint32_t(Text.size() + 1) * 2);
        w.U32(uint32_t(Runs.size()) * 2);
        w.U16(uint16_t(Fonts.size()));
        w.U16(uint16_t(Paras.size()));
        w.U32(uint32_t(23 + Fonts.size() * 84 + Paras.size() * 722));
        w.U32(ObjectCount);
        w.U8(Links.isEmpty() ? 0 : 1);
        if (tables) {
            for (const TCharFormat& f : Fonts)
                f.Write(w);
            for (const TParaFormat& p : Paras)
                p.Write(w);
        }
        if (!text)
            return out;
        for (QChar c : Text)
            w.U16(c.unicode());
        w.U16(0);
        w.Bytes(Objects);
        for (const auto& [count, format] : Runs) {
            w.U8(count);
            w.U8(format);
        }
        w.Bytes(Links);
        return out;
    }
};

} // namespace mirelo::test
