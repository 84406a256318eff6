/*
 * Prints a loaded document as readable text for doc_dump. RunDocDump parses the arguments, reads
 * the file and loads it into a TEditorProcessor. It then hands the document either to DumpLayout,
 * which lays it out at a width and prints each line, or to DumpDocument. DumpDocument reads the
 * header fields straight from the raw block and takes the fonts, paragraph formats, text, objects
 * and links from the loaded document. The helpers in the anonymous namespace each format one kind
 * of item; TextRuns walks the text and format buffers side by side, one format byte per character.
 */
#include "doc_dump/doc_dump.h"

#include "document/fe_buffer.h"
#include "document/fe_fonts.h"
#include "document/fe_info.h"
#include "document/fe_lines.h"
#include "document/fe_links.h"
#include "document/fe_main.h"
#include "document/fe_obj_list.h"
#include "document/fe_paras.h"
#include "document/fe_shapes.h"
#include "document/fe_sound.h"
#include "platform/byte_reader.h"
#include "platform/files.h"

#include <QFileInfo>

namespace mirelo::tools {

namespace {

QString KindName(uint16_t style)
{
    // The three picture styles share one name. Any style not listed here prints as "unknown".
    switch (style) {
    case kObjPicture:
    case kObjPicture5:
    case kObjPicture10:
        return QStringLiteral("picture");
    case kObjSound:
        return QStringLiteral("sound");
    case kObjCaption:
        return QStringLiteral("caption");
    case kObjDrawing:
        return QStringLiteral("drawing");
    case kObjTextBox:
        return QStringLiteral("text box");
    case kObjEquation:
        return QStringLiteral("equation");
    default:
        return QStringLiteral("unknown");
    }
}

// A text run as printed: quoted, with tabs, line feeds and carriage returns visible.
QString Quoted(const QString& text)
{
    QString s = text;
    // The backslash must be replaced first; otherwise the backslashes added for tabs and line ends
    // would be doubled again. A tab prints as \t, a real backslash as \\, a quote as \".
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'\t', QStringLiteral("\\t"));
    s.replace(u'\n', QStringLiteral("\\n"));
    s.replace(u'\r', QStringLiteral("\\r"));
    s.replace(u'"', QStringLiteral("\\\""));
    return u'"' + s + u'"';
}

QString ParaLine(const TParaFormat& f)
{
    const TIndent& i = f.ptIndent;
    // Only tabs not marked as default are counted.
    const int tabs = int(std::count_if(f.ptTabs.begin(), f.ptTabs.end(), [](const TTab& t) { return !t.tbDefault; }));
    const TBorder& b = f.ptBorder;
    // Shading prints as 6 zero-padded hex digits and each border style as 2. Line spacing is split
    // into its low and high 16 bits and printed as "low:high", so 0x00020064 prints "100:2". The
    // bullet prints its char and size only when present.
    return QStringLiteral("indents first %1 left %2 right %3; align %4; shading %5; border %6 %7 %8 %9; "
                          "bullet %10; before %11 after %12; line spacing %13:%14; set tabs %15")
        .arg(i.inFirst)
        .arg(i.inLeft)
        .arg(i.inRight)
        .arg(f.ptAlign)
        .arg(f.ptShading, 6, 16, QChar(u'0'))
        .arg(b.btLeft.beStyle, 2, 16, QChar(u'0'))
        .arg(b.btTop.beStyle, 2, 16, QChar(u'0'))
        .arg(b.btRight.beStyle, 2, 16, QChar(u'0'))
        .arg(b.btBottom.beStyle, 2, 16, QChar(u'0'))
        .arg(f.ptBullet.blPresent ? QStringLiteral("char %1 size %2").arg(f.ptBullet.blChar).arg(f.ptBullet.blSize)
                                  : QStringLiteral("none"))
        .arg(f.ptBefore)
        .arg(f.ptAfter)
        .arg(f.ptLineSpacing & 0xFFFF)
        .arg(f.ptLineSpacing >> 16)
        .arg(tabs);
}

// Characters with the same format byte form one run, printed with the low 7 bits as f<n> and bit 7
// as "marked". Paragraph ends, object marks and the terminator are printed as tags outside any
// run. Each tag prints the format byte at the character and, for paragraph ends and the
// terminator, the byte after it.
QString TextRuns(TEditorInfo& doc)
{
    QStringList out;
    const char16_t* text = doc.TextBuffer();
    const uint8_t* formats = doc.FormatBuffer();
    const int32_t length = doc.TextLength();
    QString run;
    // -1 matches no format byte, so the first character always starts a new run.
    int current = -1;
    auto flush = [&] {
        // An empty run prints nothing, so tags that follow each other leave no empty runs between
        // them.
        if (!run.isEmpty())
            out << QStringLiteral("  [f%1%2] %3").arg(current & 0x7F).arg(current & 0x80 ? QStringLiteral(" marked") : QString(), Quoted(run));
        run.clear();
    };
    // The bound includes length so the terminator at text[length] is reached. A 0 found earlier
    // ends the printing there.
    for (int32_t i = 0; i <= length; ++i) {
        const char16_t c = text[i];
        if (c == 0) {
            flush();
            out << QStringLiteral("  [end p%1 layout %2]").arg(formats[i]).arg(formats[i + 1]);
            break;
        }
        // Only CR followed by LF ends a paragraph; ++i skips the LF. A lone CR stays in the run
        // and prints as \r.
        if (c == 13 && text[i + 1] == 10) {
            flush();
            out << QStringLiteral("  [para p%1 layout %2]").arg(formats[i]).arg(formats[i + 1]);
            ++i;
            continue;
        }
        // The object mark is not added to any run. current is kept, so text after it in the same
        // format starts a new run with the same tag.
        if (c == 1) {
            flush();
            out << QStringLiteral("  [object %1]").arg(formats[i]);
            continue;
        }
        if (formats[i] != current) {
            flush();
            current = formats[i];
        }
        run += QChar(c);
    }
    return out.join(u'\n');
}

// The stored data size is the object's data size less the fixed TObjectInfo::kSize record. A
// nonzero oiLayout prints as "right". Text boxes add their text, sound objects add their sound
// size; other objects add neither.
QString ObjectLine(int index, const TObjectItem& obj)
{
    const TObjectInfo& i = obj.Info;
    QString line = QStringLiteral("  %1 %2 (style %3) id %4 %5: %6 x %7 scale %8, %9%10, stored data %11 bytes")
                       .arg(index)
                       .arg(KindName(i.oiStyle))
                       .arg(i.oiStyle)
                       .arg(i.oiID)
                       .arg(Quoted(i.IDText()))
                       .arg(i.oiWidth)
                       .arg(i.oiHeight)
                       .arg(i.oiScale)
                       .arg(i.oiFloated ? QStringLiteral("floating %1 at %2, anchor %3")
                                              .arg(i.oiLayout ? QStringLiteral("right") : QStringLiteral("left"))
                                              .arg(i.oiPosition)
                                              .arg(i.oiAnchorAt)
                                        : QStringLiteral("inline"))
                       .arg(i.oiLink ? QStringLiteral(", linked") : QString())
                       .arg(obj.GetDataSize() - TObjectInfo::kSize);
    if (const auto* box = dynamic_cast<const TTextObject*>(&obj))
        line += QStringLiteral(", text ") + Quoted(box->Text());
    if (const auto* sound = dynamic_cast<const TSoundObject*>(&obj))
        line += QStringLiteral(", sound %1 bytes").arg(sound->SoundData().size());
    return line;
}

} // namespace

QString DumpDocument(const QByteArray& Block, TEditorInfo& Doc, bool TextOnly)
{
    QStringList out;
    // With TextOnly the plain text is returned at once and Block is not read.
    if (TextOnly)
        return Doc.eiBuffers->Text();
    TByteReader in(Block);
    // The fields are read in stored order: u16 identifier, u32 buffer size, u32 text size, u16
    // font count, u16 paragraph count, a u32 not printed, u32 object count, u8 links. These are
    // the values the block holds; the lists below come from the loaded document.
    const uint16_t id = in.U16();
    const uint32_t bufferSize = in.U32();
    const uint32_t textSize = in.U32();
    const uint16_t fonts = in.U16();
    const uint16_t paras = in.U16();
    in.U32();
    const uint32_t objects = in.U32();
    const uint8_t links = in.U8();
    // The identifier prints as 4 zero-padded hex digits.
    out << QStringLiteral("document: %1 bytes, identifier 0x%2").arg(Block.size()).arg(id, 4, 16, QChar(u'0'));
    out << QStringLiteral("header: buffer size %1, format text %2 bytes, %3 fonts, %4 paragraph formats, %5 objects, "
                          "links %6")
               .arg(bufferSize)
               .arg(textSize)
               .arg(fonts)
               .arg(paras)
               .arg(objects)
               .arg(links);
    out << QStringLiteral("fonts:");
    for (int i = 0; i < Doc.eiFonts->Count(); ++i)
        out << QStringLiteral("  %1 %2").arg(i).arg(Doc.eiFonts->Items(i)->ToText());
    out << QStringLiteral("paragraph formats:");
    for (int i = 0; i < Doc.eiParas->Count(); ++i)
        out << QStringLiteral("  %1 %2").arg(i).arg(ParaLine(Doc.eiParas->GetFormatItem(i)->Format()));
    out << QStringLiteral("text (%1 characters):").arg(Doc.TextLength());
    out << TextRuns(Doc);
    out << QStringLiteral("objects:");
    for (int i = 0; i < Doc.eiObjects->Count(); ++i)
        out << ObjectLine(i, *Doc.eiObjects->GetObject(i));
    out << QStringLiteral("links:");
    for (int i = 0; i < Doc.eiLinks->Count(); ++i) {
        const TLinkItem& link = *Doc.eiLinks->Items(i);
        // A link without text prints as a link with its target; one with text prints as a comment
        // with that text. Both show start..end and data.
        if (link.Text().isEmpty())
            out << QStringLiteral("  %1 link %2..%3 data %4 target %5")
                       .arg(i)
                       .arg(link.Info.ikStart)
                       .arg(link.Info.ikEnd)
                       .arg(link.Info.ikData)
                       .arg(Quoted(link.Info.Target()));
        else
            out << QStringLiteral("  %1 comment %2..%3 data %4 %5")
                       .arg(i)
                       .arg(link.Info.ikStart)
                       .arg(link.Info.ikEnd)
                       .arg(link.Info.ikData)
                       .arg(Quoted(link.Text()));
    }
    return out.join(u'\n');
}

QString DumpLayout(TEditorProcessor& Doc, int Width)
{
    // The width and a height of 1000 are set before CalculateLines builds the line table.
    Doc.eiBoundRect = { 0, 0, Width, 1000 };
    Doc.CalculateLines();
    const TEditorLines& lines = *Doc.eiLines;
    QStringList out;
    out << QStringLiteral("layout at width %1: %2 lines, document height %3")
               .arg(Width)
               .arg(lines.Count())
               .arg(Doc.DocumentHeight());
    const char16_t* text = Doc.TextBuffer();
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const TLineItem& line = *lines.GetItems(i);
        const TLineInfo& info = line.LineInfo;
        QStringList flags;
        if (info.tmFirstLine)
            flags << QStringLiteral("first");
        if (info.tmBreakPara)
            flags << QStringLiteral("para end");
        // The justified flag appears only when the line has at least one break to spread the width
        // over.
        if (info.tmBreakCount > 0)
            flags << QStringLiteral("justified %1 over %2 blanks").arg(info.tmJustifyWidth).arg(info.tmBreakCount);
        // A line's text is the tmLength characters starting at its At offset in the text buffer.
        // The "below a float" note appears only when MoreHeight is nonzero.
        out << QStringLiteral("  %1 at %2 length %3 y %4 height %5 text %6 baseline %7 width %8 region %9..%10%11 "
                              "align %12 left %13%14: %15")
                   .arg(i)
                   .arg(line.At)
                   .arg(info.tmLength)
                   .arg(line.FYPosInDoc)
                   .arg(line.Height())
                   .arg(line.FTextHeight)
                   .arg(line.FBaseLine)
                   .arg(line.FWidth)
                   .arg(line.FRegion.Left)
                   .arg(line.FRegion.Right)
                   .arg(line.FRegion.MoreHeight ? QStringLiteral(" below a float by %1").arg(line.FRegion.MoreHeight)
                                                : QString())
                   .arg(info.tmAlignment)
                   .arg(info.tmLeft)
                   .arg(flags.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(flags.join(QStringLiteral(", "))))
                   .arg(Quoted(QString::fromUtf16(text + line.At, info.tmLength)));
    }
    return out.join(u'\n');
}

int RunDocDump(const QStringList& Args, QString& Out, QString& Err)
{
    static const QString usage = QStringLiteral("usage: doc_dump [--text | --layout [--width N]] FILE");
    bool textOnly = false;
    bool layout = false;
    int width = 600;
    QString file;
    // Options may come in any order and may repeat; the last --width wins.
    for (qsizetype k = 0; k < Args.size(); ++k) {
        const QString& a = Args[k];
        if (a == QLatin1String("--text")) {
            textOnly = true;
        } else if (a == QLatin1String("--layout")) {
            layout = true;
        } else if (a == QLatin1String("--width")) {
            bool ok = false;
            // --width with no value after it gives 0 and ok false, so it fails like "--width 10",
            // which is below 24.
            width = k + 1 < Args.size() ? Args[++k].toInt(&ok) : 0;
            if (!ok || width < kMinLayoutWidth || width > kMaxLayoutWidth) {
                Err = QStringLiteral("doc_dump: the width must be %1 to %2").arg(kMinLayoutWidth).arg(kMaxLayoutWidth);
                return 2;
            }
        } else if (a == QLatin1String("--help")) {
            Out = usage;
            return 0;
        } else if (a.startsWith(u'-') || !file.isEmpty()) {
            Err = usage;
            return 2;
        } else {
            file = a;
        }
    }
    if (file.isEmpty()) {
        Err = usage;
        return 2;
    }
    // A file that cannot be read within the 256 MiB bound answers 1.
    const auto block = platform::ReadFileBounded(file, 256 * 1024 * 1024);
    if (!block) {
        Err = QStringLiteral("doc_dump: cannot read %1").arg(file);
        return 1;
    }
    // --text together with --layout is checked only after the read, so an unreadable file with
    // both answers 1, not 2.
    if (textOnly && layout) {
        Err = usage;
        return 2;
    }
    TEditorProcessor doc;
    if (!doc.eiBuffers->LoadData(*block, QFileInfo(file).fileName())) {
        Err = QStringLiteral("doc_dump: %1 is not a stored document that can be read").arg(file);
        return 1;
    }
    // --width without --layout is accepted and has no effect, because only DumpLayout uses the
    // width.
    Out = layout ? DumpLayout(doc, width) : DumpDocument(*block, doc, textOnly);
    return 0;
}

} // namespace mirelo::tools
