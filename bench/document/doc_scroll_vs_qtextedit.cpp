// Scrolling the document viewer through a long document against QTextEdit
// scrolling the same content, in the same run.
//
// The document: the one of the layout benchmark (doc_bench_content.h), a
// little over 100 pages of 1,000 pixels at a width of 600. Each side shows it
// in a view 600 x 800, laid out before the rounds, and a round scrolls it from
// the top down by 10,000 pixels in steps of 20, painting the view into a
// frame of its size after every step. Our round starts with no band drawn
// (RefreshContent empties the cache), so it draws every band it shows once
// and otherwise copies band pictures; QTextEdit paints its viewport
// (QWidget::render) at every step. Both sides fold the positions they reached
// and how many frames got ink into a checksum, compared at the end.

#include "bench_support.h"

#include "doc_bench_content.h"
#include "document/doc_view.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace mirelo;
using namespace mirelo::bench;

constexpr int kViewHeight = 800;
constexpr int kDistance = 10000;
constexpr int kStep = 20;

struct TContent {
    std::unique_ptr<TDocumentView> Viewer;
    TBitmap Frame { kWidth, kViewHeight };
    QImage Device { 1, 1, QImage::Format_ARGB32_Premultiplied };
    std::unique_ptr<QTextDocument> Document;
    std::unique_ptr<QTextEdit> Edit;
    QImage EditFrame { kWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied };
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
    c.Viewer = std::make_unique<TDocumentView>();
    c.Viewer->SetBounds(0, 0, kWidth, kViewHeight);
    c.Viewer->SetScaleFactor(1);
    c.Viewer->SetData(block);
    c.Device.setDotsPerMeterX(3780);
    c.Device.setDotsPerMeterY(3780);
    c.EditFrame.setDotsPerMeterX(3780);
    c.EditFrame.setDotsPerMeterY(3780);
    c.Document = TextDocument(c.Viewer->Engine(), &c.Device);
    c.Edit = std::make_unique<QTextEdit>();
    c.Edit->setFrameStyle(QFrame::NoFrame);
    c.Edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.Edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.Edit->setReadOnly(true);
    c.Edit->setDocument(c.Document.get());
    c.Edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
    c.Edit->setLineWrapColumnOrWidth(kWidth);
    c.Edit->resize(kWidth, kViewHeight);
    c.Edit->show();
    // The whole document laid out, and the scroll bar told.
    (void)c.Document->documentLayout()->documentSize();
    QCoreApplication::processEvents();
    const int ours = c.Viewer->MaxScroll();
    const int reference = c.Edit->verticalScrollBar()->maximum();
    std::printf("document: %d paragraphs; scroll range %d here, %d in QTextEdit; %d pixels in steps of %d\n",
        c.Document->blockCount(), ours, reference, kDistance, kStep);
    return ours > kDistance && reference > kDistance;
}

bool Inked(const QImage& frame) { return bench::Inked(frame.constBits(), frame.sizeInBytes()); }

uint64_t ScrollOurs()
{
    TContent& c = Content();
    TDocumentView& view = *c.Viewer;
    view.SetOriginY(0);
    view.RefreshContent();
    bench::TChecksum sum;
    int inked = 0;
    for (int y = 0; y <= kDistance; y += kStep) {
        view.SetOriginY(y);
        c.Frame.Clear(0xFFFFFFFFu);
        TBitmapCanvas canvas(c.Frame);
        canvas.BeginScene();
        view.PaintNormal(canvas);
        canvas.EndScene();
        sum.AddValue(view.Viewport().Y);
        inked += bench::Inked(reinterpret_cast<const uchar*>(c.Frame.ScanLine(0)), qsizetype(kWidth) * kViewHeight * 4);
    }
    sum.AddValue(inked);
    return sum.Value;
}

uint64_t ScrollReference()
{
    TContent& c = Content();
    QScrollBar& bar = *c.Edit->verticalScrollBar();
    bar.setValue(0);
    bench::TChecksum sum;
    int inked = 0;
    for (int y = 0; y <= kDistance; y += kStep) {
        bar.setValue(y);
        c.EditFrame.fill(0xFFFFFFFFu);
        c.Edit->viewport()->render(&c.EditFrame);
        sum.AddValue(int32_t(bar.value()));
        inked += Inked(c.EditFrame);
    }
    sum.AddValue(inked);
    return sum.Value;
}

void BM_DocumentView(benchmark::State& state)
{
    for (auto _ : state)
        bench::RecordResult("DocumentView", ScrollOurs());
}

void BM_QTextEdit(benchmark::State& state)
{
    for (auto _ : state)
        bench::RecordResult("QTextEdit", ScrollReference());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!Prepare()) {
        std::printf("document scrolling: the document is shorter than the distance scrolled\n");
        return 1;
    }
    bench::RegisterAlternating("DocumentView", BM_DocumentView, "QTextEdit", BM_QTextEdit, 7,
        [](auto* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.2); });
    bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ok = reporter.PrintComparison("document_scroll",
        "document scrolling (10,000 pixels in steps of 20, a 600 x 800 view) vs QTextEdit scrolling the same content",
        "DocumentView", "QTextEdit");
    benchmark::Shutdown();
    // The widgets go before the application object does, the edit before its document.
    Content().Edit.reset();
    Content().Document.reset();
    Content().Viewer.reset();
    return ok ? 0 : 1;
}
