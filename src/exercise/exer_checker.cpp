/*
 * Lists sentence or picture rows, each with a box the learner taps through the states 0, 1 and 2,
 * and scores every row's state against its answer. Rows come from text lines written as
 * "answer\sentence", or from AddItem and AddPicItem. UpdateControl lays the rows out from top to
 * bottom, giving each a Region for its content and a ButtonRng for its box, both in content
 * coordinates; drawing and taps shift them by the vertical origin. FStatusNumber decides which
 * states a tap cycles through. Done, Answer, Hint and ReDo only rewrite Status and FState, then
 * repaint.
 */
#include "exercise/exer_checker.h"

#include "base/general_types.h"
#include "exercise/exercise_log.h"
#include "exercise/exercise_text.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <algorithm>

namespace mirelo {

namespace {

// Half-open test, so a point on the shared edge of two stacked rectangles belongs only to the
// lower one.
bool Holds(const TRectF& r, float x, float y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

} // namespace

// --- rows ------------------------------------------------------------------------

TExerCheckerItem::TExerCheckerItem() = default;
TExerCheckerItem::~TExerCheckerItem() = default;

void TExerCheckerItem::SetContent(const QString& ALine)
{
    // Only the first backslash splits the line, so later backslashes stay in the sentence; "2\It
    // rains" gives answer 2 and sentence "It rains", and a line without one gets answer 0.
    const qsizetype slash = ALine.indexOf(u'\\');
    if (slash < 0) {
        Sentence = ALine;
        Answer = 0;
    } else {
        // A prefix that is not a number gives answer 0.
        Answer = uint8_t(StrToIntDef(ALine.left(slash), 0));
        Sentence = ALine.mid(slash + 1);
    }
    Status = 0;
}

// --- the model -----------------------------------------------------------------------

TExerciseCheckerModel::TExerciseCheckerModel(const TRectF& ARegion)
    : TExerciseModel(ARegion)
{
    PrepareContext();
    // The qualified call runs this class's version, which measures the number column and lays out
    // the still empty list.
    TExerciseCheckerModel::FontChanged();
}

TExerciseCheckerModel::~TExerciseCheckerModel() = default;

TExerCheckerItem* TExerciseCheckerModel::GetItem(int32_t Index) const
{
    return Index >= 0 && Index < Count() ? FData[size_t(Index)].get() : nullptr;
}

bool TExerciseCheckerModel::Room()
{
    // AddItem, AddPicItem and SetDataText all pass through here, so the limit holds whichever way
    // rows arrive; each refusal logs one warning.
    if (Count() < kMaxRows)
        return true;
    qCWarning(lcExercise).noquote() << QStringLiteral("refused: status-checking rows past the limit of %1").arg(kMaxRows);
    return false;
}

void TExerciseCheckerModel::SetDataText(const QString& AText)
{
    FData.clear();
    // The old current index could point past the new rows.
    FCurItem = -1;
    for (const QString& line : TextLines(AText)) {
        if (line.isEmpty())
            continue;
        if (!Room())
            break;
        auto item = std::make_unique<TExerCheckerItem>();
        item->SetContent(line);
        FData.push_back(std::move(item));
    }
    UpdateControl();
    // A loaded text always starts a fresh attempt, even after Done or Answer.
    FState = TExerciseState::esDoing;
}

void TExerciseCheckerModel::AddItem(const QString& p, uint8_t Answer)
{
    if (!Room())
        return;
    auto item = std::make_unique<TExerCheckerItem>();
    item->SetContent(p);
    // SetContent may have read an answer from a backslash prefix; the explicit argument overrides
    // it.
    item->Answer = Answer;
    item->Status = 0;
    FData.push_back(std::move(item));
    if (FUpdated)
        UpdateControl();
}

void TExerciseCheckerModel::AddPicItem(std::unique_ptr<TBitmap> ADib, uint8_t Answer)
{
    if (!Room())
        return;
    auto item = std::make_unique<TExerCheckerItem>();
    // A picture row has no sentence; its height comes from the picture in UpdateControl.
    item->Pic = std::move(ADib);
    item->Answer = Answer;
    FData.push_back(std::move(item));
    if (FUpdated)
        UpdateControl();
}

// --- settings --------------------------------------------------------------------------

void TExerciseCheckerModel::SetBoxSize(int32_t Value)
{
    if (Value == FBoxSize)
        return;
    FBoxSize = Value;
    UpdateControl();
}

void TExerciseCheckerModel::SetItemDistance(int32_t Value)
{
    if (Value == FItemDis)
        return;
    FItemDis = Value;
    UpdateControl();
}

// Zero or negative gives the two-state default; anything above 3 is clamped to 3.
void TExerciseCheckerModel::SetStatusNumber(int32_t Value) { FStatusNumber = Value <= 0 ? 2 : std::min(Value, 3); }

void TExerciseCheckerModel::SetCheckBitmap(TDEXImage* Value)
{
    if (Value == FCheckBitmap)
        return;
    FCheckBitmap = Value;
    if (!Value || Value->IsEmpty())
        return;
    // The box only grows to fit the image plus a 2-unit margin per side; a smaller image never
    // shrinks it.
    const int32_t side = std::max(Value->Width(), Value->Height()) + 4;
    if (FBoxSize < side)
        FBoxSize = side;
    UpdateControl();
}

void TExerciseCheckerModel::SetNumberColor(TColor Value)
{
    if (Value == FNumColor)
        return;
    FNumColor = Value;
    DoRefreshEvent();
}

void TExerciseCheckerModel::SetLineColor(TColor Value)
{
    if (Value == FLineColor)
        return;
    FLineColor = Value;
    DoRefreshEvent();
}

void TExerciseCheckerModel::SetDisplayLine(bool Value)
{
    if (Value == FDisplayLine)
        return;
    FDisplayLine = Value;
    DoRefreshEvent();
}

void TExerciseCheckerModel::FontChanged()
{
    TExerciseModel::FontChanged();
    // The number column is wide enough for "999." plus a gap, which fits numbers up to 999.
    FIndent = Round(FDibCanvas->TextWidth(QStringLiteral("999."))) + 8;
    UpdateControl();
}

// --- layout and scrolling ----------------------------------------------------------------

void TExerciseCheckerModel::UpdateControl()
{
    DoStopSwiping();
    float bw = 20;
    float bh = 20;
    if (FCheckBitmap && !FCheckBitmap->IsEmpty()) {
        bw = float(FCheckBitmap->Width());
        bh = float(FCheckBitmap->Height());
    }
    // Every row is at least as tall as the box and a touch target.
    const float minimum = float(std::max(FBoxSize, kTouchRowHeight));
    // The text column ends here; the box sits 8 units to its right, leaving 16 units at the far
    // edge. With width 400 and box 20 the text ends at 356.
    const float right = FRegion.Width() - float(FBoxSize) - 24;
    TRectF r { float(FIndent), float(RequestHeight()), right, float(RequestHeight()) + 1 };
    for (const auto& p : FData) {
        float h = 0;
        if (p->Pic) {
            h = float(p->Pic->Height());
        } else if (OnMeasureItem) {
            OnMeasureItem(this, r, p->Sentence, h);
        } else {
            FDibCanvas->SetTextColor(FTextColor);
            h = MeasureText(*FDibCanvas, r, p->Sentence, FFont.Style(), true);
        }
        p->TextHeight = h;
        // The 8 units are padding around the text; the bare text height is kept in TextHeight for
        // centring when drawing.
        h = std::max(h + 8, minimum);
        r.Bottom = r.Top + h;
        p->Region = r;
        // The image is centred in the box width (integer halving), and the box is centred
        // vertically on the row; ButtonRng keeps the full FBoxSize square as the tap area.
        const float left = right + 8 + float((FBoxSize - int32_t(bw)) / 2);
        const float top = r.Top + (h - bh) / 2;
        p->ButtonRng = { left, top, left + float(FBoxSize), top + float(FBoxSize) };
        r.Top = r.Bottom + float(FItemDis);
    }
    DoRefreshEvent();
    UpdateScrollbar();
}

int32_t TExerciseCheckerModel::GetExerciseHeight() const
{
    // Rows are laid out in order, so the last row's bottom is the content height.
    return FData.empty() ? 0 : Round(FData.back()->Region.Bottom);
}

int32_t TExerciseCheckerModel::GetExerciseWidth() const { return Round(FRegion.Width()); }

void TExerciseCheckerModel::SetOrigin(TPointF Value) { SetVerticalOrigin(Value.Y); }

void TExerciseCheckerModel::ChangeOrigin(int32_t Delta) { SetOrigin({ 0, FOrigin.Y + float(Delta) }); }

void TExerciseCheckerModel::UpdateScrollbar() { ReportVerticalRange(); }

// --- drawing ----------------------------------------------------------------------------------

void TExerciseCheckerModel::DrawControl(TDibCanvas& ACanvas)
{
    DrawRequest(ACanvas);
    ACanvas.SetScriptMode(0);
    const float oy = FOrigin.Y;
    // Integer halving: an item distance of 5 gives 2.
    const float half = float(FItemDis / 2);
    const bool image = FCheckBitmap && !FCheckBitmap->IsEmpty();
    for (size_t i = 0; i < FData.size(); ++i) {
        TExerCheckerItem& p = *FData[i];
        TRectF R = p.Region;
        R.Offset(0, -oy);
        // The highlight spans the whole width, number column included, and only while the learner
        // is working.
        if (int32_t(i) == FCurItem && FState == TExerciseState::esDoing)
            ACanvas.FillRect({ 0, R.Top, FRegion.Width(), R.Bottom }, FHighlightColor, 1);
        R.Top += half;
        if (p.Pic) {
            const float w = float(p.Pic->Width());
            const float h = float(p.Pic->Height());
            const float x = R.Left + (R.Width() - w) / 2;
            const float y = R.Top + (R.Height() - h) / 2;
            ACanvas.DrawBitmap(p.Pic.get(), { 0, 0, w, h }, { x, y, x + w, y + h }, 1);
        } else if (OnDrawItem) {
            float h = p.TextHeight;
            OnDrawItem(this, ACanvas, R, p.Sentence, h);
        } else {
            TRectF t = R;
            t.Top += (R.Height() - p.TextHeight) / 2;
            DrawText(ACanvas, t, p.Sentence, FFont.Style(), ColorToAlphaColor(FTextColor), TTextAlign::Leading, true,
                true);
        }
        if (image) {
            // Status 1 shows image frame 2 and status 2 shows frame 1; other status values draw no
            // box.
            const int32_t frame = p.Status == 0 ? 0 : p.Status == 1 ? 2 : p.Status == 2 ? 1 : -1;
            if (frame >= 0)
                DrawDexBitmap(ACanvas, p.ButtonRng.Left, p.ButtonRng.Top - oy, FCheckBitmap, frame, 100);
            // Frame 3 marks each wrong row at the left edge only after Done, not after Answer,
            // where every status equals its answer.
            if (FState == TExerciseState::esDone && p.Status != p.Answer)
                DrawDexBitmap(ACanvas, 0, R.Top, FCheckBitmap, 3, 100);
        }
        if (FDisplayLine)
            ACanvas.Line(1, R.Bottom + half - 0.5f, FRegion.Width(), R.Bottom + half - 0.5f, FLineColor, 0.6f, 1);
    }
    // The numbers are drawn in a second pass, right-aligned in the column left of each row and
    // counted from 1 whatever the row holds.
    for (size_t i = 0; i < FData.size(); ++i) {
        const TExerCheckerItem& p = *FData[i];
        TRectF r { 0, p.Region.Top + half, p.Region.Left - 8, p.Region.Bottom };
        r.Top += (r.Height() - p.TextHeight) / 2;
        r.Offset(0, -oy);
        DrawText(ACanvas, r, QString::number(i + 1) + u'.', fsBold, ColorToAlphaColor(FNumColor),
            TTextAlign::Trailing, false, false);
    }
}

// --- input ------------------------------------------------------------------------------------

void TExerciseCheckerModel::SetCurrent(int32_t Index)
{
    if (Index == FCurItem)
        return;
    FCurItem = Index;
    DoRefreshEvent();
}

void TExerciseCheckerModel::MouseDown(TShiftState Shift, float x, float y)
{
    if (FState != TExerciseState::esDoing)
        return;
    // The tap point becomes a content coordinate to match the stored rectangles.
    const float cy = y + FOrigin.Y;
    for (size_t i = 0; i < FData.size(); ++i) {
        TExerCheckerItem& p = *FData[i];
        // The box is tested before the row, and the first row hit wins; the box lies outside
        // Region, so it never also selects the row.
        if (Holds(p.ButtonRng, x, cy)) {
            // With one status a tap toggles 0 and 2; with two it goes 0, 1, 2, 1, 2; with three it
            // goes 0, 1, 2, 0.
            switch (p.Status) {
            case 0:
                p.Status = FStatusNumber == 1 ? 2 : 1;
                break;
            case 1:
                p.Status = 2;
                break;
            case 2:
                p.Status = FStatusNumber == 1 || FStatusNumber == 3 ? 0 : 1;
                break;
            default:
                break;
            }
            DoRefreshEvent();
            Changed();
            return;
        }
        if (Holds(p.Region, x, cy)) {
            SetCurrent(int32_t(i));
            Changed();
            return;
        }
    }
}

int32_t TExerciseCheckerModel::MouseMove(TShiftState Shift, float x, float y) const
{
    // Returns 1 while the pointer is over any box, 0 elsewhere.
    for (const auto& p : FData)
        if (Holds(p->ButtonRng, x, y + FOrigin.Y))
            return 1;
    return 0;
}

// --- scores -----------------------------------------------------------------------------------

bool TExerciseCheckerModel::CanDone() const
{
    if (FState != TExerciseState::esDoing)
        return false;
    // With three states 0 is a real choice, so a check is allowed with all boxes untouched;
    // otherwise at least one box must be set.
    if (FStatusNumber >= 3)
        return true;
    return std::any_of(FData.begin(), FData.end(), [](const auto& p) { return p->Status != 0; });
}

float TExerciseCheckerModel::Done()
{
    if (FData.empty())
        return 0;
    int32_t right = 0;
    for (const auto& p : FData)
        if (p->Status == p->Answer)
            ++right;
    FState = TExerciseState::esDone;
    DoRefreshEvent();
    // Each hint costs one right row: 5 rows, 4 right and 1 hint score (4 - 1) / 5 = 0.6.
    return float(right - FHintCount) / float(FData.size());
}

void TExerciseCheckerModel::Answer()
{
    for (const auto& p : FData)
        p->Status = p->Answer;
    FState = TExerciseState::esAnswered;
    DoRefreshEvent();
}

void TExerciseCheckerModel::Hint()
{
    // A hint needs a selected row; without one it is not counted.
    TExerCheckerItem* p = GetItem(FCurItem);
    if (FHintCount >= FMaxHint || !p)
        return;
    p->Status = p->Answer;
    ++FHintCount;
    DoRefreshEvent();
}

void TExerciseCheckerModel::ReDo()
{
    // Clears every box but keeps the hint count, so later scores still pay for earlier hints.
    for (const auto& p : FData)
        p->Status = 0;
    FState = TExerciseState::esDoing;
    DoRefreshEvent();
}

} // namespace mirelo
