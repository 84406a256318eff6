/*
 * Runs a worksheet exercise: a tall scrollable picture with items placed on it, namely text
 * fields, underline marks, tracking regions, left and right connectors joined by dragging, and
 * embedded arranger and question-answer exercises. Items live in FList in insertion order and all
 * hit tests use content units, that is, view Y plus FOrigin.Y, with X never scrolled. Pointer
 * input goes first to FChildren, the field editors, and only then to the item under the pointer.
 * MouseDown starts a connector drag, MouseMove extends it and MouseUp stores the link on the left
 * connector. Answer, ReDo and Done walk FList and branch on each item's style.
 */
#include "exercise/exer_complex.h"

#include "base/general_types.h"
#include "exercise/exer_arranger.h"
#include "exercise/exer_qas.h"
#include "exercise/exercise_log.h"
#include "exercise/exercise_text.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "graphics/large_image.h"
#include "graphics/picture_budget.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"


#include <algorithm>
#include <map>

namespace mirelo {

namespace {

// Centre of the connector knob in content units; connection lines always run between two knob
// centres, so ConnectRegion must have been laid out first.
TPointF KnobCentre(const TExerComplexItem& item)
{
    const TRectF& k = item.ConnectRegion;
    return { (k.Left + k.Right) / 2, (k.Top + k.Bottom) / 2 };
}

bool IsConnector(const TExerComplexItem& item)
{
    return item.frStyle == TExerComplexItemType::diLeftConnect || item.frStyle == TExerComplexItemType::diRightConnect;
}

constexpr TColor kRed = 0x000000FF;
constexpr TColor kGreen = 0x0000FF00;

} // namespace

// Every embedded picture shares one byte budget capped at kMaxEmbeddedBytes; the budget is emptied
// again whenever the items are cleared.
TExerComplexModel::TExerComplexModel(const TRectF& ARegion)
    : TExerciseModel(ARegion)
    , FEmbeddedBudget(std::make_unique<TPictureBudget>(kMaxEmbeddedBytes))
{
    FEditable = true;
}

// The current item is dropped before the list is destroyed; the qualified call names this class's
// ClearAll explicitly.
TExerComplexModel::~TExerComplexModel()
{
    FCurrentItem = nullptr;
    TExerComplexModel::ClearAll();
}

// --- items -------------------------------------------------------------------

TExerComplexItem* TExerComplexModel::GetItem(int32_t Index) const
{
    // Any index outside 0..ItemCount()-1 gives nullptr rather than failing.
    return Index >= 0 && Index < ItemCount() ? FList[size_t(Index)].get() : nullptr;
}

TExerComplexItem* TExerComplexModel::AddItem(
    const TRect& ARegion, const QString& AText, TExerComplexItemType AStyle, int32_t AData)
{
    return InsertItem(ARegion, AText, AStyle, AData, ItemCount());
}

// The model takes ownership and sets itself as the item's parent; a null item adds nothing and
// returns nullptr.
TExerComplexItem* TExerComplexModel::AddItem(std::unique_ptr<TExerComplexItem> AItem)
{
    if (!AItem)
        return nullptr;
    AItem->FParent = this;
    FList.push_back(std::move(AItem));
    return FList.back().get();
}

TExerComplexItem* TExerComplexModel::InsertItem(
    const TRect& ARegion, const QString& AText, TExerComplexItemType AStyle, int32_t AData, int32_t AtIndex)
{
    auto item = std::make_unique<TExerComplexItem>(this);
    item->frRegion = ARegion;
    item->frText = AText;
    item->frStyle = AStyle;
    item->frData = AData;
    // The position is clamped: -3 inserts at the front, and 99 in a five-item list appends.
    const size_t at = size_t(std::clamp(AtIndex, 0, ItemCount()));
    return FList.insert(FList.begin() + ptrdiff_t(at), std::move(item))->get();
}

// These pointers point into FList, so they must be cleared before any item is destroyed, or later
// input and drawing would follow freed items.
void TExerComplexModel::ResetInput()
{
    FCurrentItem = nullptr;
    CurrentConnect = nullptr;
    FMouseDownItem = nullptr;
    FIsLeftDown = false;
}

// The order matters: raw pointers go first, then the child editors, then the items themselves, and
// only then the picture budget and the ItemsCleared hook.
void TExerComplexModel::ClearItems()
{
    ResetInput();
    FChildren->Clear();
    FList.clear();
    FEmbeddedBudget->Reset();
    ItemsCleared();
}

void TExerComplexModel::ClearAll()
{
    // Unlike ClearItems, this also drops the background picture.
    FDib.reset();
    ClearItems();
}

// The first item in list order whose region holds the point wins, so with overlapping regions the
// earlier item hides the later one.
TExerComplexItem* TExerComplexModel::FindItemAt(float X, float Y) const
{
    for (const auto& item : FList)
        if (item->PtInRegion(TPointF { X, Y }))
            return item.get();
    return nullptr;
}

// ConnectRegion is stored, not computed on demand, so this must run again after regions or the
// knob bitmap change. Knobs are 16 by 16 without a bitmap and centred vertically: with Top 100,
// Height 30 and h 16, the knob top is 100 + 7 = 107. A left connector's knob sits 8 units right of
// its region and a right connector's sits 8 units left of it.
void TExerComplexModel::LayoutConnectors()
{
    float w = 16;
    float h = 16;
    if (FConnectBitmap && !FConnectBitmap->IsEmpty()) {
        w = float(FConnectBitmap->Width());
        h = float(FConnectBitmap->Height());
    }
    for (const auto& p : FList) {
        const TRect& r = p->frRegion;
        const float top = float(r.Top) + (float(r.Height()) - h) / 2;
        if (p->frStyle == TExerComplexItemType::diLeftConnect)
            p->ConnectRegion = { float(r.Right) + 8, top, float(r.Right) + 8 + w, top + h };
        else if (p->frStyle == TExerComplexItemType::diRightConnect)
            p->ConnectRegion = { float(r.Left) - 8 - w, top, float(r.Left) - 8, top + h };
    }
}

// The colours are kept for later and pushed to each item that already has an editor; items without
// an editor are skipped.
void TExerComplexModel::SetTextColors(TColor Normal, TColor Answer, TColor Wrong)
{
    FNormalColor = Normal;
    FAnswerColor = Answer;
    FWrongColor = Wrong;
    for (const auto& p : FList)
        if (p->frEditor) {
            p->frEditor->SetNormalColor(Normal);
            p->frEditor->SetAnswerColor(Answer);
            p->frEditor->SetWrongColor(Wrong);
        }
}

// --- picture -------------------------------------------------------------------

bool TExerComplexModel::HasPicture() const { return FDib && !FDib->IsEmpty(); }

void TExerComplexModel::SetPictureScale(float Value)
{
    // The test !(Value > 0) also rejects NaN as well as zero and negative values; an unchanged
    // scale causes no repaint.
    if (!(Value > 0) || Value == FDibScale)
        return;
    FDibScale = Value;
    UpdateScrollbar();
    DoRefreshEvent();
}

bool TExerComplexModel::LoadImageFromFile(const QString& AName)
{
    // A file that does not load keeps the picture the worksheet had.
    TDibObject image(false);
    // A load failure, an empty image or an exception all return false and leave the current
    // picture in place; only an exception is logged.
    try {
        if (!image.LoadFromFile(AName) || image.IsEmpty())
            return false;
    } catch (const std::exception& e) {
        qCWarning(lcExercise).noquote()
            << QStringLiteral("worksheet: picture %1 not loaded: %2").arg(AName, QString::fromUtf8(e.what()));
        return false;
    }
    // The strip width handed to TLargeImage is never below kStripLimit, and it grows to the image
    // width when the image is wider.
    auto picture = std::make_unique<TLargeImage>(std::max(image.Width(), kStripLimit));
    picture->SplitFromDib(image);
    SetPicture(std::move(picture));
    return true;
}

void TExerComplexModel::SetPicture(std::unique_ptr<TLargeImage> APicture)
{
    FDib = std::move(APicture);
    UpdateScrollbar();
    DoRefreshEvent();
}

// --- scrolling -----------------------------------------------------------------

int32_t TExerComplexModel::GetExerciseHeight() const
{
    // Pixel size divided by the scale gives view units, so 3000 px at scale 2 gives 1500; with no
    // picture the size is 0.
    return HasPicture() ? Round(double(FDib->Height()) / FDibScale) : 0;
}

int32_t TExerComplexModel::GetExerciseWidth() const
{
    return HasPicture() ? Round(double(FDib->Width()) / FDibScale) : 0;
}

void TExerComplexModel::SetOrigin(TPointF Value)
{
    // Scrolling always drops the active child field first.
    FChildren->SetCurrent(nullptr);
    // When the content is shorter than the view the range is negative and the origin stays where
    // it is. Otherwise Y is clamped: with height 1500 and view 600 the range is 900, so a request
    // of 1000 becomes 900. X is always forced to 0.
    const int32_t range = GetExerciseHeight() - Round(FRegion.Height());
    if (range < 0)
        return;
    const int32_t y = std::clamp(Round(Value.Y), 0, range);
    if (float(y) != FOrigin.Y) {
        FOrigin = { 0, float(y) };
        DoRefreshEvent();
        DoOriginChanged();
    } else {
        // A request that clamps to the current origin tells the view to stop swiping, since no
        // further movement is possible.
        DoStopSwiping();
    }
}

// Only the vertical part has any effect, because SetOrigin forces X to 0.
void TExerComplexModel::ChangeOrigin(int32_t Delta) { SetOrigin({ FOrigin.X, FOrigin.Y + float(Delta) }); }

void TExerComplexModel::UpdateScrollbar()
{
    // Without a listener nothing happens, and in that case the origin is not reset to the top
    // either.
    if (!OnScrollbarUpdate)
        return;
    if (HasPicture()) {
        const int32_t height = GetExerciseHeight();
        FOrigin.Y = 0;
        // The reported range is the content height minus the view height; the bar is shown only
        // when the content is taller than the view.
        OnScrollbarUpdate(this, height - Round(FRegion.Height()), 0, float(height) > FRegion.Height());
    } else {
        OnScrollbarUpdate(this, 0, 0, false);
    }
}

void TExerComplexModel::UpdateControl()
{
    FOrigin = { 0, 0 };
    DoRefreshEvent();
}

// A width change goes through the base Resize. A change in height only keeps the items and merely
// rebuilds the context and the scroll range.
void TExerComplexModel::Resize(const TRectF& ARegion)
{
    if (ARegion.Width() != FRegion.Width()) {
        TExerciseModel::Resize(ARegion);
        return;
    }
    FRegion = { 0, 0, ARegion.Width(), ARegion.Height() };
    PrepareContext();
    DoRefreshEvent();
    UpdateScrollbar();
}

void TExerComplexModel::FontChanged()
{
    TExerciseModel::FontChanged();
    DoRefreshEvent();
}

// A rectangle above the view scrolls to its top, and one reaching below the view scrolls so its
// bottom shows with 8 units to spare. The second test wins for rectangles taller than the view.
// Example: origin 0, view 600 and Rt 700–760 give y = 760 − 600 + 8 = 168.
void TExerComplexModel::ScrollInView(const TRect& Rt)
{
    float y = FOrigin.Y;
    if (FOrigin.Y > float(Rt.Top))
        y = float(Rt.Top);
    if (float(Rt.Bottom) - FOrigin.Y > FRegion.Height())
        y = float(Rt.Bottom) - FRegion.Height() + 8;
    SetOrigin({ 0, y });
}

// --- current item and selection ------------------------------------------------

void TExerComplexModel::SetCurrentItem(TExerComplexItem* AItem)
{
    if (AItem == FCurrentItem)
        return;
    // A repaint is needed only when a tracking item gains or loses focus, because the tracking
    // highlight is the only drawing in DrawControl that depends on the current item.
    const bool tracking = (FCurrentItem && FCurrentItem->frStyle == TExerComplexItemType::diTrack)
        || (AItem && AItem->frStyle == TExerComplexItemType::diTrack);
    FCurrentItem = AItem;
    if (tracking)
        DoRefreshEvent();
}

QString TExerComplexModel::SelText() const { return FCurrentItem ? FCurrentItem->frText : QString(); }

// An empty value clears the selection. Otherwise every tracking item matching by SameTextAscii is
// collected, the union of their regions is scrolled into view, and the last match becomes current.
// With no match the current item is cleared.
void TExerComplexModel::SetSelText(const QString& Value)
{
    if (FCurrentItem && SameTextAscii(FCurrentItem->frText, Value))
        return;
    if (Value.isEmpty()) {
        SetCurrentItem(nullptr);
        return;
    }
    TExerComplexItem* last = nullptr;
    TRect all;
    for (const auto& p : FList) {
        if (p->frStyle != TExerComplexItemType::diTrack || !SameTextAscii(p->frText, Value))
            continue;
        const TRect& r = p->frRegion;
        all = last ? TRect { std::min(all.Left, r.Left), std::min(all.Top, r.Top), std::max(all.Right, r.Right),
                         std::max(all.Bottom, r.Bottom) }
                   : r;
        last = p.get();
    }
    if (last)
        ScrollInView(all);
    SetCurrentItem(last);
}

// --- sentences -------------------------------------------------------------------

std::vector<TSentenceSpan> TExerComplexModel::SentenceSpans()
{
    // Tracking item texts of the form "x:start-end" are rewritten to "0:" plus seven-digit
    // zero-padded numbers, so "3:12-40" becomes "0:0000012-0000040". The map is keyed on the
    // padded range, so for values of up to seven digits the spans come out sorted by start and
    // then end. A repeated range is rewritten but keeps only its first span, because emplace does
    // not overwrite.
    std::map<QString, TSentenceSpan> ranges;
    for (const auto& p : FList) {
        if (p->frStyle != TExerComplexItemType::diTrack)
            continue;
        const QString& text = p->frText;
        const qsizetype colon = text.indexOf(u':');
        const qsizetype dash = colon < 0 ? -1 : text.indexOf(u'-', colon + 1);
        if (colon < 0 || dash < 0)
            continue;
        int32_t start = 0;
        int32_t end = 0;
        // A part that is not a number, or is negative, is logged and leaves the item's text
        // unchanged.
        if (!TryStrToInt(text.mid(colon + 1, dash - colon - 1), start) || !TryStrToInt(text.mid(dash + 1), end)
            || start < 0 || end < 0) {
            qCWarning(lcExercise).noquote()
                << QStringLiteral("worksheet: tracking item \"%1\" names no sentence range").arg(text.left(64));
            continue;
        }
        const QString range = IntToStrZero(start, 7) + u'-' + IntToStrZero(end, 7);
        p->SetText(QStringLiteral("0:") + range);
        // The stored text is the item's text as read back after SetText.
        ranges.emplace(range, TSentenceSpan { uint32_t(start), uint32_t(end), p->frText });
    }
    std::vector<TSentenceSpan> spans;
    spans.reserve(ranges.size());
    for (auto& [range, span] : ranges)
        spans.push_back(std::move(span));
    return spans;
}

TSentenceListPtr TExerComplexModel::GetSentences() { return MakeSentenceList(SentenceSpans()); }

// --- drawing ---------------------------------------------------------------------

void TExerComplexModel::DrawConnectLine(TDibCanvas& ACanvas, TPointF P1, TPointF P2, TColor AColor) const
{
    const float oy = FOrigin.Y;
    // Three strokes give the link an outline: thin white just above, thin black just below, and
    // the coloured line between them, all shifted up by the origin.
    ACanvas.Line(P1.X, P1.Y - 0.5f - oy, P2.X, P2.Y - 0.5f - oy, 0xFFFFFF, 0.5f, 1);
    ACanvas.Line(P1.X, P1.Y + 1.5f - oy, P2.X, P2.Y + 1.5f - oy, 0x000000, 0.5f, 1);
    ACanvas.Line(P1.X, P1.Y + 0.5f - oy, P2.X, P2.Y + 0.5f - oy, AColor, 1, 1);
}

void TExerComplexModel::DrawControl(TDibCanvas& ACanvas)
{
    const float oy = FOrigin.Y;
    const float s = ACanvas.ScaleFactor();
    const auto shifted = [oy](const TRect& r) {
        return TRectF { float(r.Left), float(r.Top) - oy, float(r.Right), float(r.Bottom) - oy };
    };
    // Tracking items of the current item's text.
    if (FCurrentItem && FCurrentItem->frStyle == TExerComplexItemType::diTrack && (FOptions & dmHighlight))
        for (const auto& p : FList)
            if (p->frStyle == TExerComplexItemType::diTrack && p->frText == FCurrentItem->frText)
                ACanvas.FillRect(shifted(p->frRegion), FHighlightColor, 0.5f);
    // The pressed connector and its partner.
    if (CurrentConnect) {
        ACanvas.FillRect(shifted(CurrentConnect->frRegion), FHighlightColor, 0.3f);
        if (CurrentConnect->CurrentConnect)
            ACanvas.FillRect(shifted(CurrentConnect->CurrentConnect->frRegion), FHighlightColor, 0.3f);
    }
    // The visible part of the picture.
    TCanvas* canvas = ACanvas.Canvas();
    if (canvas && HasPicture()) {
        // The source rectangle is in picture pixels (view units times FDibScale) and the
        // destination is in device pixels (times the canvas scale s). With scale 2, oy 100 and h
        // 600, picture rows 200–1400 are drawn.
        const float w = std::min(ACanvas.Width(), float(FDib->Width()) / FDibScale);
        const float h = std::min(ACanvas.Height(), float(FDib->Height()) / FDibScale);
        if (w > 0 && h > 0)
            FDib->Draw(*canvas, { 0, oy * FDibScale, w * FDibScale, (oy + h) * FDibScale }, { 0, 0, w * s, h * s },
                1);
    }
    // This is the live line of a connector drag, from the knob it started at to the pointer.
    if (FIsLeftDown)
        DrawConnectLine(ACanvas, StartPoint, EndPoint, FConnectLineColor);
    ACanvas.SetUseDibFont(FUseDibFont);
    ACanvas.SetFont(FFont);
    // Items: fields, underlines, connection lines and embedded exercises.
    const TPointF fieldOrigin { FOrigin.X, oy + float(FRaiseEdit) };
    for (const auto& p : FList) {
        const TExerComplexItem& item = *p;
        const TRect& r = item.frRegion;
        // An item with an editor is drawn only by its editor, and its style case is skipped.
        if (item.frEditor) {
            item.frEditor->DrawContent(ACanvas, fieldOrigin);
            continue;
        }
        switch (item.frStyle) {
        case TExerComplexItemType::diUnderline:
            // frData 1 means the learner has marked the underline.
            if (item.frData == 1)
                ACanvas.Line(float(r.Left), float(r.Bottom) - 0.5f - oy, float(r.Right), float(r.Bottom) - 0.5f - oy,
                    kRed, 1, 1);
            // Once done, the red fill marks each disagreement: an item that is marked but has no
            // text, or one that has text but is unmarked.
            if (FState == TExerciseState::esDone && (item.frData == 1) == item.frText.isEmpty())
                ACanvas.FillRect({ float(r.Left), float(r.Top) - oy, float(r.Right), float(r.Bottom) - oy - 2 }, kRed,
                    0.3f);
            break;
        case TExerComplexItemType::diLeftConnect:
            // Links are drawn only from left connectors, so each link is drawn once. They are
            // green when answered, and red when done with texts that differ.
            if (item.CurrentConnect) {
                TColor colour = FConnectLineColor;
                if (FState == TExerciseState::esAnswered)
                    colour = kGreen;
                else if (FState == TExerciseState::esDone && item.frText != item.CurrentConnect->frText)
                    colour = kRed;
                DrawConnectLine(ACanvas, KnobCentre(item), KnobCentre(*item.CurrentConnect), colour);
            }
            break;
        case TExerComplexItemType::diArranger:
            if (auto* arranger = dynamic_cast<TKRVListModel*>(item.frModel.get()); arranger && canvas)
                arranger->PaintContent(*canvas, { float(r.Left), float(r.Top) - oy }, 1, s);
            break;
        case TExerComplexItemType::diQA:
            if (item.frModel && canvas)
                item.frModel->DibCanvas().DrawStretchOn(*canvas, float(r.Left) * s, (float(r.Top) - oy) * s,
                    float(r.Width()) * s, float(r.Height()) * s, 1);
            break;
        default:
            break;
        }
    }
    // The knobs of the connectors.
    if (FConnectBitmap && !FConnectBitmap->IsEmpty() && canvas) {
        const float kw = float(FConnectBitmap->Width());
        const float kh = float(FConnectBitmap->Height());
        for (const auto& p : FList) {
            if (!IsConnector(*p))
                continue;
            const TRect& r = p->frRegion;
            // A knob taller than its row is shrunk to fit: a knob of 24 on a row of 18 gives k =
            // 0.75. Frame 1 shows for linked left connectors and for every right connector, frame
            // 0 for unlinked left ones.
            const float k = kh > float(r.Height()) && kh > 0 ? float(r.Height()) / kh : 1;
            const float x = p->ConnectRegion.Left;
            const float y = float(r.Top) + (float(r.Height()) - kh * k) / 2 - oy;
            const int32_t frame
                = p->CurrentConnect || p->frStyle == TExerComplexItemType::diRightConnect ? 1 : 0;
            FConnectBitmap->DrawInRect(*canvas, { x * s, y * s, (x + kw * k) * s, (y + kh * k) * s }, 100, frame);
        }
    }
    if (OnDrawContent)
        OnDrawContent(this);
}

// Repaints an embedded exercise into its own canvas and then the worksheet, which stretches that
// canvas into place for question-answer items. EndScene runs only if BeginScene succeeded.
void TExerComplexModel::SubModelRefresh(TExerciseModel& AModel)
{
    TDibCanvas& canvas = AModel.DibCanvas();
    if (canvas.BeginScene()) {
        canvas.SetViewPort(0, 0);
        canvas.Clear();
        AModel.DrawControl(canvas);
        canvas.EndScene();
    }
    DoRefreshEvent();
}

// --- pointer input -----------------------------------------------------------------

bool TExerComplexModel::MouseDown(TShiftState Shift, float X, float Y)
{
    const float cy = Y + FOrigin.Y;
    const bool doing = FState == TExerciseState::esDoing;
    // Child fields receive the press only in esDoing. When one takes it, the item under the
    // pointer is not acted on, but it still becomes current and is remembered as pressed.
    const bool fieldTook = doing && FChildren->MouseDown(Shift, X, cy);
    TExerComplexItem* item = FindItemAt(X, cy);
    bool result = fieldTook;
    if (!fieldTook && item) {
        const TRect& r = item->frRegion;
        switch (item->frStyle) {
        case TExerComplexItemType::diUnderline:
            // Each press flips the mark between 0 and 1.
            item->frData = item->frData == 0 ? 1 : 0;
            DoRefreshEvent();
            break;
        case TExerComplexItemType::diLeftConnect:
        case TExerComplexItemType::diRightConnect:
            // A drag may start in any state, but only MouseMove and MouseUp in esDoing extend or
            // link it, and the press is reported as taken only in esDoing.
            StartPoint = KnobCentre(*item);
            EndPoint = StartPoint;
            FIsLeftDown = true;
            CurrentConnect = item;
            result = doing;
            break;
        case TExerComplexItemType::diArranger:
            // The press is made relative to the item's region and rounded before the arranger
            // looks up the row under it.
            if (auto* arranger = dynamic_cast<TKRVListModel*>(item->frModel.get()))
                arranger->SetItemIndex(
                    arranger->GetItemAt(float(Round(X - float(r.Left))), float(Round(cy - float(r.Top)))));
            break;
        case TExerComplexItemType::diQA:
            if (auto* qa = dynamic_cast<TQAExerciseModel*>(item->frModel.get()))
                qa->MouseDown(X - float(r.Left), cy - float(r.Top), Shift);
            break;
        default:
            break;
        }
    }
    // The pressed item is remembered so that MouseUp fires OnHottrack only when press and release
    // land on the same tracking item.
    FMouseDownItem = item;
    SetCurrentItem(item);
    return result;
}

int32_t TExerComplexModel::MouseMove(TShiftState Shift, float X, float Y)
{
    const float cy = Y + FOrigin.Y;
    // The returned cursor code is 0 for none, 1 for clickable marks and connectors, 3 for text
    // fields and 2 for other items, and it is non-zero only in esDoing.
    if (FChildren->MouseMove(Shift, X, cy))
        return 0;
    int32_t code = 0;
    const bool doing = FState == TExerciseState::esDoing;
    if (!FList.empty()) {
        TExerComplexItem* item = FindItemAt(X, cy);
        // With tracking off, hovering over a tracking item or empty space returns early without
        // changing the current item.
        if (!FEnableTracking && (!item || item->frStyle == TExerComplexItemType::diTrack))
            return 0;
        if (doing && item) {
            switch (item->frStyle) {
            case TExerComplexItemType::diTrack:
            case TExerComplexItemType::diCheck:
            case TExerComplexItemType::diUnderline:
            case TExerComplexItemType::diLeftConnect:
            case TExerComplexItemType::diRightConnect:
                code = 1;
                break;
            case TExerComplexItemType::diEdit:
            case TExerComplexItemType::diMulti:
                code = 3;
                break;
            case TExerComplexItemType::diSpace:
                code = 0;
                break;
            default:
                code = 2;
                break;
            }
        }
        SetCurrentItem(item);
    }
    if (doing && FIsLeftDown) {
        // Dragging past the top or bottom edge scrolls by 16 units on each move. EndPoint is taken
        // after the scroll, so it stays in content units.
        if (Y > FRegion.Height())
            SetOrigin({ 0, FOrigin.Y + 16 });
        else if (Y < 0)
            SetOrigin({ 0, FOrigin.Y - 16 });
        EndPoint = { X, Y + FOrigin.Y };
        DoRefreshEvent();
    }
    return code;
}

bool TExerComplexModel::MouseUp(TShiftState Shift, float X, float Y)
{
    const float cy = Y + FOrigin.Y;
    if (FChildren->MouseUp(Shift, X, cy))
        return true;
    TExerComplexItem* item = FindItemAt(X, cy);
    if (item && item->frStyle == TExerComplexItemType::diTrack) {
        if (FEnableTracking && item == FMouseDownItem && OnHottrack)
            OnHottrack(this, item->frRegion, item->frText);
    } else if (item && FState == TExerciseState::esDoing && FIsLeftDown && CurrentConnect) {
        // The link is always stored on the left connector, whichever end the drag started from,
        // and it replaces any earlier partner. Releasing on a connector of the same side links
        // nothing.
        if (CurrentConnect->frStyle == TExerComplexItemType::diLeftConnect
            && item->frStyle == TExerComplexItemType::diRightConnect)
            CurrentConnect->CurrentConnect = item;
        else if (CurrentConnect->frStyle == TExerComplexItemType::diRightConnect
            && item->frStyle == TExerComplexItemType::diLeftConnect)
            item->CurrentConnect = CurrentConnect;
    }
    FIsLeftDown = false;
    DoRefreshEvent();
    return false;
}

// Taps reach only arrangers, in coordinates relative to the arranger's region.
void TExerComplexModel::DoTapped(TShiftState Shift, float X, float Y)
{
    TExerComplexItem* item = FindItemAt(X, Y + FOrigin.Y);
    if (!item || item->frStyle != TExerComplexItemType::diArranger)
        return;
    if (auto* arranger = dynamic_cast<TKRVListModel*>(item->frModel.get()))
        arranger->DoTapped(Shift, X - float(item->frRegion.Left), Y + FOrigin.Y - float(item->frRegion.Top));
}

// --- hints, answers and scores -------------------------------------------------------

void TExerComplexModel::Hint()
{
    // Child fields are asked first. Otherwise the current item's editor shows its answer, and a
    // current item without an editor still uses up a hint. With neither, no hint is counted and
    // nothing repaints.
    if (FHintCount >= FMaxHint)
        return;
    if (FChildren->DoHint()) {
        ++FHintCount;
        SetCurrentItem(nullptr);
    } else if (FCurrentItem) {
        if (FCurrentItem->frEditor)
            FCurrentItem->frEditor->DoAnswer();
        ++FHintCount;
    } else {
        return;
    }
    DoRefreshEvent();
}

void TExerComplexModel::Answer()
{
    for (const auto& p : FList) {
        TExerComplexItem& item = *p;
        switch (item.frStyle) {
        case TExerComplexItemType::diEdit:
        case TExerComplexItemType::diCheck:
        case TExerComplexItemType::diList:
        case TExerComplexItemType::diMulti:
            if (item.frEditor)
                item.frEditor->DoAnswer();
            break;
        case TExerComplexItemType::diUnderline:
            if (!item.frText.isEmpty())
                item.frData = 1;
            break;
        // Each left connector is linked to the first right connector whose text matches its own;
        // with no match it is left unlinked.
        case TExerComplexItemType::diLeftConnect: {
            item.CurrentConnect = nullptr;
            for (const auto& q : FList)
                if (q->frStyle == TExerComplexItemType::diRightConnect && q->frText == item.frText) {
                    item.CurrentConnect = q.get();
                    break;
                }
            break;
        }
        case TExerComplexItemType::diArranger:
        case TExerComplexItemType::diQA:
            if (item.frModel)
                item.frModel->Answer();
            break;
        default:
            break;
        }
    }
    FHintCount = 2;
    FState = TExerciseState::esAnswered;
    DoRefreshEvent();
}

// Every link, mark, editor and embedded exercise is reset, but the hint count is kept.
void TExerComplexModel::ReDo()
{
    for (const auto& p : FList) {
        TExerComplexItem& item = *p;
        if (item.frEditor)
            item.frEditor->Reset();
        if (item.frStyle == TExerComplexItemType::diUnderline)
            item.frData = 0;
        item.CurrentConnect = nullptr;
        if (item.frModel)
            item.frModel->ReDo();
    }
    FState = TExerciseState::esDoing;
    DoRefreshEvent();
}

// Worked example: three marked fields with two right, one correct underline and a four-row
// arranger scoring 0.5 give right = 2 + 1 + 2 = 5 and total = 3 + 1 + 4 = 8, so the score is
// 0.625. Fields count only when Mark() is 1, and with dmOptionCheck a check item counts only if
// its expected answer is "1".
float TExerComplexModel::Done()
{
    if (FList.empty())
        return 0;
    int32_t total = 0;
    int32_t right = 0;
    for (const auto& p : FList) {
        TExerComplexItem& item = *p;
        switch (item.frStyle) {
        case TExerComplexItemType::diEdit:
        case TExerComplexItemType::diList:
        case TExerComplexItemType::diMulti:
            if (item.frEditor && item.frEditor->Mark() == 1) {
                ++total;
                if (item.frEditor->Check())
                    ++right;
            }
            break;
        case TExerComplexItemType::diCheck:
            if (item.frEditor && item.frEditor->Mark() == 1
                && (!(FOptions & dmOptionCheck) || item.frEditor->Answer() == u"1")) {
                ++total;
                if (item.frEditor->Check())
                    ++right;
            }
            break;
        case TExerComplexItemType::diUnderline:
            ++total;
            if (!item.frText.isEmpty() && item.frData == 1)
                ++right;
            break;
        case TExerComplexItemType::diLeftConnect:
            ++total;
            if (item.CurrentConnect && item.frText == item.CurrentConnect->frText)
                ++right;
            break;
        case TExerComplexItemType::diArranger:
        case TExerComplexItemType::diQA:
            if (item.frModel) {
                int32_t n = 0;
                if (auto* arranger = dynamic_cast<TKRVListModel*>(item.frModel.get()))
                    n = arranger->Count();
                else if (auto* qa = dynamic_cast<TQAExerciseModel*>(item.frModel.get()))
                    n = qa->Count();
                const float d = item.frModel->Done();
                // An embedded exercise's score is turned into whole rows: 0.6 of 5 rows adds 3
                // right out of 5.
                right += Round(double(d) * n);
                total += n;
            }
            break;
        default:
            break;
        }
    }
    // An empty list returns 0 without changing the state. Otherwise the state becomes esDone even
    // when nothing was scored, and a total of 0 gives 0.
    FState = TExerciseState::esDone;
    DoRefreshEvent();
    return total == 0 ? 0 : float(right) / float(total);
}

} // namespace mirelo
