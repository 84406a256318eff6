// TKRVListModel: measuring, layout, drawing items into their cached pictures
// and painting those pictures.

#include "exercise/exer_list.h"

#include "base/general_types.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cstring>

namespace mirelo {

namespace {

// Lays out list items either as one vertical strip of rows (when FColumnWidth is 0) or as columns
// that wrap whenever the next item would pass the region's height, and paints them from cached
// bitmaps. UpdateControl clears the caches and measures every item; PaintContent then builds
// missing pictures on demand through TKRVListItem::RedrawItem or TKRVListColumnInfo::BuildContent.
// Both of those call RenderItem, which uses the OnDrawItem handler or DrawItem. Picture sizes are
// charged to FCacheBudget; when a reservation fails, every picture is dropped once and the
// reservation is retried. A selection change repaints only the affected item picture, or that
// item's band inside its column picture.
const QString kSeparator = QStringLiteral("---");

// Draws through c shifted by (dx, dy) pixels; the matrix is reset afterwards.
class TShifted {
public:
    TShifted(TCanvas& c, float dx, float dy)
        : FCanvas(c)
    {
        // The translation replaces whatever matrix the canvas held rather than being combined with
        // it, so shifts cannot be nested.
        FCanvas.SetMatrix(TMatrix::CreateTranslation(dx, dy));
    }
    ~TShifted() { FCanvas.SetMatrix(TMatrix {}); }
    // Copying is disabled so that the matrix reset in the destructor runs exactly once per scope.
    TShifted(const TShifted&) = delete;
    TShifted& operator=(const TShifted&) = delete;

private:
    TCanvas& FCanvas;
};

} // namespace

// --- cached pictures -------------------------------------------------------

TSize TKRVListModel::CacheSize(float w, float h) const
{
    // Logical sizes become device pixels by multiplying by the scale factor, rounding and clamping
    // each side to 1..kMaxCanvasSide; for example, a width of 120.4 at scale 2 gives 241, and zero
    // or negative sizes give 1.
    const float s = FDibCanvas->ScaleFactor();
    const auto side = [](float v) { return std::clamp(Round(double(v)), 1, TDibCanvas::kMaxCanvasSide); };
    return { side(w * s), side(h * s) };
}

// A refused reservation drops every cached item and column picture and then tries exactly once
// more; false means the size still does not fit the budget.
bool TKRVListModel::ReserveCache(int32_t w, int32_t h)
{
    if (FCacheBudget.Take(w, h))
        return true;
    DropPictures();
    return FCacheBudget.Take(w, h);
}

// The bitmap must still exist when this is called, because its own width and height are what is
// handed back to the budget.
void TKRVListModel::ReleaseCache(const TBitmap& picture) { FCacheBudget.Give(picture.Width(), picture.Height()); }

void TKRVListModel::DropPictures()
{
    for (auto& column : FColumns)
        column->ClearBitmap();
    for (auto& item : FList)
        item->ClearCache();
}

// Destroying the columns runs their destructors, which return each column picture's area to the
// budget.
void TKRVListModel::DropColumns() { FColumns.clear(); }

// Renders this item alone into the model's shared DibCanvas at the item's device size, then copies
// the result into FBitmap. Any failed step leaves the item with no picture, so PaintContent will
// try again on a later paint.
void TKRVListItem::RedrawItem(TKRVListModel& AModel)
{
    TDibCanvas& canvas = AModel.DibCanvas();
    const float s = canvas.ScaleFactor();
    // Nothing is drawn for a zero-height item, a list with no width, or a non-positive scale, and
    // any existing picture is kept.
    if (Height < 1 || AModel.ItemWidth() <= 0 || s <= 0)
        return;
    const TSize size = AModel.CacheSize(AModel.ItemWidth(), float(Height));
    try {
        // Budget is reserved only when a new picture is created; an existing picture is reused and
        // overwritten.
        if (!FBitmap) {
            if (!AModel.ReserveCache(size.cx, size.cy))
                return;
            FBitmap = std::make_unique<TBitmap>(size.cx, size.cy);
        }
        canvas.SetCanvasSize(size.cx, size.cy);
        if (!canvas.BeginScene() || !canvas.Canvas()) {
            ClearCache();
            return;
        }
        canvas.Clear();
        {
            // The layout y is scaled to device pixels, so an item at y=50 with scale 2 is shifted
            // up by 100 and its top lands on row 0; the inner scope resets the matrix before
            // EndScene.
            TShifted shift(*canvas.Canvas(), 0, -float(y) * s);
            AModel.RenderItem(canvas, *this);
        }
        canvas.EndScene();
        // Without a canvas bitmap there is nothing to copy, so the cache is dropped rather than
        // left holding stale or blank pixels.
        if (!canvas.Bitmap()) {
            ClearCache();
            return;
        }
        *FBitmap = *canvas.Bitmap();
    } catch (const std::exception&) {
        // Any std::exception raised while allocating or drawing leaves the item without a picture
        // instead of propagating.
        ClearCache();
    }
}

// startIndex..endIndex is an inclusive range of item indexes, and position is the column's left
// edge in layout units, equal to the x of its items.
TKRVListColumnInfo::TKRVListColumnInfo(TKRVListModel& AModel, int32_t AStart, int32_t AEnd, int32_t APos)
    : startIndex(AStart)
    , endIndex(AEnd)
    , position(APos)
    , FModel(AModel)
{
}

TKRVListColumnInfo::~TKRVListColumnInfo() { ClearBitmap(); }

void TKRVListColumnInfo::ClearBitmap()
{
    if (FBitmap)
        FModel.ReleaseCache(*FBitmap);
    FBitmap.reset();
}

// Unlike an item picture, a column is drawn straight into its own bitmap through a DibCanvas that
// wraps it, with the model's scale and font settings copied over. It is as tall as the model's
// Height() and as wide as ColumnWidth.
void TKRVListColumnInfo::BuildContent(TKRVListModel& AModel)
{
    const TSize size = AModel.CacheSize(float(AModel.ColumnWidth()), AModel.Height());
    try {
        if (!FBitmap) {
            if (!AModel.ReserveCache(size.cx, size.cy))
                return;
            FBitmap = std::make_unique<TBitmap>(size.cx, size.cy);
        }
        // An existing picture is reused, so it is wiped first; otherwise old item pixels would
        // show through.
        FBitmap->Clear(0);
        std::unique_ptr<TDibCanvas> canvas = TDibCanvas::CreateFromBitmap(FBitmap.get(), TCanvasQuality::HighQuality);
        const float s = AModel.DibCanvas().ScaleFactor();
        canvas->SetScaleFactor(s);
        canvas->SetUseDibFont(AModel.UseDibFont());
        canvas->SetFont(AModel.Font());
        if (!canvas->BeginScene() || !canvas->Canvas())
            return;
        {
            // Shifting left by position times the scale puts items laid out at x=position on
            // column 0 of the picture.
            TShifted shift(*canvas->Canvas(), -float(position) * s, 0);
            // The range is clamped to the list, so the empty range 0..-1 that LayoutColumns leaves
            // for an empty list draws nothing.
            for (int32_t i = std::max(startIndex, 0); i <= endIndex && i < AModel.Count(); ++i)
                AModel.RenderItem(*canvas, *AModel.FList[size_t(i)]);
        }
        canvas->EndScene();
    } catch (const std::exception&) {
        ClearBitmap();
    }
}

void TKRVListColumnInfo::Draw(TCanvas& ACanvas, const TRectF& ADest, float AOpacity) const
{
    if (!FBitmap || FBitmap->IsEmpty())
        return;
    ACanvas.DrawBitmap(*FBitmap, { 0, 0, float(FBitmap->Width()), float(FBitmap->Height()) }, ADest, AOpacity, false);
}

// Repaints one item of an already-built column. The item is rendered alone into the shared canvas,
// and its rows are copied over the matching rows of the column picture. Without a column picture
// it does nothing, because BuildContent will draw everything later.
void TKRVListColumnInfo::RedrawItem(TKRVListModel& AModel, TKRVListItem& p)
{
    if (!FBitmap)
        return;
    TDibCanvas& canvas = AModel.DibCanvas();
    const float s = canvas.ScaleFactor();
    const TSize size = AModel.CacheSize(float(AModel.ColumnWidth()), float(p.Height));
    canvas.SetCanvasSize(size.cx, size.cy);
    if (!canvas.BeginScene() || !canvas.Canvas() || !canvas.Bitmap())
        return;
    canvas.Clear();
    {
        TShifted shift(*canvas.Canvas(), -float(p.x) * s, -float(p.y) * s);
        AModel.RenderItem(canvas, p);
    }
    canvas.EndScene();
    // The drawing replaces the item's band of the column picture.
    const TBitmap& band = *canvas.Bitmap();
    // Item y is relative to the column top, so y=30 at scale 1.5 starts at picture row 45; rows
    // that fall outside the picture are skipped and the copy is clipped to the narrower of the two
    // widths.
    const int32_t top = Round(double(p.y) * s);
    const int32_t width = std::min(band.Width(), FBitmap->Width());
    for (int32_t row = 0; row < band.Height(); ++row) {
        const int32_t y = top + row;
        if (y < 0 || y >= FBitmap->Height() || width <= 0)
            continue;
        // Four bytes are copied per pixel, so both bitmaps are treated as 32-bit rows.
        std::memcpy(FBitmap->ScanLine(y), band.ScanLine(row), size_t(width) * 4);
    }
}

// In row mode, an item without a picture is left for the next paint to draw; in column mode, the
// column comes from the item's x, so with a width of 200 and spacing of 10, x=420 gives column 2.
void TKRVListModel::ItemSelectedChanged(TKRVListItem& p)
{
    if (FColumnWidth == 0) {
        if (p.FBitmap)
            p.RedrawItem(*this);
        return;
    }
    const int32_t step = FColumnWidth + FColumnSpacing;
    const int32_t column = step > 0 ? p.x / step : 0;
    if (column >= 0 && column < int32_t(FColumns.size()))
        FColumns[size_t(column)]->RedrawItem(*this, p);
}

// --- layout ----------------------------------------------------------------

void TKRVListModel::FontChanged()
{
    // Item heights depend on the font, so the whole list is measured and laid out again.
    TExerciseModel::FontChanged();
    UpdateControl();
}

void TKRVListModel::PrepareContext() { FDibCanvas->SetCanvasSize(20, 20); }

void TKRVListModel::ClearCaches()
{
    DropPictures();
    TExerciseModel::ClearCaches();
}

// Sets Height and TextHeight for one item. The text width runs from the indent to ItemWidth, less
// the trailing icon plus 8 when one is shown, matching the rectangle DrawItem uses. A zero-height
// result from OnMeasureItem means measuring the text.
void TKRVListModel::MeasureItem(int32_t Index, TKRVListItem& p)
{
    TRectF r { float(p.Indent), 0, ItemWidth(), 25 };
    if (FTrailIcons && p.TrailIconIndex >= 0)
        r.Right -= float(FTrailIcons->Width()) + 8;
    // TextHeight is reset here so that a handler can set it through the item pointer; if the
    // handler leaves it at 0, the handler's height is used instead.
    p.TextHeight = 0;
    int32_t h = 0;
    if (!FAutoLineHeight && OnMeasureItem)
        OnMeasureItem(Parent, Index, &p, h);
    if (h == 0) {
        p.TextHeight
            = p.Content.isEmpty() ? 4 : Round(MeasureText(*FDibCanvas, r, p.Content, FFont.Style(), FUseSpecText));
        // For example, a text height of 18 with item spacing 2 gives a height of 24; empty content
        // counts as a text height of 4.
        p.Height = p.TextHeight + FItemSpacing + 4;
    } else if (p.Content == kSeparator) {
        // The separator's fixed height of 8 applies only on the handler branch, and its early
        // return skips FMinimumHeight.
        p.Height = 8;
        return;
    } else {
        if (p.TextHeight == 0)
            p.TextHeight = h;
        p.Height = h + 4;
    }
    if (FMinimumHeight > 0 && p.Height < FMinimumHeight)
        p.Height = FMinimumHeight;
}

void TKRVListModel::LayoutRows()
{
    // Rows stack from FTopSpacing; with top and bottom spacing of 5 and heights of 20 and 30, the
    // items sit at y=5 and y=25 and FMaxHeight becomes 60.
    int32_t y = FTopSpacing;
    for (int32_t i = 0; i < Count(); ++i) {
        TKRVListItem& p = *FList[size_t(i)];
        p.Index = i;
        p.x = 0;
        p.y = y;
        MeasureItem(i, p);
        y += p.Height;
    }
    FMaxHeight = y + FBottomSpacing;
}

// Starts a new column whenever the item's bottom would pass the region height, and resets y to 0
// for each column. An item taller than the region still opens a new column, which can leave the
// previous one with endIndex below startIndex.
void TKRVListModel::LayoutColumns()
{
    const size_t oldCount = FColumns.size();
    DropColumns();
    FDibCanvas->SetCanvasSize(20, 20);
    FColumns.push_back(std::make_unique<TKRVListColumnInfo>(*this, 0, 0, 0));
    int32_t x = 0;
    int32_t y = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        TKRVListItem& p = *FList[size_t(i)];
        p.Index = i;
        p.x = x;
        p.y = y;
        MeasureItem(i, p);
        if (float(y + p.Height) > FRegion.Height()) {
            FColumns.back()->endIndex = i - 1;
            x += FColumnWidth + FColumnSpacing;
            y = 0;
            p.x = x;
            p.y = 0;
            FColumns.push_back(std::make_unique<TKRVListColumnInfo>(*this, i, i, x));
        }
        y += p.Height;
    }
    FColumns.back()->endIndex = Count() - 1;
    // Every column counts its trailing spacing, so three columns of width 200 with spacing 10 give
    // a content width of 630.
    FContentWidth = (FColumnWidth + FColumnSpacing) * int32_t(FColumns.size());
    // The handler fires only when the column count differs from the count before the layout.
    if (FColumns.size() != oldCount && OnColumnChanged)
        OnColumnChanged(Parent);
}

void TKRVListModel::UpdateControl()
{
    // Caches are cleared before layout so that every picture is rebuilt against the new positions
    // and sizes.
    ClearCaches();
    if (FAutoNumbering)
        Renumbering();
    if (FColumnWidth != 0)
        LayoutColumns();
    else
        LayoutRows();
    // The current origin is applied again because the content size may have changed during layout.
    SetOrigin(FOrigin);
    if (FItemIndex > Count() - 1)
        FItemIndex = -1;
    DoRefreshEvent();
    UpdateScrollbar();
}

// --- drawing ---------------------------------------------------------------

void TKRVListModel::RenderItem(TDibCanvas& ACanvas, TKRVListItem& p)
{
    // The handler replaces the default drawing entirely, including numbers and lines.
    if (OnDrawItem)
        OnDrawItem(Parent, ACanvas, p.Index, &p, p.Selected());
    else
        DrawItem(ACanvas, p.Index, p, p.Selected());
}

// Draws in layout coordinates; callers shift the canvas so that the item or column lands in its
// own picture. The background band starts at the icon area when icons are shown without auto
// numbering. Selected items in special drawing mode leave their first 25 pixels unfilled and use
// FNumberColor as the fill.
void TKRVListModel::DrawItem(TDibCanvas& ACanvas, int32_t Index, TKRVListItem& p, bool ASelected)
{
    const float x = float(p.x);
    const float y = float(p.y);
    const float w = ItemWidth();
    TRectF band { x, y, x + w, y + float(p.Height) };
    if (!FAutoNumbering && FIcons)
        band.Left = x + float(p.Indent) - 2;
    TColor textColor = 0;
    if (ASelected) {
        if (FSpecialDrawing) {
            TRectF rest = band;
            rest.Left += 25;
            ACanvas.FillRect(rest, FNumberColor, 1);
        } else {
            ACanvas.FillRect(band, FHighlightBarColor, 1);
        }
        textColor = FHighTextColor;
    } else {
        if (p.Color != kNoColor)
            ACanvas.FillRect(band, p.Color, 1);
        textColor = p.TextColor == kNoColor ? FTextColor : p.TextColor;
    }
    if (p.Content.isEmpty())
        return;
    // TextHeight is clamped to the item height so the centring offset below is never negative.
    if (p.TextHeight == 0 || p.TextHeight > p.Height)
        p.TextHeight = p.Height;
    // Integer division centres the text vertically; a height of 30 with a text height of 18 starts
    // the text 6 below the item top.
    const float ty = float(p.y + (p.Height - p.TextHeight) / 2);
    // With trailing alignment, the indent is taken from the right edge instead of the left.
    TRectF r = FTextAlignment == TTextAlign::Trailing ? TRectF { x, ty, x + w - float(p.Indent), ty + float(p.Height) }
                                                      : TRectF { x + float(p.Indent), ty, x + w, ty + float(p.Height) };
    if (FTrailIcons && p.TrailIconIndex >= 0) {
        const float iw = float(FTrailIcons->Width());
        const float ih = float(FTrailIcons->Height());
        DrawDexBitmap(ACanvas, r.Right - iw - 4, y + (float(p.Height) - ih) / 2, FTrailIcons, p.TrailIconIndex, 100);
        // The width taken from the text matches the width MeasureItem removed, so measured and
        // drawn line breaks agree.
        r.Right -= iw + 8;
    }
    if (p.Selected())
        SetSpecialTextColor(ACanvas, FSpecialNHighColor, FSpecialMHighColor);
    else
        SetSpecialTextColor(ACanvas, FSpecialNColor, FSpecialMColor);
    if (p.Content != kSeparator) {
        DrawText(
            ACanvas, r, p.Content, FFont.Style(), ColorToAlphaColor(textColor), FTextAlignment, FUseSpecText, true);
    } else {
        const float ly = y + float(p.Height) / 2 - 0.5f;
        // A separator is drawn as a horizontal line at mid-height in the item's own TextColor,
        // inset 2 pixels at each end.
        ACanvas.Line(x + 2, ly, x + w - 2, ly, p.TextColor, 1, 1);
    }
    if (FShowNumber && p.Number > 0)
        DrawNumber(ACanvas, p);
    // The dividing line is drawn under every item except the last one.
    if (Index != Count() - 1 && FShowLines) {
        const float ly = y + float(p.Height) - 0.5f;
        ACanvas.Line(x, ly, x + w, ly, FLineColor, 1, 1);
    }
}

// OnDrawNumber takes over only when it sets handled. Otherwise the number either selects icon
// Number-1 from FIcons or is drawn as bold "N." text, trailing-aligned in a box that ends 8 pixels
// before the indent.
void TKRVListModel::DrawNumber(TDibCanvas& ACanvas, TKRVListItem& p)
{
    if (OnDrawNumber) {
        bool handled = false;
        OnDrawNumber(Parent, ACanvas, &p, handled);
        if (handled)
            return;
    }
    const float ty = float(p.y + (p.Height - p.TextHeight) / 2);
    if (!FAutoNumbering && FIcons) {
        const float iw = float(FIcons->Width());
        const float ih = float(FIcons->Height());
        // The icon is centred on the first text line; if that would place it above the item top,
        // it is aligned with the text top instead.
        float iy = float(Round(double(ty) + ACanvas.LineHeight() / 2 - ih / 2));
        if (iy < float(p.y))
            iy = ty;
        DrawDexBitmap(ACanvas, float(p.x + p.Indent - FIconMargin) - iw, iy, FIcons, p.Number - 1, 100);
        return;
    }
    const TRectF box { float(p.x), ty, float(p.x + p.Indent - 8), ty + float(p.Height) };
    DrawText(ACanvas, box, QString::number(p.Number) + QChar(u'.'), fsBold,
        ColorToAlphaColor(p.Selected() ? FHighNumberColor : FNumberColor), TTextAlign::Trailing, false, false);
}

// Picture sizes are in device pixels, so each picture is divided by the scale factor and
// multiplied by SubScale to get its drawn size. Missing pictures are built on demand as they come
// into view.
void TKRVListModel::PaintContent(TCanvas& ACanvas, TPointF pt, float AOpacity, float SubScale)
{
    const float s = FDibCanvas->ScaleFactor();
    if (s <= 0)
        return;
    if (FColumnWidth == 0) {
        for (size_t i = 0; i < FList.size(); ++i) {
            TKRVListItem& p = *FList[i];
            const float bottom = float(p.y + p.Height) - FOrigin.Y;
            // Items that end above the visible origin are skipped; in row mode, drawing stops
            // after the first item whose bottom passes the region height, which is itself drawn.
            if (bottom < 0)
                continue;
            if (!p.FBitmap)
                p.RedrawItem(*this);
            if (p.FBitmap) {
                const TBitmap& bm = *p.FBitmap;
                const float left = pt.X * SubScale;
                const float top = (pt.Y + float(p.y) - FOrigin.Y) * SubScale;
                const TRectF dst { left, top, left + float(bm.Width()) / s * SubScale,
                    top + float(bm.Height()) / s * SubScale };
                // Disabled items are drawn with their opacity multiplied by FDisableOpacity.
                const float opacity = p.Enabled ? AOpacity : AOpacity * FDisableOpacity;
                ACanvas.DrawBitmap(bm, { 0, 0, float(bm.Width()), float(bm.Height()) }, dst, opacity, false);
            }
            if (bottom > FRegion.Height())
                break;
        }
        return;
    }
    const int32_t step = FColumnWidth + FColumnSpacing;
    if (step <= 0)
        return;
    // The first visible column comes from the horizontal origin; an origin of 430 with a step of
    // 210 starts at column 2.
    const int32_t first = std::max(Round(FOrigin.X) / step, 0);
    for (size_t c = size_t(first); c < FColumns.size(); ++c) {
        TKRVListColumnInfo& column = *FColumns[c];
        const float left = float(column.position) - FOrigin.X;
        if (left >= FRegion.Width())
            break;
        if (left + float(FColumnWidth) <= 0)
            continue;
        if (!column.Bitmap())
            column.BuildContent(*this);
        const float x = pt.X + left;
        // ColumnWidth wide and the region's height, unless the picture had to
        // be cut to the canvas limit.
        if (const TBitmap* bm = column.Bitmap())
            column.Draw(ACanvas, { x, 0, x + float(bm->Width()) / s, float(bm->Height()) / s }, AOpacity);
        // A divider is drawn in the middle of the spacing after every column except the last.
        if (FColumnLines && c + 1 < FColumns.size()) {
            const float lx = x + float(FColumnWidth) + float(FColumnSpacing) / 2 - 0.5f;
            // The caller's stroke settings are saved and restored so that this line does not
            // change them.
            const TStrokeBrush saved = ACanvas.Stroke();
            ACanvas.Stroke().Kind = TBrushKind::Solid;
            ACanvas.Stroke().Color = ColorToAlphaColor(FLineColor);
            ACanvas.Stroke().Thickness = 1;
            ACanvas.Stroke().SetDash(TStrokeDash::Solid);
            ACanvas.DrawLine({ lx, 0 }, { lx, FRegion.Height() }, AOpacity);
            ACanvas.Stroke() = saved;
        }
    }
}

} // namespace mirelo
