// Stored formatted documents in the document viewer: a block of exactly the
// input's length is loaded into a viewer (SetData) and, when it loads, shown
// as hosts show it: painted scrolling, scrolled, in pages of two columns and
// in fixed columns; points are mapped to text, words are selected and the
// selection, a highlight and marks are laid over the text; the text is read
// and edited through the viewer's operations.

#include "fuzz_support.h"

#include "../../tests/document/layout_fixtures.h"
#include "document/doc_view.h"
#include "document/fe_marks.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <vector>

using namespace mirelo;

namespace {

void Paint(TDocumentView& view)
{
    TBitmap frame(300, 200);
    TBitmapCanvas canvas(frame);
    canvas.BeginScene();
    view.PaintTree(canvas);
    canvas.EndScene();
}

void Probe(TDocumentView& view)
{
    for (const TPointF p : { TPointF { 12, 8 }, TPointF { 150, 100 }, TPointF { 290, 190 } }) {
        (void)view.WordAtPos(p);
        (void)view.SentenceAtPos(p);
        (void)view.ParaIDAtPos(p);
        view.ExternalMouseDown(p.X, p.Y);
        view.ExternalMouseMove(p.X, p.Y - 30);
        view.ExternalMouseUp(p.X, p.Y - 30);
        view.ExternalDblClick(p.X, p.Y);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    const std::vector<uint8_t> block(data, data + size); // exactly size bytes
    TDocumentView view;
    view.SetBounds(0, 0, 300, 200);
    view.SetScaleFactor(1);
    if (!view.LoadBlock(block.data(), block.size()))
        return 0;
    const int32_t n = view.Engine().TextLength();
    view.SetSelect(1, 7);
    view.SetHighlight(2, n - 2, true);
    view.Marks().SetMarkAt(0, uint32_t(n / 2));
    view.MarkRange(n / 3, n);
    Paint(view);
    Probe(view);
    view.SetOriginY(view.MaxScroll() / 2);
    view.ExternalMouseWheel(-120);
    Paint(view);
    view.SetColumns(2);
    view.SetViewByPage(true);
    view.SetPageIndex(2);
    Paint(view);
    Probe(view);
    view.SetViewByPage(false);
    view.SetFixColumnWidth(200);
    view.FixColumnWidthScrollTo(250);
    Paint(view);
    Probe(view);
    (void)view.GetText(0, n);
    view.Delete(n / 4, n / 2);
    view.InsertText(QStringLiteral("Xin chào"));
    (void)view.RenderToBitmap();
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
    test::BuildLongDocument(long_, 30, 3, 8);
    seeds.push_back(long_.eiBuffers->GetData());
    TEditorInfo empty;
    seeds.push_back(empty.eiBuffers->GetData());
    // Lines taller than a page or a column, and objects floating beside the text.
    TEditorInfo tall;
    test::AddInline(tall, 40, 600);
    test::AppendText(tall, QStringLiteral("\r\nab cd\r\n"), 0);
    test::AddFloat(tall, 80, 500, 5);
    test::AppendText(tall, QStringLiteral("ef gh ij kl mn op qr st uv wx yz"), 0);
    tall.eiLinks->SetHyperLinkAt(3, 6, QStringLiteral("next"), 1, {});
    seeds.push_back(tall.eiBuffers->GetData());
    return seeds;
}
