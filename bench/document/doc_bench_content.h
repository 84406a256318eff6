#pragma once

// The content both document benchmarks use: a long document of paragraphs of
// a bold Arial label and Times New Roman text, Vietnamese and English, left,
// centred, right and justified in turn, at a width of 600 pixels and scale 1;
// and the same content in a QTextDocument (the same faces, sizes, weights and
// alignments, at 96 dots per inch).

#include "../../tests/document/doc_builders.h"
#include "document/fe_main.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdlib>
#include <memory>

namespace mirelo::bench {

constexpr int kWidth = 600;
constexpr int kPageHeight = 1000;
constexpr int kPages = 100;
// Paragraphs per page of 1,000 pixels, about, at this width (two lines of
// 21 pixels each and a little).
constexpr int kParagraphsPerPage = 23;

// A document of about `pages` pages: its stored block.
inline QByteArray Block(int pages)
{
    TEditorInfo doc;
    test::BuildLongDocument(doc, pages * kParagraphsPerPage * 21 / 20, 0, 0);
    return doc.eiBuffers->GetData();
}

inline std::unique_ptr<TEditorProcessor> LoadedDocument(const QByteArray& block)
{
    auto doc = std::make_unique<TEditorProcessor>(nullptr, TRectF { 0, 0, kWidth, kPageHeight });
    if (!doc->eiBuffers->LoadData(block))
        std::abort();
    doc->eiScale = 1;
    doc->eiFonts->RecreateFonts();
    return doc;
}

// The same content in a QTextDocument.
inline std::unique_ptr<QTextDocument> TextDocument(const TEditorInfo& source, QPaintDevice* device)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(device);
    doc->setDocumentMargin(5);
    doc->setTextWidth(kWidth);
    QTextCharFormat label;
    label.setFontFamilies({ MetricCompatibleFamily(QStringLiteral("Arial")) });
    label.setFontPointSize(12);
    label.setFontWeight(QFont::Bold);
    QTextCharFormat body;
    body.setFontFamilies({ MetricCompatibleFamily(QStringLiteral("Times New Roman")) });
    body.setFontPointSize(14);
    static const Qt::Alignment kAlign[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify };
    QTextCursor cursor(doc.get());
    const char16_t* text = source.TextBuffer();
    const uint8_t* formats = source.FormatBuffer();
    int32_t i = 0;
    bool first = true;
    while (true) {
        int32_t end = i;
        while (text[end] != 0 && text[end] != 13)
            ++end;
        QTextBlockFormat block;
        block.setAlignment(kAlign[formats[end + 1] & 3]);
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        first = false;
        int32_t run = i;
        while (run < end) {
            int32_t next = run;
            while (next < end && formats[next] == formats[run])
                ++next;
            cursor.insertText(QString::fromUtf16(text + run, next - run), formats[run] == 1 ? label : body);
            run = next;
        }
        if (text[end] == 0)
            break;
        i = end + 2;
    }
    return doc;
}

// Whether the page picture got any ink (a pixel that is not white).
inline bool Inked(const uchar* bits, qsizetype bytes)
{
    const auto* p = reinterpret_cast<const uint32_t*>(bits);
    for (qsizetype k = 0; k < bytes / 4; ++k)
        if (p[k] != 0xFFFFFFFFu)
            return true;
    return false;
}

} // namespace mirelo::bench
