// Laying out and drawing stored formatted documents: a block of exactly the
// input's length is loaded into an engine and, when it loads, laid out at a
// narrow and an ordinary width; the lines at the top are drawn with a
// highlight and the mark look, every line is measured at its start, middle and
// end and hit-tested, and the searches run over the text.

#include "fuzz_support.h"

#include "../../tests/document/layout_fixtures.h"
#include "document/fe_line_draw.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <vector>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    const std::vector<uint8_t> block(data, data + size); // exactly size bytes
    TEditorProcessor doc;
    if (!doc.eiBuffers->LoadData(block.data(), block.size()))
        return 0;
    doc.eiScale = 1;
    doc.eiFonts->RecreateFonts();
    TBitmap bitmap(320, 240);
    TBitmapCanvas canvas(bitmap);
    canvas.BeginScene();
    for (int width : { 30, 320 }) {
        doc.eiBoundRect = { 0, 0, width, 240 };
        doc.CalculateLines();
        doc.SetHighlight(1, 6, false);
        doc.SetMarkType(uint8_t(size & 1), 0x0000FF);
        int32_t y = 0;
        for (int32_t i = 0; i < doc.eiLines->Count(); ++i) {
            TParagraphItem* para = doc.eiLines->GetLineInfoEx(i, y);
            if (y < bitmap.Height())
                DrawLayoutLine(canvas, y, para, doc);
            const TLineItem& line = *doc.eiLines->GetItems(i);
            para = doc.eiLines->GetLineInfoEx(i, y);
            const int32_t n = doc.eiCurrentLine.tmLength;
            for (int32_t k : { 0, n / 2, n, n + 3 })
                (void)XToCharCount(int32_t(line.At), int32_t(TextIndexToX(int32_t(line.At), k, para, doc)) + 1, para, doc);
            y += line.Height();
        }
    }
    canvas.EndScene();
    QString found;
    (void)doc.Find(0, QStringLiteral("a"), -1, efoWholeWord, true);
    (void)doc.FindFormat(0, 1, true, found);
    (void)doc.FindPara(0, 0);
    doc.MarkRange(0, doc.TextLength());
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    std::vector<QByteArray> seeds;
    TEditorInfo rich;
    test::BuildRichDocument(rich);
    seeds.push_back(rich.eiBuffers->GetData());
    TEditorInfo long_;
    test::BuildLongDocument(long_, 12, 2, 6);
    seeds.push_back(long_.eiBuffers->GetData());
    TEditorInfo empty;
    seeds.push_back(empty.eiBuffers->GetData());

    // Tab stops of every kind with leaders, justified and right-aligned
    // paragraphs, spacing, a border box, CJK text, lone paragraph marks, an
    // inline and a floating object.
    TEditorInfo tabs;
    TParaFormat f = TParagraphItem::DefaultFormat();
    f.ptTabs[0] = { 1.0, 2, 1, 0 };
    f.ptTabs[1] = { 1.5, 4, 0, 0 };
    f.ptTabs[2] = { 2.5, 1, 2, 0 };
    f.ptTabs[3] = { 3.0, 3, 3, 0 };
    f.ptBefore = 6;
    f.ptAfter = 4;
    f.ptLineSpacing = (15u << 16) | 5u;
    f.ptBorder.btLeft.beStyle = f.ptBorder.btTop.beStyle = 0x16;
    f.ptBorder.btRight.beStyle = f.ptBorder.btBottom.beStyle = 0x29;
    const uint8_t para = uint8_t(tabs.eiParas->AddParaFormat(f));
    const uint8_t big = uint8_t(tabs.eiFonts->AddFontFormat(test::CharFormat(QStringLiteral("Arial"), 20, 1, 0x00C000)));
    test::AppendText(tabs, QStringLiteral("a\tb\tc\td\te f g h i j k"), 0);
    test::EndParagraph(tabs, para, 3);
    test::AppendText(tabs, QStringLiteral("日本語のテキスト。中文文本 mixed with words"), big);
    test::AddInline(tabs, 20, 14, 3);
    test::EndParagraph(tabs, para, 2);
    test::AppendText(tabs, QStringLiteral("lone\nfeed\rreturn\n"), uint8_t(big | 0x80));
    test::AddFloat(tabs, 60, 40, 3);
    test::AddFloat(tabs, 200, 20, 40, 1);
    test::EndDocument(tabs, para, 3);
    seeds.push_back(tabs.eiBuffers->GetData());
    return seeds;
}
