// The document viewer's fixed-column mode: the text laid out in columns of a
// fixed width, side by side, scrolled horizontally; each column keeps its own
// bitmap, drawn the first time it shows.

#include "document/doc_view.h"

#include "document/fe_line_draw.h"
#include "document/fe_lines.h"
#include "document/fe_obj_list.h"
#include "graphics/small_scroll_bar.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace mirelo {

namespace {

// The sides of a column bitmap, in pixels.
constexpr int32_t kMinColumnBitmapWidth = 100;
constexpr int32_t kMinColumnBitmapHeight = 20;
constexpr int32_t kMaxColumnBitmapSide = 3000;

} // namespace

void TDocumentView::SetFixColumnWidth(int32_t awidth)
{
    if (awidth >= kMinFixColumnWidth) {
        if (awidth == FColumnWidth && FUseFixColumnWidth)
            return;
        FColumnWidth = awidth;
        FUseFixColumnWidth = true;
        FVScrollbar->BeginUpdate();
        FVScrollbar->SetOrientation(TOrientation::Horizontal);
        PlaceScrollbar();
        FVScrollbar->EndUpdate();
        RebuildFixedColumns();
        return;
    }
    FUseFixColumnWidth = false;
    FVScrollbar->SetOrientation(TOrientation::Vertical);
    PlaceScrollbar();
    FColumns = 1;
    FViewPortOrg = {};
    FInfo->eiLines->SetTopLine(0);
    FreeCaches();
    ResizeContent();
}

// The bounds cover the whole view, but the right edge is set to one column width less the spacing,
// so lines wrap at column width. For example, width 300 and spacing 20 give Right = 280.
void TDocumentView::CalcFixedColumnBounds()
{
    TRect& b = FInfo->eiBoundRect;
    b = { 0, 0, ViewWidth(), ViewHeight() };
    b.Right = b.Left + FColumnWidth - FSpacing;
}

void TDocumentView::RebuildFixedColumns()
{
    // Views under 200 by 20 pixels are left alone; PaintColumns skips painting at the same limits.
    if (Height() < 20 || Width() < 200)
        return;
    // Bitmaps drawn for the old layout are dropped before the bounds and lines are recomputed,
    // then the view returns to the first column.
    FreeCaches();
    UpdateBounds();
    FInfo->CalculateLines();
    FViewPortOrg = {};
    BuildFixedColumns();
    Changed();
}

// Walks the lines in order and opens a new column whenever ColumnFull says the next line does not
// fit, so each column records its first and last line index.
void TDocumentView::BuildFixedColumns()
{
    // No paint runs while the list is half made.
    BeginUpdate();
    FColumnList.Clear();
    FColumnList.Add(std::make_unique<TDocViewColumn>());
    TEditorLines& lines = *FInfo->eiLines;
    lines.SetTopLine(0);
    // With no lines, one column with default indices remains, and FColumns is left unchanged.
    if (lines.Count() == 0) {
        EndUpdate();
        return;
    }
    // y is the height already used in the current column, absY is the line's document position
    // starting from the first line's FYPosInDoc, and c is the document position where the current
    // column began.
    int32_t y = 0;
    int32_t absY = lines.GetItems(0)->FYPosInDoc;
    int32_t c = absY;
    FInfo->eiCurrentLine.tmEndOfDoc = false;
    for (int32_t k = 0; k < lines.Count(); ++k) {
        const int32_t h = LineHeightOf(k);
        if (ColumnFull(0, y, h, absY, c, true)) {
            FColumnList.GetItems(FColumnList.Count() - 1)->endIndex = k - 1;
            auto column = std::make_unique<TDocViewColumn>();
            column->startIndex = k;
            FColumnList.Add(std::move(column));
            y = 0;
            c = absY;
        }
        y += h;
        absY += h;
    }
    // The last column always ends at the final line.
    FColumnList.GetItems(FColumnList.Count() - 1)->endIndex = lines.Count() - 1;
    FColumns = FColumnList.Count();
    FViewPortOrg.X = 0;
    EndUpdate();
    UpdateScrollRange();
}

// Draws lines startIndex to endIndex of one column from y 0 downward, advancing by the height
// DrawLayoutLine returns. An endIndex below startIndex still draws the first line.
void TDocumentView::DrawFixedColumn(TCanvas& ACanvas, int32_t Index)
{
    const TDocViewColumn* column = FColumnList.GetItems(Index);
    if (!column)
        return;
    TEditorLines& lines = *FInfo->eiLines;
    const int32_t s = column->startIndex;
    const int32_t e = std::max(column->endIndex, s);
    const TLineItem* first = lines.GetItems(s);
    if (!first)
        return;
    // The top line is moved to the column's first line for drawing and reset to 0 at the end.
    lines.SetTopLine(s);
    FInfo->eiCurrentLine.tmEndOfDoc = false;
    int32_t y = 0;
    for (int32_t k = s; k <= e && k < lines.Count(); ++k) {
        TParagraphItem* para = lines.GetLineInfoEx(k, y);
        if (!para)
            break;
        y += DrawLayoutLine(ACanvas, y, para, *FInfo);
    }
    const bool last = Index == FColumnList.Count() - 1;
    // Floated objects are placed from the first line's document position at the column's x offset;
    // the flag is true for every column except the last.
    FInfo->eiObjects->PrintFloatedObjectAt(
        ACanvas, first->FYPosInDoc, !last, Index * FColumnWidth + FInfo->eiBoundRect.Left, 0);
    // The separator sits midway in the gap between the text's right edge (width minus spacing) and
    // the next column, scaled to the bitmap.
    if (!last && FLineBetween)
        DrawLineBetween(ACanvas, (float(FColumnWidth) - float(FSpacing) / 2) * FInfo->eiScale);
    lines.SetTopLine(0);
}

// Renders one column into a new bitmap sized from the scaled column width and view height, clamped
// to 100–3000 wide and 20–3000 high.
void TDocumentView::RenderFixedColumn(int32_t Index)
{
    TDocViewColumn* column = FColumnList.GetItems(Index);
    if (!column)
        return;
    const float s = FInfo->eiScale;
    const int32_t w = std::clamp(Round(FColumnWidth * s), kMinColumnBitmapWidth, kMaxColumnBitmapSide);
    const int32_t h = std::clamp(Round(Height() * s), kMinColumnBitmapHeight, kMaxColumnBitmapSide);
    int32_t first = Index;
    int32_t last = Index;
    FixedColumnsOnView(first, last);
    // The byte count assumes 4 bytes a pixel, so 300 by 500 gives 600,000. The visible range
    // passed along is widened to include Index.
    TrimCaches(int64_t(w) * h * 4, Index, std::min(first, Index), std::max(last, Index));
    // Column bitmaps carry neither the selection nor the highlight.
    TEditorProcessor& info = *FInfo;
    // Selection and highlight are saved and zeroed for drawing, then restored once the bitmap is
    // stored.
    const uint32_t selStart = info.eiSelStart;
    const uint32_t selEnd = info.eiSelEnd;
    const int32_t highStart = info.eiHighStart;
    const int32_t highEnd = info.eiHighEnd;
    info.eiSelStart = info.eiSelEnd = 0;
    info.eiHighStart = info.eiHighEnd = 0;
    // Column 2 at width 300 draws with origin x 600.
    info.eiViewportOrigin = { Index * FColumnWidth, 0 };
    info.eiLines->SetLinesVisible(true);
    auto bitmap = std::make_unique<TBitmap>(w, h);
    bitmap->Clear(0);
    {
        TBitmapCanvas canvas(*bitmap, TCanvasQuality::HighQuality);
        if (canvas.BeginScene()) {
            DrawFixedColumn(canvas, Index);
            canvas.EndScene();
        }
    }
    column->SetBitmap(std::move(bitmap));
    info.eiObjects->ValidDrawingStateObjects();
    info.eiSelStart = selStart;
    info.eiSelEnd = selEnd;
    info.eiHighStart = highStart;
    info.eiHighEnd = highEnd;
}

// FViewPortOrg.X is zero or negative while scrolled. With origin -650, width 300, view width 600
// and 5 columns: first = 2, last = min(2+2+1, 4) = 4, and column 4 starts at 4*300-650 = 550 on
// screen.
bool TDocumentView::FixedColumnsOnView(int32_t& first, int32_t& last) const
{
    const int32_t n = FColumnList.Count();
    if (n == 0 || FColumnWidth <= 0)
        return false;
    first = std::abs(FViewPortOrg.X) / FColumnWidth;
    last = std::min(first + ViewWidth() / FColumnWidth + 1, n - 1);
    // A column starting at the right edge or beyond shows nothing.
    if (int64_t(last) * FColumnWidth + FViewPortOrg.X >= Width())
        --last;
    return last >= first;
}

// Missing bitmaps are rendered on demand. Each column is then drawn at its x offset plus the
// scroll origin and the bounce offset.
void TDocumentView::PaintColumns(TCanvas& ACanvas)
{
    if (IsUpdating() || FColumnList.Count() == 0 || Height() < 20 || Width() < 200)
        return;
    int32_t first = 0;
    int32_t last = -1;
    if (!FixedColumnsOnView(first, last))
        return;
    const float opacity = AbsoluteOpacity();
    for (int32_t k = first; k <= last; ++k) {
        TDocViewColumn* column = FColumnList.GetItems(k);
        if (!column->Bitmap())
            RenderFixedColumn(k);
        if (const TBitmap* bitmap = column->Bitmap()) {
            const float left = float(int64_t(FViewPortOrg.X) + FInfo->eiBoundRect.Left + int64_t(k) * FColumnWidth
                + FBouncingPos.X);
            DrawCached(ACanvas, *bitmap, 0, { left, 0, left + float(FColumnWidth - 1), Height() - 1 }, opacity);
        }
    }
}

// Total column width minus the view width: 5 columns of 300 in a 600 view give 900. The result is
// negative when everything fits.
int32_t TDocumentView::GetMaxHScroll() const
{
    if (FColumnList.Count() == 0)
        return 0;
    const int64_t m = int64_t(FColumnList.Count()) * FColumnWidth - ViewWidth();
    return int32_t(std::clamp<int64_t>(m, INT32_MIN, INT32_MAX));
}

// The target is clamped to 0..max, and the origin is stored as its negative. When the columns fit,
// nothing moves. Reaching an offset already shown ends a running swipe.
void TDocumentView::FixColumnWidthScrollTo(int32_t fx)
{
    if (FColumnList.Count() == 0)
        return;
    fx = std::max(fx, 0);
    const int32_t m = GetMaxHScroll();
    if (m <= 0)
        return;
    fx = std::min(fx, m);
    if (fx != -FViewPortOrg.X) {
        FViewPortOrg.X = -fx;
        Changed();
        if (FVScrollbar)
            SyncScrollbar(FVScrollbar->Max(), fx, FVScrollbar->Visible());
    } else if (FSwiping) {
        StopSwiping();
    }
}

// Integer division, clamped to a valid index: x 650 at width 300 gives column 2. The scroll origin
// is not added here.
int32_t TDocumentView::FixedColumnAt(int32_t x) const
{
    if (FColumnList.Count() == 0 || FColumnWidth <= 0)
        return 0;
    return std::clamp(x / FColumnWidth, 0, FColumnList.Count() - 1);
}

int32_t TDocumentView::FixedColumnStartLine(int32_t n) const
{
    const TDocViewColumn* column = FColumnList.GetItems(n);
    return column ? column->startIndex : 0;
}

// Page keys move by one column width and arrows by kFixedKeyStep. Up and Down scroll horizontally
// like Left and Right.
void TDocumentView::FixedColumnKey(uint16_t Key)
{
    const int32_t offset = std::abs(FViewPortOrg.X);
    switch (Key) {
    case vk::Prior: FixColumnWidthScrollTo(offset - FColumnWidth); break;
    case vk::Next: FixColumnWidthScrollTo(offset + FColumnWidth); break;
    case vk::Up:
    case vk::Left: FixColumnWidthScrollTo(offset - kFixedKeyStep); break;
    case vk::Down:
    case vk::Right: FixColumnWidthScrollTo(offset + kFixedKeyStep); break;
    case vk::Home: FixColumnWidthScrollTo(0); break;
    case vk::End: FixColumnWidthScrollTo(GetMaxHScroll()); break;
    default: break;
    }
}

} // namespace mirelo
