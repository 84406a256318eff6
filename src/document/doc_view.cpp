// The document viewer: construction, properties, bounds, the scroll range,
// the band cache of the scrolling view, refreshing, resizing, loading,
// painting and whole-document pictures.

#include "document/doc_view.h"

#include "base/general_types.h"
#include "document/document_log.h"
#include "document/fe_buffer.h"
#include "document/fe_fonts.h"
#include "document/fe_line_draw.h"
#include "document/fe_lines.h"
#include "document/fe_marks.h"
#include "document/fe_obj_list.h"
#include "document/fe_pages.h"
#include "document/fe_paras.h"
#include "document/fe_selection.h"
#include "graphics/selection_control.h"
#include "graphics/small_scroll_bar.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/stream.h"
#include "platform/ui_timer.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <new>

namespace mirelo {

namespace {

// The largest stored document file LoadDocument reads.
constexpr int64_t kMaxDocumentFile = int64_t(256) * 1024 * 1024;

// Each timer is made switched off, so nothing fires before its owner enables it; the wrapper drops
// the sender argument that OnTimer passes.
std::unique_ptr<TTimer> DisabledTimer(uint32_t Interval, std::function<void()> Tick)
{
    auto timer = std::make_unique<TTimer>();
    timer->SetEnabled(false);
    timer->SetInterval(Interval);
    timer->OnTimer = [Tick = std::move(Tick)](TObject*) { Tick(); };
    return timer;
}

// A side of a bitmap in pixels: Round(units x scale), within 1..the bitmap cap.
int32_t PixelSide(double Units, float Scale)
{
    // The result stays between 1 and TBitmap::kMaxDimension, so a zero or negative size still
    // gives a one-pixel side and a huge one gives the cap.
    return std::clamp(Round(Units * Scale), 1, TBitmap::kMaxDimension);
}

// Four bytes per pixel, computed in 64 bits; a null bitmap counts as zero, so a cleared band or
// column adds nothing to CachedBytes.
int64_t BitmapBytes(const TBitmap* Bitmap) { return Bitmap ? int64_t(Bitmap->Width()) * Bitmap->Height() * 4 : 0; }

} // namespace

// TDocContentCachedItem

TDocContentCachedItem::TDocContentCachedItem(TDocumentView* AParent, int32_t AY)
    : FParent(AParent)
    , FY(AY)
{
}

TDocContentCachedItem::~TDocContentCachedItem() = default;

// Answers true whenever the band had no bitmap on entry, even when FBuilding meant the build was
// skipped; a draw arriving while this band is being built never starts a second build and draws
// nothing.
bool TDocContentCachedItem::Draw(TCanvas& ACanvas, const TRectF& Rt, float AOpacity)
{
    FRegion = Rt;
    bool made = false;
    if (!FBitmap) {
        if (!FBuilding)
            BuildContent();
        made = true;
    }
    if (FBuilding || !FBitmap)
        return made;
    // The bitmap holds a pixel more above and below the band; the band shows
    // its own rows only, so that neighbouring bands never draw over each other.
    FParent->DrawCached(ACanvas, *FBitmap, FParent->FInfo->eiScale, Rt, AOpacity);
    return made;
}

// Renders the band's document rows from FY - 1 to FY + h + 1 into a fresh bitmap. The view's
// origin and the highlight range are changed for the drawing and restored afterwards, so each save
// must stay paired with its restore.
void TDocContentCachedItem::BuildContent()
{
    TDocumentView& view = *FParent;
    TEditorProcessor& info = *view.FInfo;
    FBuilding = true;
    const int32_t savedY = view.FViewPortOrg.Y;
    // The origin is the document y at the bitmap's top, so that the objects
    // drawn here answer hit tests where they show.
    view.FViewPortOrg.Y = FY - 1;
    // The old bitmap is dropped before trimming so that its bytes do not count against the cap.
    FBitmap.reset();
    const float s = info.eiScale;
    const int32_t h = view.FBandHeight;
    const int32_t w = PixelSide(view.ViewWidth() + 2, s);
    const int32_t hp = PixelSide(h + 2, s);
    // Room for the new bitmap is made first. The band index k = FY / h is the centre and bands k-1
    // to k+2 are spared; e.g. FY 1200 with h 600 gives k 2 and spares bands 1 to 4. max(h, 1)
    // avoids a division by zero.
    view.TrimCaches(int64_t(w) * hp * 4, FY / std::max(h, 1), FY / std::max(h, 1) - 1, FY / std::max(h, 1) + 2);
    auto bitmap = std::make_unique<TBitmap>(w, hp);
    // Cleared to 0 first, so rows and columns no line draws on stay empty.
    bitmap->Clear(0);
    {
        TBitmapCanvas canvas(*bitmap, TCanvasQuality::HighQuality);
        if (canvas.BeginScene()) {
            // The highlight shows as an overlay, never inside a cached band.
            const int32_t hs = info.eiHighStart;
            const int32_t he = info.eiHighEnd;
            info.eiHighStart = info.eiHighEnd = 0;
            view.DrawContentFrom(canvas, FY - 1, h + 2);
            info.eiHighStart = hs;
            info.eiHighEnd = he;
            canvas.EndScene();
        }
    }
    // The bitmap is stored only after drawing, so until then this band has no bitmap to show.
    FBitmap = std::move(bitmap);
    FBuilding = false;
    view.FViewPortOrg.Y = savedY;
}

void TDocContentCachedItem::Clear() { FBitmap.reset(); }

// Construction

TDocumentView::TDocumentView(TComponent* AOwner)
    : TAbstractFormatEditor(AOwner)
{
    SetSize(300, 450);
    SetAutoCapture(true);
    SetCanFocus(true);
    // FInfo has to exist before UpdateBounds and CalculateLines below, which write into its bound
    // rect and lines.
    FInfo = std::make_unique<TEditorProcessor>(this, LocalRect());
    FInfo->eiEditorType = FDocumentType;
    FInfo->SetOptions(FOptions);
    FInfo->eiUseDibFont = FUseDibFont;
    FSelection = std::make_unique<TDocumentSelection>();
    FHighlighting = std::make_unique<TDocumentSelection>();

    FVScrollbar = new TSmallScrollBar(this);
    FVScrollbar->SetParent(this);
    FVScrollbar->SetOrientation(TOrientation::Vertical);
    // OnChange carries user scrolling to ScrollbarChanged; changes made by the view go through
    // SyncScrollbar, which mutes this event while it sets the bar.
    FVScrollbar->OnChange = [this](TObject*) { ScrollbarChanged(); };
    PlaceScrollbar();

    UpdateBounds();
    FInfo->CalculateLines();

    FSelection->SetColor(FSelectColor);
    FHighlighting->SetColor(ColorToAlphaColor(FHighlightColor));
    CreateSelectors();
    FMarks = std::make_unique<TDocumentMarks>();
    // Any change to the marks rebuilds their rectangles and repaints.
    FMarks->OnChanged = [this](TDocumentMarks*) {
        UpdateMarkRects();
        Repaint();
    };
    FMarkViewer = std::make_unique<TDocumentSelection>();
    FMarkViewer->SetColor(ColorToAlphaColor(FMarkColor));
    FTapTimer = DisabledTimer(kTapDelay, [this] { TapTimerTick(); });
    // The tick only switches the timer off again, so after it is started it stays enabled for one
    // kDblClickGuard interval.
    FDblClickTimer = DisabledTimer(kDblClickGuard, [this] { FDblClickTimer->SetEnabled(false); });
    FSwipeTimer = DisabledTimer(kSwipeInterval, [this] { SwipeTimerTick(); });
}

TDocumentView::~TDocumentView()
{
    // The timers go before the caches and FInfo, since their ticks and the bands reach FInfo
    // through the view.
    FAlive.reset();
    FSwipeTimer.reset();
    FTapTimer.reset();
    FDblClickTimer.reset();
    ForgetPointers();
    FColumnList.Clear();
    FBmCachedList.clear();
    FBkBitmap.reset();
    FInfo.reset();
}

// Properties

void TDocumentView::SetDocumentType(TEditorDocumentType Value)
{
    FDocumentType = Value;
    FInfo->eiEditorType = Value;
}

void TDocumentView::SetOptions(TEditorOptions Value)
{
    FOptions = Value;
    FInfo->SetOptions(Value);
}

void TDocumentView::SetColumns(int32_t Value)
{
    // Values below 1 become 1; CalcColumnWidth may still lower the count to fit the width. A new
    // count leaves fixed-width mode and drops its columns.
    Value = std::max(Value, 1);
    if (Value == FColumns)
        return;
    FUseFixColumnWidth = false;
    FColumnList.Clear();
    FColumns = Value;
    UpdateBounds();
    Layout();
    RefreshContent();
}

void TDocumentView::SetLineBetween(bool Value)
{
    if (Value == FLineBetween)
        return;
    FLineBetween = Value;
    RefreshContent();
}

void TDocumentView::SetLineBetweenColor(TAlphaColor Value)
{
    if (Value == FLineColor)
        return;
    FLineColor = Value;
    RefreshContent();
}

void TDocumentView::SetLineBetweenWidth(int32_t Value)
{
    if (Value == FLineBetweenWidth)
        return;
    FLineBetweenWidth = Value;
    RefreshContent();
}

void TDocumentView::SetSpacing(uint16_t Value)
{
    if (Value == FSpacing)
        return;
    FSpacing = Value;
    UpdateBounds();
    Layout();
    RefreshContent();
}

void TDocumentView::SetHighlightStyle(TEditorHighlightType Value)
{
    FHighlightStyle = Value;
    // Only htBar maps to style 1; every other highlight type is style 0.
    FInfo->eiHighlightStyle = Value == htBar ? 1 : 0;
}

void TDocumentView::SetHighlightColor(TColor Value)
{
    FHighlightColor = Value;
    FInfo->eiHighColor = Value;
    FHighlighting->SetColor(ColorToAlphaColor(Value));
}

void TDocumentView::SetMarkType(TEditorMarkType Value)
{
    FMarkType = Value;
    // Only mtColor maps to state 1; every other mark type is state 0.
    FInfo->eiState = Value == mtColor ? 1 : 0;
}

void TDocumentView::SetMarkColor(TColor Value)
{
    FMarkColor = Value;
    FInfo->eiStateColor = Value;
    FMarkViewer->SetColor(ColorToAlphaColor(Value));
}

void TDocumentView::SetUseDibFont(bool Value)
{
    if (Value == FUseDibFont)
        return;
    FUseDibFont = Value;
    FInfo->eiUseDibFont = Value;
    FInfo->eiFonts->RecreateFonts();
    RefreshContent();
}

void TDocumentView::SetScrollbarSize(int32_t Value)
{
    // The 6 to 25 range applies only when a scrollbar exists; otherwise the value is stored as
    // given.
    FScrollbarSize = FVScrollbar ? std::clamp(Value, 6, 25) : Value;
    PlaceScrollbar();
}

void TDocumentView::SetEnableUpdate(bool Value)
{
    if (Value == FEnabledUpdate)
        return;
    FEnabledUpdate = Value;
    // Turning updates back on catches up with everything skipped while they were off.
    if (Value)
        Refresh();
}

float TDocumentView::ObjectOpacity() const { return FInfo->ObjectOpacity; }

void TDocumentView::SetObjectOpacity(float Value) { FInfo->ObjectOpacity = Value; }

void TDocumentView::SetOnGetDescent(TEditorGetFontGlyphDescent Value) { FInfo->FOnGetDescent = std::move(Value); }

// Bounds and the scroll range

int32_t TDocumentView::ViewHeight() const { return Round(Height()); }

int32_t TDocumentView::ViewWidth() const { return Round(Width()); }

void TDocumentView::UpdateBounds()
{
    if (FUseFixColumnWidth)
        CalcFixedColumnBounds();
    else
        CalcColumnWidth();
}

void TDocumentView::CalcColumnWidth()
{
    TRect& b = FInfo->eiBoundRect;
    b = { 0, 0, ViewWidth(), ViewHeight() };
    // More columns than this would each be narrower than 60 pixels: the
    // count the loop below would come down to at once.
    const int64_t fit = (int64_t(b.Width()) + FSpacing) / (60 + FSpacing);
    FColumns = int32_t(std::clamp<int64_t>(FColumns, 1, std::max<int64_t>(fit, 1)));
    for (;;) {
        b = { 0, 0, ViewWidth(), ViewHeight() };
        const int32_t width = int32_t((int64_t(b.Width()) - int64_t(FColumns - 1) * FSpacing) / FColumns);
        b.Right = b.Left + width;
        if (width >= 60 || FColumns == 1)
            break;
        --FColumns;
    }
    // FColumnWidth is one column plus one gap, the step between column left edges. E.g. width 300,
    // spacing 10 and 5 columns asked: fit = 310 / 70 = 4, each column (300 - 30) / 4 = 67, step
    // 77.
    FColumnWidth = b.Width() + FSpacing;
}

// In fixed-column mode the range is horizontal. Otherwise 16 units of room are allowed past the
// last line: a 2000-high document in a 600-high view scrolls to 1416.
int32_t TDocumentView::GetMaxScroll() const
{
    if (FUseFixColumnWidth)
        return GetMaxHScroll();
    const int64_t h = FInfo->eiBoundRect.Height();
    const int64_t doc = FInfo->DocumentHeight();
    if (h >= doc)
        return 0;
    return int32_t(std::min<int64_t>(doc - h + 16, INT32_MAX));
}

bool TDocumentView::ScrollbarVisible() const { return FVScrollbar ? FVScrollbar->Visible() : FMaxVScroll > 0; }

void TDocumentView::UpdateScrollRange()
{
    FMaxVScroll = GetMaxScroll();
    // The position shown is the origin as it stands, kept within the new range.
    int32_t pos = 0;
    if (FUseFixColumnWidth) {
        pos = std::clamp(-FViewPortOrg.X, 0, std::max(FMaxVScroll, 0));
    } else if (!FPageMode) {
        FViewPortOrg.Y = std::clamp(FViewPortOrg.Y, 0, std::max(FMaxVScroll, 0));
        pos = FViewPortOrg.Y;
    }
    SyncScrollbar(FMaxVScroll, pos, ScrollbarVisible());
}

void TDocumentView::SyncScrollbar(int32_t aMax, int32_t aPos, bool aVisible)
{
    // Page mode neither touches the bar nor calls OnUpdateScrollbar.
    if (FPageMode)
        return;
    if (FVScrollbar) {
        // The flag brackets the updates so that SetValue here does not come back through
        // ScrollbarChanged and scroll the view again.
        FDisableScrollbarEvent = true;
        FVScrollbar->SetViewportSize(FUseFixColumnWidth ? ViewWidth() : ViewHeight());
        FVScrollbar->SetMax(aMax);
        FVScrollbar->SetValue(aPos);
        // The bar's own visibility follows aMax; aVisible only reaches the handler.
        FVScrollbar->SetVisible(aMax > 0);
        FDisableScrollbarEvent = false;
    }
    if (OnUpdateScrollbar)
        OnUpdateScrollbar(this, aMax, aPos, aVisible);
}

void TDocumentView::ScrollbarChanged()
{
    if (FDisableScrollbarEvent || !FVScrollbar)
        return;
    // In fixed-column mode the bar's value is a horizontal offset, used only when there is a range
    // to scroll.
    if (!FUseFixColumnWidth)
        SetOriginY(FVScrollbar->Value());
    else if (FMaxVScroll >= 1)
        FixColumnWidthScrollTo(FVScrollbar->Value());
}

void TDocumentView::PlaceScrollbar()
{
    if (!FVScrollbar)
        return;
    const float size = float(FScrollbarSize);
    // max(0, ...) keeps the bar's left or top edge on the view when the view is smaller than the
    // bar.
    if (FVScrollbar->Orientation() == TOrientation::Vertical)
        FVScrollbar->SetBounds(std::max(0.0f, Width() - size), 0, size, Height());
    else
        FVScrollbar->SetBounds(0, std::max(0.0f, Height() - size), Width(), size);
}

void TDocumentView::Changed()
{
    PlaceSelectors(false);
    Repaint();
    if (OnDocRepaint)
        OnDocRepaint(this);
}

void TDocumentView::Layout()
{
    if (FEnabledUpdate)
        FInfo->CalculateLines();
}

// Scrolling

void TDocumentView::SetOriginY(int32_t Value)
{
    // A document that fits the view, or page mode, pins the origin at 0 and returns without
    // notifying anyone.
    if (int64_t(FInfo->eiBoundRect.Height()) >= int64_t(FInfo->DocumentHeight()) || FPageMode) {
        FViewPortOrg.Y = 0;
        return;
    }
    Value = std::clamp(Value, 0, std::max(FMaxVScroll, 0));
    // Reaching a clamped end during a swipe ends it, since the origin can move no further that
    // way.
    if (Value == FViewPortOrg.Y) {
        if (FSwiping)
            StopSwiping();
        return;
    }
    if (OnHideComment)
        OnHideComment(this);
    FViewPortOrg.Y = Value;
    TEditorLines& lines = *FInfo->eiLines;
    // The top line follows the origin, so later drawing and hit tests start at the right line.
    lines.SetTopLine(lines.GetLineAtAbsPos(Value));
    SyncScrollbar(FMaxVScroll, FViewPortOrg.Y, ScrollbarVisible());
    Changed();
}

void TDocumentView::ScrollToLine(int32_t Index)
{
    if (FPageMode || FUseFixColumnWidth)
        return;
    if (OnHideComment)
        OnHideComment(this);
    const TEditorLines& lines = *FInfo->eiLines;
    if (lines.Count() == 0)
        return;
    // With no scroll range, any line scrolls to the start.
    if (FMaxVScroll == 0)
        Index = 0;
    Index = std::clamp(Index, 0, lines.Count() - 1);
    SetOriginY(lines.GetItems(Index)->FYPosInDoc);
}

void TDocumentView::ScrollInView(int32_t AStart, int32_t AEnd)
{
    TEditorLines& lines = *FInfo->eiLines;
    if (lines.Count() == 0)
        return;
    const int32_t ls = lines.GetLinePos(AStart);
    if (ls < lines.TopLine()) {
        ScrollToLine(ls);
        return;
    }
    const int32_t le = lines.GetLinePos(AEnd);
    // The view scrolls when the end line's row lies within 20 units of the bottom or below it; the
    // current line then follows the new top.
    if (GetLinePosInView(le).Y > ViewHeight() - 20) {
        ScrollToLine(le);
        FInfo->SetCurrentLine(lines.TopLine());
    }
}

void TDocumentView::SetCaretIndex(int32_t idxAt)
{
    // Indexes from 0 to TextLength inclusive are accepted, so the caret may sit after the last
    // character; anything else is ignored.
    if (idxAt < 0 || idxAt > FInfo->TextLength())
        return;
    FInfo->SetCurrentLine(FInfo->eiLines->GetLinePos(idxAt));
    FInfo->eiIndex = uint32_t(idxAt);
}

int32_t TDocumentView::TopIndex() const { return FInfo->eiLines->TopLine(); }

void TDocumentView::SetTopIndex(int32_t Value)
{
    if (!FPageMode)
        ScrollToLine(FInfo->eiLines->GetLinePos(Value));
}

int32_t TDocumentView::TopPosIndex() const
{
    if (FUseFixColumnWidth) {
        const int32_t n = FColumnList.Count();
        if (n == 0 || FColumnWidth <= 0)
            return 0;
        // The column under the origin, e.g. X = -154 with a step of 77 gives column 2; an origin
        // past the last column gives the last one.
        return FixedColumnStartLine(std::min(std::abs(FViewPortOrg.X) / FColumnWidth, n - 1));
    }
    const TLineItem* top = FInfo->eiLines->GetItems(FInfo->eiLines->TopLine());
    return top ? int32_t(top->At) : 0;
}

void TDocumentView::SetTopPosIndex(int32_t Value)
{
    if (FUseFixColumnWidth) {
        // Picks the first column whose start and end indexes are both at or past Value; with none,
        // nothing scrolls.
        for (int32_t k = 0; k < FColumnList.Count(); ++k) {
            const TDocViewColumn* column = FColumnList.GetItems(k);
            if (column->startIndex >= Value && column->endIndex >= Value) {
                FixColumnWidthScrollTo(k * FColumnWidth);
                return;
            }
        }
        return;
    }
    if (FPageMode)
        SetPageIndex(PageOfIndex(Value));
    else
        SetTopIndex(Value);
}

void TDocumentView::ScrollToIndex(int32_t idx)
{
    const TEditorLines& lines = *FInfo->eiLines;
    if (FUseFixColumnWidth) {
        for (int32_t k = 0; k < FColumnList.Count(); ++k) {
            const TDocViewColumn* column = FColumnList.GetItems(k);
            const TLineItem* first = lines.GetItems(column->startIndex);
            const TLineItem* last = lines.GetItems(column->endIndex);
            // Here a column's indexes are line numbers, so idx is compared with the text positions
            // of the column's first and last lines.
            if (first && last && idx >= int64_t(first->At) && idx <= int64_t(last->At)) {
                FixColumnWidthScrollTo(k * FColumnWidth);
                return;
            }
        }
        return;
    }
    if (lines.Count() > 0 && idx >= 0 && idx <= FInfo->TextLength())
        ScrollToLine(lines.GetLinePos(idx));
}

// The band cache

void TDocumentView::FreeBands()
{
    FBmCachedList.clear();
    FBandCount = 0;
}

// The band height is the view height. Outside kMinBandHeight to kMaxBandHeight no bands exist and
// PaintNormal draws nothing. A 1300-high document in a 600-high view gives (1300 + 599) / 600 = 3
// bands; an empty one still gets 1.
void TDocumentView::BuildBands()
{
    FreeBands();
    const int32_t h = ViewHeight();
    if (h < kMinBandHeight || h > kMaxBandHeight)
        return;
    FBandHeight = h;
    const int64_t doc = DocumentHeight();
    FBandCount = int32_t(std::clamp<int64_t>((doc + h - 1) / h, 1, INT32_MAX));
    FInfo->eiObjects->ValidDrawingStateObjects();
}

TDocContentCachedItem* TDocumentView::Band(int32_t k) const
{
    const auto it = FBmCachedList.find(k);
    return it == FBmCachedList.end() ? nullptr : it->second.get();
}

TDocContentCachedItem* TDocumentView::BandAt(int32_t y)
{
    if (FBandCount <= 0 || FBandHeight <= 0 || y < 0)
        return nullptr;
    // Bands are made on demand and their bitmaps are built when first drawn; a y past the end
    // falls to the last band, e.g. y 5000 with 3 bands of 600 gives band 2.
    const int32_t k = std::min(y / FBandHeight, FBandCount - 1);
    auto& band = FBmCachedList[k];
    if (!band)
        band = std::make_unique<TDocContentCachedItem>(this, k * FBandHeight);
    return band.get();
}

void TDocumentView::DrawCached(TCanvas& ACanvas, const TBitmap& Bitmap, float SrcTop, TRectF Dst, float AOpacity) const
{
    const float s = FInfo->eiScale;
    if (Bitmap.IsEmpty() || !(s > 0))
        return;
    // Width and height are capped by both the bitmap and the destination in pixels, and Dst is
    // shrunk to match, so the bitmap is never stretched. E.g. scale 2 and a 600-unit band: the
    // bitmap is 1204 pixels high, SrcTop is 2 and h = min(1202, 1200) = 1200.
    const float w = std::min(float(Bitmap.Width()), float(Round(Dst.Width() * s)));
    const float h = std::min(float(Bitmap.Height()) - SrcTop, float(Round(Dst.Height() * s)));
    if (w <= 0 || h <= 0)
        return;
    Dst.Right = Dst.Left + w / s;
    Dst.Bottom = Dst.Top + h / s;
    ACanvas.DrawBitmap(Bitmap, { 0, SrcTop, w, SrcTop + h }, Dst, AOpacity, false);
}

int64_t TDocumentView::CachedBytes() const
{
    int64_t total = 0;
    for (const auto& [k, band] : FBmCachedList)
        total += BitmapBytes(band->Bitmap());
    for (int32_t i = 0; i < FColumnList.Count(); ++i)
        total += BitmapBytes(FColumnList.GetItems(i)->Bitmap());
    return total;
}

void TDocumentView::TrimCaches(int64_t Bytes, int32_t Keep, int32_t KeepFirst, int32_t KeepLast)
{
    // Bands and columns are never cached at once (one mode at a time): the
    // farthest of whichever list holds bitmaps goes first.
    int64_t total = CachedBytes();
    // Bytes is the bitmap about to be added. The bitmap farthest from Keep outside KeepFirst to
    // KeepLast goes first until the total fits kCacheBytes or nothing more may go; e.g. Keep 2
    // sparing 1 to 4 drops band 6 (distance 4) before band 0 (distance 2), and an exact tie keeps
    // the first found.
    while (total + Bytes > kCacheBytes) {
        int32_t farthest = -1;
        int64_t distance = -1;
        auto consider = [&](int32_t k, const TBitmap* b) {
            if (b && (k < KeepFirst || k > KeepLast) && std::abs(int64_t(k) - Keep) > distance) {
                farthest = k;
                distance = std::abs(int64_t(k) - Keep);
            }
        };
        for (const auto& [k, band] : FBmCachedList)
            consider(k, band->Bitmap());
        for (int32_t i = 0; i < FColumnList.Count(); ++i)
            consider(i, FColumnList.GetItems(i)->Bitmap());
        if (farthest < 0)
            return;
        if (TDocContentCachedItem* band = Band(farthest); band && band->Bitmap()) {
            total -= BitmapBytes(band->Bitmap());
            band->Clear();
        } else if (TDocViewColumn* column = FColumnList.GetItems(farthest)) {
            total -= BitmapBytes(column->Bitmap());
            column->SetBitmap(nullptr);
        }
    }
}

void TDocumentView::DrawContentFrom(TCanvas& ACanvas, int32_t AbsY, int32_t AHeight)
{
    TEditorLines& lines = *FInfo->eiLines;
    if (lines.Count() == 0)
        return;
    const int32_t saved = lines.TopLine();
    const int32_t top = lines.GetLineAtAbsPos(AbsY);
    lines.SetTopLine(top);
    const TLineItem* first = lines.GetItems(top);
    // a is where the first line starts relative to the drawing's top, negative when it begins
    // above AbsY; page mode draws from 0.
    const int32_t a = FPageMode ? 0 : first->FYPosInDoc - AbsY;
    FInfo->eiViewportOrigin = FViewPortOrg;
    FInfo->eiCurrentLine.tmEndOfDoc = false;
    int64_t sum = 0;
    for (int32_t i = top; i < lines.Count(); ++i) {
        const int64_t y = a + sum;
        // Lines below the drawing's bottom are left for the drawing that shows them.
        if (y >= AHeight)
            break;
        TParagraphItem* para = lines.GetLineInfoEx(i, int32_t(y));
        if (!para)
            break;
        TLineItem* line = lines.GetItems(i);
        line->Visible = true;
        DrawLayoutLine(ACanvas, int32_t(y), para, *FInfo);
        sum += line->Height();
    }
    // Floating objects are drawn after the lines, on top of them.
    FInfo->eiObjects->PrintFloatedObjectAt(ACanvas, first->FYPosInDoc - a, false, 0, AbsY);
    // The top line is put back, so drawing a band leaves the scrolling state as it was.
    lines.SetTopLine(saved);
}

void TDocumentView::PaintNormal(TCanvas& ACanvas)
{
    const int32_t h = FBandHeight;
    if (FBandCount <= 0 || h <= 0)
        return;
    const int32_t first = std::abs(FViewPortOrg.Y) / h;
    if (first >= FBandCount)
        return;
    const float width = float(ViewWidth());
    const float opacity = AbsoluteOpacity();
    for (int32_t k = first; k < FBandCount; ++k) {
        // Each band sits at its document y minus the origin plus the bounce offset. With origin
        // 900 and h 600, band 1 starts at -300 and band 2 at 300; band 3 at 900 lies below a
        // 600-high view, so the loop stops.
        const float top = float(int64_t(k) * h - FViewPortOrg.Y + FBouncingPos.Y);
        if (k > first && top >= Height())
            break;
        if (TDocContentCachedItem* band = BandAt(k * h))
            band->Draw(ACanvas, { 0, top, width, top + float(h) }, opacity);
    }
}

void TDocumentView::RedrawAt(int32_t x, int32_t y)
{
    if (FUseFixColumnWidth) {
        // Only the column, page or band holding the point is rebuilt.
        RenderFixedColumn(FixedColumnAt(x));
    } else if (FPageMode) {
        FBkBitmap.reset();
    } else if (TDocContentCachedItem* band = BandAt(y)) {
        band->BuildContent();
    }
    Repaint();
}

// Refreshing

void TDocumentView::RefreshContent()
{
    if (!FEnabledUpdate)
        return;
    FSelection->Clear();
    FHighlighting->Clear();
    if (FUseFixColumnWidth)
        BuildFixedColumns();
    else if (FPageMode)
        FBkBitmap.reset();
    else
        BuildBands();
    // Bands and columns carry neither the selection nor the highlight: their
    // overlays are made again for the new lines (a page makes them when drawn).
    if (!FPageMode) {
        if (FInfo->eiSelecting)
            BuildSelectionRects(int32_t(FInfo->eiSelStart), int32_t(FInfo->eiSelEnd), *FSelection);
        if (FInfo->eiHighStart != FInfo->eiHighEnd)
            BuildSelectionRects(FInfo->eiHighStart, FInfo->eiHighEnd + 1, *FHighlighting);
    }
    UpdateMarkRects();
    Changed();
}

void TDocumentView::Refresh()
{
    if (!FEnabledUpdate)
        return;
    TEditorLines& lines = *FInfo->eiLines;
    const int32_t top = lines.TopLine();
    const int32_t index = int32_t(FInfo->eiIndex);
    // Where the origin lies inside the top line.
    const int32_t within = FViewPortOrg.Y - lines.AbsTopLinePos();
    UpdateBounds();
    FInfo->CalculateLines();
    if (!FUseFixColumnWidth)
        lines.SetTopLine(std::min(top, lines.Count() - 1));
    if (!FUseFixColumnWidth && !FPageMode && lines.Count() > 0) {
        // The origin follows the top line, whose place the layout may have moved.
        const int64_t y = int64_t(lines.GetItems(lines.TopLine())->FYPosInDoc) + within;
        FViewPortOrg.Y = int32_t(std::clamp<int64_t>(y, 0, std::max(FMaxVScroll, 0)));
        lines.SetTopLine(lines.GetLineAtAbsPos(FViewPortOrg.Y));
        SyncScrollbar(FMaxVScroll, FViewPortOrg.Y, ScrollbarVisible());
    }
    if (FPageMode && lines.Count() > 0) {
        FViewPortOrg = {};
        const int32_t page = PageOfIndex(int32_t(lines.GetItems(lines.TopLine())->At));
        if (page == FCurrentPage) {
            // The same page: it starts where it starts now.
            if (const TPageItem* item = FInfo->eiPages->Pages(page - 1))
                lines.SetTopLine(int32_t(item->AtLine));
        } else {
            SetPageIndex(page);
        }
    }
    RefreshContent();
    // The caret index saved before the new layout is set again; an index now past the text is
    // ignored.
    SetCaretIndex(index);
}

void TDocumentView::Recolors()
{
    if (!OnRecolor)
        return;
    OnRecolor(this);
    RefreshContent();
}

void TDocumentView::RecreateFonts()
{
    FInfo->eiFonts->RecreateFonts();
    Refresh();
}

void TDocumentView::SetScaleFactor(float Value)
{
    // Zero, negative, NaN and infinite scales are ignored; an unchanged scale still refreshes.
    if (!(Value > 0) || !std::isfinite(Value))
        return;
    if (Value != FInfo->eiScale) {
        FInfo->eiScale = Value;
        // Fonts are built at the drawing scale.
        FInfo->eiFonts->RecreateFonts();
    }
    Refresh();
}

void TDocumentView::ScaleParagraphs(float Value)
{
    if (!std::isfinite(Value))
        return;
    FInfo->eiParas->Scale(Value);
    Refresh();
}

void TDocumentView::SetDefaultFontFormat(const TCharFormat* fc)
{
    if (fc)
        FInfo->eiFonts->SetDefaultFormat(*fc);
}

void TDocumentView::StopRepaginatePages() { FInfo->KeepCalculatingLines = false; }

void TDocumentView::Resize()
{
    TAbstractFormatEditor::Resize();
    PlaceScrollbar();
    if (!IsDesigning())
        ResizeContent();
}

void TDocumentView::ResizeContent()
{
    // Sizes below 100 by 24 change nothing.
    if (!FInfo || Width() < 100 || Height() < 24)
        return;
    if (FUseFixColumnWidth) {
        const int32_t before = FInfo->eiBoundRect.Height();
        UpdateBounds();
        if (FInfo->eiBoundRect.Height() != before)
            RebuildFixedColumns();
    } else if (FInfo->eiLines->Count() > 0) {
        TEditorLines& lines = *FInfo->eiLines;
        int32_t top = std::clamp(lines.TopLine(), 0, lines.Count() - 1);
        // The top line's text position is kept so that page mode can find the same text after the
        // new layout.
        const int32_t index = int32_t(lines.GetItems(top)->At);
        FCurrentPage = 0;
        UpdateBounds();
        FInfo->CalculateLines();
        // A document shorter than the view goes back to its start.
        if (!FPageMode && int64_t(ViewHeight()) > DocumentHeight()) {
            ScrollToLine(0);
            top = 0;
        }
        if (FPageMode) {
            FViewPortOrg = {};
            SetPageIndex(PageOfIndex(index));
        } else {
            BuildBands();
            ScrollToLine(top);
            Changed();
        }
    }
    SetSelectorLimits();
}

void TDocumentView::VisibleChanged()
{
    TAbstractFormatEditor::VisibleChanged();
    // A hidden view drops its bitmaps; FBandCount stays, so BandAt makes the bands again on the
    // next paint, whereas FreeCaches also sets the count to zero.
    if (!Visible())
        ClearCaches();
}

void TDocumentView::AncestorVisibleChanged(bool visible)
{
    TAbstractFormatEditor::AncestorVisibleChanged(visible);
    if (!visible)
        ClearCaches();
}

void TDocumentView::ClearCaches()
{
    FBmCachedList.clear();
    FColumnList.ClearCaches();
    FBkBitmap.reset();
}

void TDocumentView::FreeCaches()
{
    FreeBands();
    FColumnList.Clear();
    FBkBitmap.reset();
}

// Loading

void TDocumentView::SetData(const uint8_t* Buf, size_t Size) { LoadBlock(Buf, Size); }

bool TDocumentView::LoadBlock(const uint8_t* Buf, size_t Size)
{
    StopSwiping();
    // A block the document refuses leaves everything as it was.
    if (!FInfo->eiBuffers->LoadData(Buf, Size))
        return false;
    // From here the view is reset to the start of the new document: marks, selection, highlight,
    // caret, origin and the current page, which is 1.
    ClearCaches();
    FMarks->Clear();
    FMarkViewer->Clear();
    ForgetPointers();
    if (OnRecolor)
        OnRecolor(this);
    FInfo->eiLines->SetTopLine(0);
    FInfo->eiIndex = 0;
    FViewPortOrg = {};
    FInfo->eiSelecting = false;
    IsLeftDown = false;
    FInfo->eiHighStart = FInfo->eiHighEnd = 0;
    FCurrentObject = 0;
    FCurrentPage = 1;
    UpdateBounds();
    if (FEnabledUpdate) {
        FInfo->CalculateLines();
        if (!JustRepaginating())
            RefreshContent();
    }
    return true;
}

bool TDocumentView::LoadDocument(const QString& FileName)
{
    // The header first: a file that is no document is refused quietly.
    QFile file(FileName);
    if (!QFileInfo(FileName).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // A file no larger than the header holds no document.
    const int64_t size = file.size();
    if (size <= int64_t(TEditorBuffer::kHeaderSize))
        return false;
    const QByteArray head = file.read(TEditorBuffer::kHeaderSize);
    file.close();
    if (head.size() != qsizetype(TEditorBuffer::kHeaderSize))
        return false;
    TByteReader header(head);
    if (!TEditorBuffer::ValidVersion(header.U16()))
        return false;
    // Then the memory for the whole file, which a file past the cap cannot have.
    auto noMemory = [&] {
        // Logs the failure, sends an error message to the host and refuses the file.
        qCWarning(lcDocument, "Not enough memory to do this operation! (%s, %lld bytes)", qPrintable(FileName),
            static_cast<long long>(size));
        TMessageManager::DefaultManager().SendMessage(
            this, std::make_unique<TDocumentErrorMessage>(QStringLiteral("Not enough memory to do this operation!")));
        return false;
    };
    if (size > kMaxDocumentFile)
        return noMemory();
    std::optional<QByteArray> block;
    try {
        block = platform::ReadFileBounded(FileName, kMaxDocumentFile);
    } catch (const std::bad_alloc&) {
        return noMemory();
    }
    // The block is read afresh from the file, so its size is checked against the header again.
    if (!block || block->size() <= qsizetype(TEditorBuffer::kHeaderSize))
        return false;
    return LoadBlock(reinterpret_cast<const uint8_t*>(block->constData()), size_t(block->size()));
}

int32_t TDocumentView::LoadTemplate(const QString& FileName)
{
    const int32_t result = FInfo->eiBuffers->LoadTemplate(FileName);
    Layout();
    RefreshContent();
    SetCaretIndex(int32_t(FInfo->eiIndex));
    return result;
}

int32_t TDocumentView::LoadTemplateFromResource(TKRVResourceFile* ResFile, int32_t ID)
{
    return FInfo->eiBuffers->LoadTemplateFromResource(ResFile, ID);
}

int32_t TDocumentView::LoadTemplateFromBuffer(const uint8_t* ABuf, int32_t ASize)
{
    const int32_t result = FInfo->eiBuffers->LoadTemplateFromBuffer(ABuf, ASize);
    // Only a result of 1 lays the document out again; any other result leaves the view as it was.
    if (result == 1) {
        Layout();
        RefreshContent();
        SetCaretIndex(int32_t(FInfo->eiIndex));
    }
    return result;
}

uint32_t TDocumentView::SaveDataToStream(TStream& AStream)
{
    const int64_t before = AStream.Position();
    if (!FInfo->eiBuffers->SaveToStream(&AStream))
        return 0;
    // The count of bytes written, kept within 0 to UINT32_MAX; 0 when saving fails.
    return uint32_t(std::clamp<int64_t>(AStream.Position() - before, 0, UINT32_MAX));
}

QString TDocumentView::FormatText() const { return FInfo->eiBuffers->FormatText(); }

void TDocumentView::SetFormatText(const QString& Value)
{
    Clear();
    FInfo->eiBuffers->SetFormatText(Value);
    SetCaretIndex(0);
    Refresh();
    // The origin goes back to the start after the refresh, which would otherwise keep the old top
    // line.
    SetOriginY(0);
}

// Painting

void TDocumentView::DoPaint(TCanvas& canvas)
{
    // A painting handler of the host replaces the view's own drawing.
    if (OnPaint) {
        OnPaint(this, canvas, LocalRect());
        return;
    }
    if (OnPainting)
        OnPainting(this, canvas, LocalRect());
    // The content is drawn clipped to the view, then the selection, the highlight and the marks on
    // top in that order.
    canvas.SaveState();
    canvas.IntersectClipRect(LocalRect());
    if (FUseFixColumnWidth)
        PaintColumns(canvas);
    else if (FPageMode)
        PaintScroll(canvas);
    else
        PaintNormal(canvas);
    PaintSelection(canvas);
    PaintHighlighting(canvas);
    PaintMarks(canvas);
    canvas.RestoreState();
}

int32_t TDocumentView::DocumentHeight() const
{
    const int64_t lines = FInfo->eiLines->DocumentHeight();
    // The taller of the lines and the objects, kept within 0 to INT32_MAX.
    return int32_t(std::clamp<int64_t>(std::max<int64_t>(lines, FInfo->eiObjects->GetObjsHeight()), 0, INT32_MAX));
}

std::unique_ptr<TBitmap> TDocumentView::RenderToBitmap()
{
    TEditorLines& lines = *FInfo->eiLines;
    const int32_t top = lines.TopLine();
    const TRect bounds = FInfo->eiBoundRect;
    const TPoint origin = FViewPortOrg;
    lines.SetTopLine(0);
    TRect& b = FInfo->eiBoundRect;
    // For the picture the bound rect reaches the whole document's height and the origin is 0;
    // both, and the top line, are restored afterwards.
    b.Bottom = int32_t(std::min<int64_t>(int64_t(DocumentHeight()) + b.Top, INT32_MAX));
    FViewPortOrg = {};
    const float s = FInfo->eiScale;
    const int32_t w = PixelSide(b.Width(), s);
    const int32_t h = std::min(PixelSide(b.Height(), s), kMaxRenderHeight);
    auto bitmap = std::make_unique<TBitmap>(w, h);
    bitmap->Clear(0);
    {
        TBitmapCanvas canvas(*bitmap, TCanvasQuality::HighQuality);
        if (canvas.BeginScene()) {
            // The drawing height is the bitmap height back in units, plus one: scale 2 and 3000
            // pixels give 1501.
            DrawContentFrom(canvas, 0, int32_t(std::ceil(h / s)) + 1);
            canvas.EndScene();
        }
    }
    lines.SetTopLine(top);
    FInfo->eiBoundRect = bounds;
    FViewPortOrg = origin;
    return bitmap;
}

} // namespace mirelo
