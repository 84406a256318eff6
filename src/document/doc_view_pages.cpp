// The document viewer's columns and pages: the column flow, the page list,
// page turning and page drawing, and the mapping of points of the view to
// lines, text positions, words, sentences and paragraphs.
//
// A column never ends before it holds a line: a line taller than its column
// takes a column of its own, and no page or column is ever empty.

#include "document/doc_view.h"

#include "document/fe_buffer.h"
#include "document/fe_line_draw.h"
#include "document/fe_lines.h"
#include "document/fe_obj_list.h"
#include "document/fe_pages.h"
#include "document/fe_paras.h"
#include "document/fe_selection.h"
#include "graphics/small_scroll_bar.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace mirelo {

int32_t TDocumentView::LineHeightOf(int32_t i) const
{
    const TLineItem* line = FInfo->eiLines->GetItems(i);
    return line ? line->Height() : 0;
}

int32_t TDocumentView::ColumnOfX(int32_t x) const { return FColumnWidth > 0 ? x / FColumnWidth : 0; }

// Decides whether a line of height h, meant to start at y inside column i, must go to the next
// column instead. AbsY is the line's document position and c is the document position where column
// i began. A column with nothing in it yet (y of 0 or less) always takes the line, which is how a
// line taller than its column gets a column of its own. The sums are widened to 64 bits so that y
// + h cannot overflow.
bool TDocumentView::ColumnFull(int32_t i, int32_t y, int32_t h, int32_t AbsY, int32_t c, bool PageRule) const
{
    if (y <= 0)
        return false;
    const int64_t H = FInfo->eiBoundRect.Bottom;
    const TObjectItem* w = FInfo->eiObjects->GetWrapObjectAt(AbsY, h);
    // The wrap object at this spot forces a break when its bottom, measured from the column's
    // start c, lies below the bound's bottom H.
    const bool wrapBelow = w && H < int64_t(w->Position()) + w->Height() - c;
    if (PageRule)
        return H < int64_t(y) + h || wrapBelow;
    // Example with H = 500, y = 480 and h = 30: a column that is not the last is full (500 < 510).
    // In scroll mode the last column is not full (500 < 480 is false), so the line is drawn partly
    // below the bottom.
    if (i < FColumns - 1)
        return H < int64_t(y) + h || wrapBelow;
    // The last column takes lines until it has run past the bottom.
    return i == FColumns - 1 && H < y;
}

// Columns

int32_t TDocumentView::ColumnStartLine(int32_t n)
{
    // Returns the first line of column n, counted from 1, by replaying the same column flow that
    // DrawColumns draws, starting from the top line.
    const TEditorLines& lines = *FInfo->eiLines;
    const int32_t top = lines.TopLine();
    const TLineItem* topLine = lines.GetItems(top);
    if (!topLine)
        return 0;
    if (FColumns <= 1)
        return top;
    int32_t y = 0;
    int32_t absY = topLine->FYPosInDoc;
    int32_t c = absY;
    int32_t i = 0;
    FInfo->eiCurrentLine.tmEndOfDoc = false;
    for (int32_t k = top; k < lines.Count() && i < FColumns; ++k) {
        const int32_t h = LineHeightOf(k);
        if (ColumnFull(i, y, h, absY, c, FPageMode)) {
            ++i;
            // i has just become the index of the column this line opens, so column n starts here.
            if (i == n - 1)
                return k;
            y = 0;
            c = absY;
        }
        if (i < FColumns) {
            y += h;
            absY += h;
        }
    }
    // The loop only gets this far for an n of 1 or less, which answers the top line, or when the
    // text runs out before column n begins, which answers -1. For example, with 3 columns and text
    // that fills one and a half of them, n = 3 gives -1.
    return i + 1 < n ? -1 : top;
}

int32_t TDocumentView::GetColumnStartLine(int32_t n)
{
    // Fixed-width columns take their start from FColumnList, where entry n - 1 is column n. A
    // number outside the list gives -1.
    if (FUseFixColumnWidth)
        return n - 1 >= 0 && n - 1 < FColumnList.Count() ? FixedColumnStartLine(n - 1) : -1;
    return ColumnStartLine(n);
}

int32_t TDocumentView::GetTopLineOffset() const
{
    // Pages always begin at their top line. In scroll mode the result is how far the top line's
    // document position lies below the viewport origin: with FYPosInDoc 1200 and origin 1180 it is
    // 20.
    if (FPageMode)
        return 0;
    const TLineItem* top = FInfo->eiLines->GetItems(FInfo->eiLines->TopLine());
    return top ? top->FYPosInDoc - FViewPortOrg.Y : 0;
}

// Gives the left x of the column that holds line idx, and idx's distance below that column's first
// line. As a side effect the top line is clamped into the line list and stored back.
TPoint TDocumentView::GetLinePosInView(int32_t idx)
{
    TEditorLines& lines = *FInfo->eiLines;
    const int32_t count = lines.Count();
    if (count == 0)
        return {};
    idx = std::clamp(idx, 0, count - 1);
    const int32_t top = std::clamp(lines.TopLine(), 0, count - 1);
    lines.SetTopLine(top);
    if (idx == top)
        return {};
    // The distance comes from the difference between the two lines' document positions. It is 0
    // when idx does not come after s.
    auto yBetween = [&](int32_t s) { return idx > s ? lines.GetItems(idx)->FYPosInDoc - lines.GetItems(s)->FYPosInDoc : 0; };
    if (FUseFixColumnWidth) {
        // The columns start at increasing lines: the last one starting at or before idx.
        int32_t col = 0;
        // The binary search relies on the column start lines increasing along FColumnList.
        for (int32_t lo = 0, hi = FColumnList.Count() - 1; lo <= hi;) {
            const int32_t mid = (lo + hi) / 2;
            if (FColumnList.GetItems(mid)->startIndex <= idx) {
                col = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return { col * FColumnWidth, yBetween(FixedColumnStartLine(col)) };
    }
    if (FColumns <= 1) {
        // One column from the top line: a line above it lies in no column.
        if (idx < top)
            return { FColumnWidth, 0 };
        return { 0, yBetween(top) };
    }
    // Each column owns the lines from its start up to the next column's start. A next start of -1
    // means the column runs to the end. If no column matches, col ends at FColumns + 1 and x lands
    // just past the last column.
    int32_t col = 1;
    int32_t s = 0;
    for (; col <= FColumns; ++col) {
        s = std::max(GetColumnStartLine(col), 0);
        const int32_t e = col < FColumns ? GetColumnStartLine(col + 1) : -1;
        if (s <= idx && (idx < e || e == -1))
            break;
    }
    return { (col - 1) * FColumnWidth, idx == s ? 0 : yBetween(s) };
}

int32_t TDocumentView::LineAtPoint(int32_t col, int32_t y)
{
    const TEditorLines& lines = *FInfo->eiLines;
    int32_t i = std::max(GetColumnStartLine(col), 0);
    if (y == 0)
        return i;
    int64_t t = GetTopLineOffset();
    if (y < 0) {
        while (i >= 0 && t > y) {
            t -= LineHeightOf(i);
            if (y < t)
                --i;
        }
    } else {
        while (i < lines.Count() && t < y) {
            t += LineHeightOf(i);
            if (t < y)
                ++i;
        }
    }
    // A fixed column ends at its last line: below it lies no line of its own.
    if (FUseFixColumnWidth)
        if (const TDocViewColumn* column = FColumnList.GetItems(col - 1); column && i > column->endIndex)
            return -1;
    // Only lines that the last DrawColumns marked Visible count, so a point beyond the drawn text
    // gives -1.
    const TLineItem* line = lines.GetItems(i);
    return line && line->Visible ? i : -1;
}

TPointF TDocumentView::CharOffsetInLine(int32_t Index, int32_t idx)
{
    TEditorLines& lines = *FInfo->eiLines;
    const TLineItem* line = lines.GetItems(Index);
    if (!line)
        return {};
    FInfo->eiCurrentLine.tmEndOfDoc = false;
    TParagraphItem* para = lines.GetLineInfoEx(Index, 0);
    if (!para)
        return {};
    // x is the distance from the line's first character to character idx.
    const float x = TextIndexToX(int32_t(line->At), idx - int32_t(line->At), para, *FInfo);
    int64_t y = 0;
    // On a paragraph's first line, y is the paragraph's space before, converted from points to
    // pixels at 96/72 (12 pt gives 16 px). The top border's spacing is added unless tmTopBorder is
    // set.
    if (line->IsFirstLine(FInfo->TextBuffer())) {
        const TParaFormat& f = para->Format();
        y = int64_t(f.ptBefore) * 96 / 72;
        const TBorderEdge& edge = f.ptBorder.btTop;
        if (edge.beStyle != 0 && !FInfo->eiCurrentLine.tmTopBorder)
            y += Round64(edge.beSpace * 96) / 72;
    }
    return { x, float(y) };
}

int32_t TDocumentView::CharOffsetAtX(int32_t Index, int32_t x)
{
    TEditorLines& lines = *FInfo->eiLines;
    const TLineItem* line = lines.GetItems(Index);
    // An empty line or an unknown line answers offset 0.
    if (!line || line->TextLength() == 0)
        return 0;
    TParagraphItem* para = lines.GetLineInfoEx(Index, 0);
    return XToCharCount(int32_t(line->At), x, para, *FInfo);
}

int32_t TDocumentView::CharIndexAtPoint(int32_t x, int32_t y)
{
    // x is measured across all the columns, so the column's left edge is taken off before the line
    // is searched. When no line lies there, the caret index is returned, and the current line is
    // set as a side effect.
    const int32_t col = ColumnOfX(x);
    const int32_t line = LineAtPoint(col + 1, y);
    if (line == -1)
        return int32_t(FInfo->eiIndex);
    FInfo->SetCurrentLine(line);
    return int32_t(FInfo->eiLines->GetItems(line)->At) + CharOffsetAtX(line, x - col * FColumnWidth);
}

int32_t TDocumentView::TextIndexAtPoint(int32_t x, int32_t y)
{
    const int32_t col = ColumnOfX(x);
    const int32_t line = LineAtPoint(col + 1, y);
    if (line == -1)
        return -1;
    FInfo->SetCurrentLine(line);
    const TLineItem* item = FInfo->eiLines->GetItems(line);
    const int32_t xIn = x - col * FColumnWidth;
    // Unlike CharIndexAtPoint, a point left or right of the line's text gives -1.
    if (xIn < item->xLeft() || xIn > item->xRight())
        return -1;
    return int32_t(item->At) + CharOffsetAtX(line, xIn);
}

int32_t TDocumentView::TextIndexAndLineAt(int32_t x, int32_t y, int32_t& line)
{
    const int32_t col = ColumnOfX(x);
    const int32_t l = LineAtPoint(col + 1, y);
    // line is written only when a line is found.
    if (l < 0 || l >= FInfo->eiLines->Count())
        return -1;
    line = l;
    return int32_t(FInfo->eiLines->GetItems(l)->At) + CharOffsetAtX(l, x - col * FColumnWidth);
}

TObjectItem* TDocumentView::ObjectAtPoint(int32_t x, int32_t y) const
{
    // Only y is moved into document coordinates, by adding the viewport origin; x is passed on
    // unchanged.
    return FInfo->eiObjects->ObjectAt(x, y + FViewPortOrg.Y);
}

int32_t TDocumentView::CharIndexAt(TPointF Pt)
{
    // The horizontal scroll is added to x, while y stays in view coordinates. A point in a column
    // that has no start line gives -1.
    const int32_t x = Round(Pt.X) + std::abs(FViewPortOrg.X);
    const int32_t y = Round(Pt.Y);
    if (GetColumnStartLine(ColumnOfX(x) + 1) == -1)
        return -1;
    return TextIndexAtPoint(x, y);
}

namespace {

// The characters a..b of the text, object marks as blanks.
QString RangeText(const TEditorInfo& Info, int32_t a, int32_t b)
{
    QString out;
    const char16_t* text = Info.TextBuffer();
    // Both ends are included, and a greater than b gives an empty string.
    for (int32_t i = a; i <= b; ++i)
        out.append(QChar(text[i] == 1 ? u' ' : text[i]));
    return out;
}

} // namespace

QString TDocumentView::WordAtPos(TPointF Pt, int32_t* Index)
{
    // *Index receives the text index under the point even when no word range is found there. It
    // stays -1 when the point misses the text.
    if (Index)
        *Index = -1;
    const int32_t x = Round(Pt.X) + std::abs(FViewPortOrg.X);
    const int32_t y = Round(Pt.Y);
    if (GetColumnStartLine(ColumnOfX(x) + 1) == -1)
        return {};
    const int32_t i = TextIndexAtPoint(x, y);
    if (Index)
        *Index = i;
    int32_t s = 0;
    int32_t e = 0;
    if (i < 0 || !FInfo->eiBuffers->GetWordRangeAt(i, s, e))
        return {};
    // The word's end is inclusive and is kept inside the text.
    e = std::min(e, FInfo->TextLength() - 1);
    return e >= s ? RangeText(*FInfo, s, e) : QString();
}

QString TDocumentView::SentenceAtPos(TPointF Pt, TPoint* ARange)
{
    const int32_t x = Round(Pt.X) + std::abs(FViewPortOrg.X);
    const int32_t y = Round(Pt.Y);
    if (GetColumnStartLine(ColumnOfX(x) + 1) == -1)
        return {};
    const int32_t i = TextIndexAtPoint(x, y);
    int32_t s = 0;
    int32_t e = 0;
    if (i < 0 || !FInfo->eiBuffers->GetSentenceRangeAt(i, s, e))
        return {};
    e = std::min(e, FInfo->TextLength() - 1);
    // ARange is written only when a sentence is found, with both ends inclusive.
    if (ARange)
        *ARange = { s, e };
    return e >= s ? RangeText(*FInfo, s, e) : QString();
}

int32_t TDocumentView::ParaIDAtPos(TPointF Pt)
{
    const int32_t i = CharIndexAt(Pt);
    return i < 0 ? -1 : GetParaFormatID(i);
}

// Pages

int32_t TDocumentView::PageCount() const { return FInfo->eiPages->Count(); }

void TDocumentView::BuildPages()
{
    TEditorPages& pages = *FInfo->eiPages;
    pages.Clear();
    if (!FPageMode)
        return;
    pages.Add(std::make_unique<TPageItem>(0, 0));
    const TEditorLines& lines = *FInfo->eiLines;
    int32_t i = 0;
    int32_t y = 0;
    int32_t absY = 0;
    int32_t c = 0;
    for (int32_t k = 0; k < lines.Count(); ++k) {
        const int32_t h = LineHeightOf(k);
        if (ColumnFull(i, y, h, absY, c, true)) {
            ++i;
            if (i > FColumns - 1) {
                // Each page records its first line and that line's text index. PageOfIndex works
                // from the text index.
                pages.Add(std::make_unique<TPageItem>(uint32_t(k), int32_t(lines.GetItems(k)->At)));
                i = 0;
            }
            y = 0;
            c = absY;
        }
        y += h;
        absY += h;
    }
    if (OnPageCountChanged)
        OnPageCountChanged(this);
}

void TDocumentView::SetPageIndex(int32_t Value)
{
    if (Value == FCurrentPage)
        return;
    // Pages count from 1. Turning to a page moves the top line to the page's first line and resets
    // the vertical origin. A value of 0 or PageCount() + 1 asks the host for the neighbouring page
    // (-1 or +1); any other value outside the pages is ignored.
    if (Value >= 1 && Value <= PageCount()) {
        FCurrentPage = Value;
        FInfo->eiLines->SetTopLine(int32_t(FInfo->eiPages->Pages(Value - 1)->AtLine));
        FViewPortOrg.Y = 0;
        RefreshContent();
        if (OnPageChanged)
            OnPageChanged(this);
        return;
    }
    if (!OnQueryNextPage)
        return;
    if (Value == 0)
        OnQueryNextPage(this, -1);
    else if (Value == PageCount() + 1)
        OnQueryNextPage(this, 1);
}

int32_t TDocumentView::PageOfIndex(int32_t a) const
{
    const TEditorPages& pages = *FInfo->eiPages;
    // Each page spans from its Index to the next page's Index minus 1, and the last page runs to
    // the text length. The answer is 0 when no page holds a.
    for (int32_t k = 0; k < pages.Count(); ++k) {
        const TPageItem* next = pages.Pages(k + 1);
        const int64_t end = next ? int64_t(next->Index) - 1 : FInfo->TextLength();
        if (pages.Pages(k)->Index <= a && a <= end)
            return k + 1;
    }
    return 0;
}

int32_t TDocumentView::PageOfRange(int32_t a, int32_t b) const
{
    const TEditorPages& pages = *FInfo->eiPages;
    const int32_t pa = PageOfIndex(a);
    const int32_t pb = PageOfIndex(b);
    if (pa == 0)
        return pb;
    // When the range crosses pages, the page holding more of it wins. Example: page 1 ends at 999,
    // page 2 starts at 1000, a = 990 and b = 1100. That gives onB = 100 against 9, so page 2 wins.
    // A tie goes to b's page.
    const TPageItem* next = pages.Pages(pa);
    const int64_t endA = next ? int64_t(next->Index) - 1 : FInfo->TextLength();
    const int64_t onB = pb > 0 ? int64_t(b) - pages.Pages(pb - 1)->Index : 0;
    return onB < endA - a ? pa : pb;
}

void TDocumentView::SetViewByPage(bool Value)
{
    if (Value == FPageMode)
        return;
    // Changing the mode drops the cached drawing and the scroll origin. Leaving page mode also
    // ends fixed-width columns and restores the vertical scrollbar.
    FreeCaches();
    FViewPortOrg = {};
    if (FPageMode && FUseFixColumnWidth) {
        FUseFixColumnWidth = false;
        FVScrollbar->SetOrientation(TOrientation::Vertical);
        PlaceScrollbar();
    }
    FPageMode = Value;
    // The page of the top line is chosen anew (once: the refresh turns to it).
    if (FPageMode)
        FCurrentPage = 0;
    Refresh();
    if (FPageMode) {
        const TLineItem* top = FInfo->eiLines->GetItems(FInfo->eiLines->TopLine());
        // The page turned to is the one holding the top line's first character.
        SetPageIndex(PageOfIndex(top ? int32_t(top->At) : 0));
    }
    // Pages are turned rather than scrolled, so the scrollbar is hidden in page mode.
    FVScrollbar->SetVisible(!FPageMode);
    SyncScrollbar(FVScrollbar->Max(), FVScrollbar->Value(), FVScrollbar->Visible());
}

void TDocumentView::BuildPageCached()
{
    // Draws the view into an offscreen bitmap at eiScale, 16 px wider than the view. Its sides are
    // kept within the bitmap limit, and the height is at least 1. Selection rectangles are rebuilt
    // afterwards for the new drawing.
    FSelection->Clear();
    FHighlighting->Clear();
    FBkBitmap.reset();
    const float s = FInfo->eiScale;
    const int32_t w = std::min(Round(ViewWidth() * s) + 16, TBitmap::kMaxDimension);
    const int32_t h = std::clamp(Round(ViewHeight() * s), 1, TBitmap::kMaxDimension);
    auto bitmap = std::make_unique<TBitmap>(std::max(w, 1), h);
    bitmap->Clear(0);
    {
        // The canvas lives in its own block, so it is gone before the bitmap moves into FBkBitmap.
        TBitmapCanvas canvas(*bitmap, TCanvasQuality::HighQuality);
        if (canvas.BeginScene()) {
            DrawColumns(canvas);
            canvas.EndScene();
        }
    }
    FBkBitmap = std::move(bitmap);
    if (FInfo->eiSelecting)
        BuildPageSelectionRects(int32_t(FInfo->eiSelStart), int32_t(FInfo->eiSelEnd), *FSelection);
}

void TDocumentView::PaintScroll(TCanvas& ACanvas)
{
    // The bitmap is built lazily, on the first paint after it was dropped.
    if (!FBkBitmap)
        BuildPageCached();
    if (!FBkBitmap || FBkBitmap->IsEmpty())
        return;
    // The page is drawn as it was made; the bitmap's spare columns on the
    // right stay out of view.
    DrawCached(ACanvas, *FBkBitmap, 0, LocalRect(), AbsoluteOpacity());
}

void TDocumentView::SetCanvasOffset(TCanvas& ACanvas, float x, float y) const
{
    const float s = FInfo->eiScale;
    // Replaces the canvas matrix instead of composing with it. x and y are unscaled view units.
    ACanvas.SetMatrix(TMatrix::CreateTranslation(x * s, y * s));
}

void TDocumentView::DrawLineBetween(TCanvas& ACanvas, float x) const
{
    const float s = FInfo->eiScale;
    TStrokeBrush& stroke = ACanvas.Stroke();
    stroke.Kind = TBrushKind::Solid;
    stroke.Color = FLineColor;
    stroke.Thickness = 1;
    stroke.SetDash(TStrokeDash::Solid);
    const float top = float(FInfo->eiBoundRect.Top) * s;
    const float bottom = float(FInfo->eiBoundRect.Bottom) * s;
    // FLineBetweenWidth * scale lines of one pixel each are drawn side by side, capped at 1000.
    // The 0.5 centres each line on a pixel. Example: width 2 at scale 1.5 gives 3 lines.
    const int32_t n = std::clamp(Round(FLineBetweenWidth * s), 0, 1000);
    for (int32_t k = 0; k < n; ++k)
        ACanvas.DrawLine({ x + float(k) + 0.5f, top }, { x + float(k) + 0.5f, bottom }, 1);
}

void TDocumentView::DrawColumns(TCanvas& ACanvas)
{
    TEditorLines& lines = *FInfo->eiLines;
    TEditorObjects& objects = *FInfo->eiObjects;
    objects.InvalidDrawingStateObjects();
    FInfo->eiViewportOrigin = FViewPortOrg;
    // Every line is first marked hidden; only the lines drawn below become Visible again, which
    // LineAtPoint depends on.
    lines.SetLinesVisible(false);
    if (lines.Count() == 0)
        return;
    if (lines.TopLine() < 0)
        lines.SetTopLine(0);
    const int32_t top = lines.TopLine();
    const TLineItem* topLine = lines.GetItems(top);
    const float s = FInfo->eiScale;
    const TRect& b = FInfo->eiBoundRect;
    // o shifts drawing by the top line's offset in scroll mode. p is the column pitch: the bound's
    // width plus the spacing.
    const int32_t o = FPageMode ? 0 : topLine->FYPosInDoc - FViewPortOrg.Y;
    int32_t y = 0;
    int32_t absY = topLine->FYPosInDoc;
    int32_t c = absY;
    const int32_t p = b.Width() + FSpacing;
    int32_t i = 0;
    FInfo->eiCurrentLine.tmEndOfDoc = false;
    auto floats = [&] {
        // Draws the floating objects of the column that began at c, shifted by o and placed at x =
        // p * i. The flag is false only for the last column in scroll mode.
        objects.PrintFloatedObjectAt(ACanvas, c - o, FPageMode || i < FColumns - 1, p * i, FViewPortOrg.Y);
    };
    for (int32_t k = top; k < lines.Count() && i < FColumns; ++k) {
        const int32_t h = LineHeightOf(k);
        if (ColumnFull(i, y, h, absY, c, FPageMode)) {
            floats();
            ++i;
            // Moves the origin to column i's left edge, and the divider is drawn half the spacing
            // to the left of it.
            SetCanvasOffset(ACanvas, float(p * i + b.Left), float(b.Top));
            if (i > 0 && i < FColumns && FLineBetween)
                DrawLineBetween(ACanvas, -float(FSpacing) * s / 2);
            y = 0;
            c = absY;
        }
        if (i < FColumns) {
            TParagraphItem* para = lines.GetLineInfoEx(k, y + o);
            TLineItem* line = lines.GetItems(k);
            line->Visible = true;
            // DrawLayoutLine answers the height it used. Without paragraph information, the stored
            // height is used instead.
            y += para ? DrawLayoutLine(ACanvas, y + o, para, *FInfo) : h;
            absY += h;
        }
    }
    // If the columns ran out, the last column's floats were already drawn at its break; otherwise
    // that column is still open.
    if (i < FColumns)
        floats();
    SetCanvasOffset(ACanvas, 0, 0);
}

void TDocumentView::PageModeHighlight(int32_t HighStart, int32_t HighEnd)
{
    FCurrentHotspot = nullptr;
    FInfo->FCurrentHotspot = nullptr;
    // The range is put in order and clamped into the text. An empty range clears the highlight.
    // The view turns to the page holding most of the range, and otherwise only refreshes.
    if (HighEnd < HighStart)
        std::swap(HighStart, HighEnd);
    const int32_t n = FInfo->TextLength();
    HighStart = std::clamp(HighStart, 0, n);
    HighEnd = std::clamp(HighEnd, 0, n);
    if (HighStart == HighEnd) {
        FInfo->eiHighStart = FInfo->eiHighEnd = 0;
    } else {
        FInfo->eiHighStart = HighStart;
        FInfo->eiHighEnd = HighEnd;
    }
    const int32_t page = PageOfRange(HighStart, HighEnd);
    if (page == FCurrentPage || HighStart == HighEnd)
        RefreshContent();
    else
        SetPageIndex(page);
}

} // namespace mirelo
