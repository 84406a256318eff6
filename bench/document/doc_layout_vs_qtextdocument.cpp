// Laying out and drawing a formatted document against QTextDocument laying
// out and drawing the same text and formats, in the same run; and how our
// layout time grows with the document's length.
//
// The document: paragraphs of a bold Arial label and Times New Roman text,
// Vietnamese and English, left, centred, right and justified in turn, at a
// width of 600 pixels, scale 1, enough of them for a little over 100 pages
// of 1,000 pixels. A round of ours lays the loaded document out again
// (CalculateLines) and draws its first 100 pages, each into one page picture
// (every line that meets the page, through the line drawer). The reference
// round has QTextDocument (the same text in the same faces, sizes, weights and
// alignments; its paint device at 96 dots per inch) lay all of its blocks out
// again and draw the same 100 pages with drawContents. Both sides fold what
// they laid out (paragraphs, characters placed on lines) and how many pages
// got ink into a checksum, compared at the end.
//
// Then layout alone for documents of 10, 100 and 1,000 pages: the time per
// page is printed for each, and should stay about the same.

#include "bench_support.h"

#include "doc_bench_content.h"
#include "document/fe_line_draw.h"
#include "document/fe_lines.h"
#include "document/fe_main.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

using namespace mirelo;
using namespace mirelo::bench;

struct TContent {
    std::unique_ptr<TEditorProcessor> Ours;
    QImage Device { 1, 1, QImage::Format_ARGB32_Premultiplied };
    std::unique_ptr<QTextDocument> Reference;
    TBitmap OurPage { kWidth, kPageHeight };
    QImage ReferencePage { kWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied };
    std::map<int, std::unique_ptr<TEditorProcessor>> Scaling;
};

TContent& Content()
{
    static TContent content;
    return content;
}

bool Prepare()
{
    TContent& c = Content();
    const QByteArray block = Block(kPages);
    c.Ours = LoadedDocument(block);
    c.Device.setDotsPerMeterX(3780);
    c.Device.setDotsPerMeterY(3780);
    c.ReferencePage.setDotsPerMeterX(3780);
    c.ReferencePage.setDotsPerMeterY(3780);
    c.Reference = TextDocument(*c.Ours, &c.Device);
    for (int pages : { 10, 100, 1000 })
        c.Scaling[pages] = LoadedDocument(pages == kPages ? block : Block(pages));
    // Both documents must reach past the pages drawn.
    c.Ours->CalculateLines();
    const qreal referenceHeight = c.Reference->documentLayout()->documentSize().height();
    std::printf("document: %d paragraphs; laid out %u pixels high here, %.0f in QTextDocument; %d pages drawn\n",
        c.Reference->blockCount(), c.Ours->DocumentHeight(), referenceHeight, kPages);
    return c.Ours->DocumentHeight() > uint32_t(kPages * kPageHeight) && referenceHeight > kPages * kPageHeight;
}

uint64_t LayOutAndDrawOurs()
{
    TContent& c = Content();
    TEditorProcessor& doc = *c.Ours;
    doc.CalculateLines();
    const TEditorLines& lines = *doc.eiLines;
    int64_t characters = 0;
    int64_t paragraphs = 0;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        characters += lines.GetItems(i)->LineInfo.tmLength;
        paragraphs += lines.GetItems(i)->LineInfo.tmBreakPara ? 1 : 0;
    }
    int inked = 0;
    int32_t line = 0;
    for (int page = 0; page < kPages; ++page) {
        const int32_t top = page * kPageHeight;
        c.OurPage.Clear(0xFFFFFFFFu);
        TBitmapCanvas canvas(c.OurPage);
        canvas.BeginScene();
        // From the first line that reaches into the page to the last that starts in it.
        while (line < lines.Count() && lines.GetItems(line)->FYPosInDoc + lines.GetItems(line)->Height() <= top)
            ++line;
        for (int32_t i = line; i < lines.Count() && lines.GetItems(i)->FYPosInDoc < top + kPageHeight; ++i) {
            const int32_t y = lines.GetItems(i)->FYPosInDoc - top;
            TParagraphItem* para = doc.eiLines->GetLineInfoEx(i, y);
            DrawLayoutLine(canvas, y, para, doc);
        }
        canvas.EndScene();
        inked += Inked(reinterpret_cast<const uchar*>(c.OurPage.ScanLine(0)), qsizetype(kWidth) * kPageHeight * 4);
    }
    bench::TChecksum sum;
    sum.AddValue(paragraphs);
    sum.AddValue(characters);
    sum.AddValue(inked);
    return sum.Value;
}

uint64_t LayOutAndDrawReference()
{
    TContent& c = Content();
    QTextDocument& doc = *c.Reference;
    doc.markContentsDirty(0, doc.characterCount());
    (void)doc.documentLayout()->documentSize();
    int64_t characters = 0;
    int64_t paragraphs = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        ++paragraphs;
        const QTextLayout* layout = block.layout();
        for (int l = 0; l < layout->lineCount(); ++l)
            characters += layout->lineAt(l).textLength();
    }
    int inked = 0;
    for (int page = 0; page < kPages; ++page) {
        const int top = page * kPageHeight;
        c.ReferencePage.fill(0xFFFFFFFFu);
        QPainter painter(&c.ReferencePage);
        painter.translate(0, -top);
        doc.drawContents(&painter, QRectF(0, top, kWidth, kPageHeight));
        painter.end();
        inked += Inked(c.ReferencePage.constBits(), c.ReferencePage.sizeInBytes());
    }
    bench::TChecksum sum;
    sum.AddValue(paragraphs);
    sum.AddValue(characters);
    sum.AddValue(inked);
    return sum.Value;
}

void BM_Document(benchmark::State& state)
{
    for (auto _ : state)
        bench::RecordResult("FormattedDocument", LayOutAndDrawOurs());
}

void BM_QTextDocument(benchmark::State& state)
{
    for (auto _ : state)
        bench::RecordResult("QTextDocument", LayOutAndDrawReference());
}

void BM_Layout(benchmark::State& state, int pages)
{
    TEditorProcessor& doc = *Content().Scaling[pages];
    for (auto _ : state) {
        doc.CalculateLines();
        benchmark::DoNotOptimize(doc.DocumentHeight());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!Prepare()) {
        std::printf("document layout: the documents are shorter than the pages drawn\n");
        return 1;
    }
    bench::RegisterAlternating("FormattedDocument", BM_Document, "QTextDocument", BM_QTextDocument, 7,
        [](auto* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.2); });
    for (int pages : { 10, 100, 1000 })
        bench::Configured(
            benchmark::RegisterBenchmark(("Layout" + std::to_string(pages) + "Pages").c_str(), BM_Layout, pages),
            [](auto* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(3); });
    bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ok = reporter.PrintComparison("document_layout",
        "document layout and drawing (100 pages of 1,000 pixels at 600) vs the same content in QTextDocument",
        "FormattedDocument", "QTextDocument");
    std::printf("layout alone, time per page:");
    for (int pages : { 10, 100, 1000 }) {
        const auto t = reporter.Times("Layout" + std::to_string(pages) + "Pages");
        if (t.Valid())
            std::printf(" %d pages %.4f %s;", pages, t.MedianCpu() / pages, t.Unit.c_str());
    }
    std::printf(" (linear: about the same at every length)\n");
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
