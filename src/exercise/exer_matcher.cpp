/*
 * Runs a matching exercise: each left item is to be connected to one right item, and each item is
 * text or a picture. FCorrect holds the expected right index and FCurrentConnect holds the one
 * chosen, with -1 meaning none. SetDataText or the Add methods fill the two lists, and
 * UpdateControl sizes the columns and stacks the rows below the request area. The mouse handlers
 * let the user drag a line from a left button to a right button, and DrawControl paints the lines
 * beneath the items. Done, Answer, Hint and ReDo score the connections and move FState between
 * doing, done and answered.
 */
#include "exercise/exer_matcher.h"

#include "base/general_types.h"
#include "exercise/exercise_log.h"
#include "exercise/exercise_text.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// The rectangle is half-open: points on the right or bottom edge are outside.
bool Holds(const TRectF& r, float x, float y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// Used for connections that turn out wrong after Done and for the line being dragged.
constexpr TColor kRed = 255;

} // namespace

// --- items -------------------------------------------------------------------------

TExerMatchItem::TExerMatchItem() = default;
TExerMatchItem::~TExerMatchItem() = default;

// AAns is the index of the expected right item; any previous picture is dropped, so the item
// becomes a text item.
void TExerMatchItem::SetContent(const QString& st, int32_t AAns)
{
    Sentence = st;
    Pic.reset();
    FCorrect = AAns;
}

void TExerMatchItem::SetPicture(const TBitmap& ADib, float ABitmapScale, int32_t AAns)
{
    // A single space keeps the item from being skipped by the empty-sentence check in
    // UpdateControl's measuring.
    Sentence = QStringLiteral(" ");
    Pic = std::make_unique<TBitmap>(ADib);
    // A non-positive scale falls back to 1.
    PicScale = ABitmapScale > 0 ? ABitmapScale : 1;
    FCorrect = AAns;
}

// --- the model ------------------------------------------------------------------------

TExerciseMatcherModel::TExerciseMatcherModel(const TRectF& ARegion)
    : TExerciseModel(ARegion)
{
}

TExerciseMatcherModel::~TExerciseMatcherModel() = default;

TExerMatchItem* TExerciseMatcherModel::LeftItem(int32_t Index) const
{
    return Index >= 0 && Index < LeftCount() ? FLeftList[size_t(Index)].get() : nullptr;
}

TExerMatchItem* TExerciseMatcherModel::RightItem(int32_t Index) const
{
    return Index >= 0 && Index < RightCount() ? FRightList[size_t(Index)].get() : nullptr;
}

// Answers that point outside the right list become -1, so a left item with such an answer and no
// connection counts as correct in Done.
int32_t TExerciseMatcherModel::Expected(const TExerMatchItem& p) const
{
    return p.FCorrect >= 0 && p.FCorrect < RightCount() ? p.FCorrect : -1;
}

bool TExerciseMatcherModel::Room(const std::vector<std::unique_ptr<TExerMatchItem>>& AList)
{
    // Each list holds at most kMaxItems items; further items are refused with a logged warning.
    if (AList.size() < size_t(kMaxItems))
        return true;
    qCWarning(lcExercise).noquote() << QStringLiteral("refused: matching items past the limit of %1").arg(kMaxItems);
    return false;
}

void TExerciseMatcherModel::LayoutIfUpdating()
{
    // Adding items or changing widths triggers a new layout only while FUpdated is set.
    if (FUpdated)
        UpdateControl();
}

// Empty text changes nothing. Otherwise both lists and the selection are cleared first, so text
// without a backslash leaves an empty exercise and skips the layout and state change below. Before
// the backslash come the left lines; after it comes an answer line of 1-based right indexes
// separated by commas, and then one right item per line. For example, "A\nB\\\n2,1\nx\ny" makes A
// expect y and B expect x.
void TExerciseMatcherModel::SetDataText(const QString& AText)
{
    if (AText.isEmpty())
        return;
    FLeftList.clear();
    FRightList.clear();
    FCurrentIndex = -1;
    FRightCurrentIndex = -1;
    IsLeftDown = false;
    const qsizetype slash = AText.indexOf(u'\\');
    if (slash < 0)
        return;
    for (const QString& line : TextLines(AText.left(slash))) {
        if (line.isEmpty())
            continue;
        if (!Room(FLeftList))
            break;
        auto item = std::make_unique<TExerMatchItem>();
        item->SetContent(line, 0);
        FLeftList.push_back(std::move(item));
    }
    // The backslash may end the last left line: the answer line follows.
    QString tail = AText.mid(slash + 1);
    if (tail.startsWith(QStringLiteral("\r\n")))
        tail.remove(0, 2);
    else if (tail.startsWith(u'\r') || tail.startsWith(u'\n'))
        tail.remove(0, 1);
    const QStringList rest = TextLines(tail);
    if (!rest.isEmpty()) {
        QString answers = rest.first();
        answers.replace(u',', u'\n');
        const QStringList entries = TextLines(answers);
        for (qsizetype k = 0; k < entries.size() && k < qsizetype(FLeftList.size()); ++k) {
            int32_t n = 0;
            // An entry that is not a number gives -1; left items past the last entry keep the 0
            // they received from SetContent.
            FLeftList[size_t(k)]->FCorrect = TryStrToInt(entries[k].trimmed(), n) ? n - 1 : -1;
        }
        for (qsizetype i = 1; i < rest.size(); ++i) {
            if (rest[i].isEmpty())
                continue;
            if (!Room(FRightList))
                break;
            auto item = std::make_unique<TExerMatchItem>();
            item->SetContent(rest[i], -1);
            FRightList.push_back(std::move(item));
        }
    }
    FHintCount = 0;
    FOrigin.Y = 0;
    UpdateControl();
    // The state is set to doing only after layout, and only on this path.
    FState = TExerciseState::esDoing;
}

// The answer is given as a 1-based or 0-based index exactly as passed, because it is stored
// unchanged as the expected right index.
void TExerciseMatcherModel::AddLeftItem(const QString& st, uint16_t AAns)
{
    if (!Room(FLeftList))
        return;
    auto item = std::make_unique<TExerMatchItem>();
    item->SetContent(st, AAns);
    FLeftList.push_back(std::move(item));
    LayoutIfUpdating();
}

void TExerciseMatcherModel::AddRightItem(const QString& st)
{
    if (!Room(FRightList))
        return;
    auto item = std::make_unique<TExerMatchItem>();
    item->SetContent(st, -1);
    FRightList.push_back(std::move(item));
    LayoutIfUpdating();
}

void TExerciseMatcherModel::AddLeftPicItem(const TBitmap& ADib, float ABitmapScale, uint16_t AAns)
{
    if (!Room(FLeftList))
        return;
    auto item = std::make_unique<TExerMatchItem>();
    item->SetPicture(ADib, ABitmapScale, AAns);
    FLeftList.push_back(std::move(item));
    LayoutIfUpdating();
}

void TExerciseMatcherModel::AddRighPictItem(const TBitmap& ADib, float ABitmapScale)
{
    if (!Room(FRightList))
        return;
    auto item = std::make_unique<TExerMatchItem>();
    item->SetPicture(ADib, ABitmapScale, -1);
    FRightList.push_back(std::move(item));
    LayoutIfUpdating();
}

// Each right position is swapped with a different random position. Any left answer pointing at
// either slot is swapped too, so an answer of 0 becomes 2 after slots 0 and 2 are exchanged. With
// fewer than two right items nothing moves, but the layout still runs.
void TExerciseMatcherModel::Shuffle()
{
    const int32_t n = RightCount();
    if (n >= 2) {
        platform::TRandom& random = FRandom ? *FRandom : platform::GlobalRandom();
        for (int32_t i = 0; i < n; ++i) {
            int32_t j = random.Random(n);
            while (j == i)
                j = random.Random(n);
            std::swap(FRightList[size_t(i)], FRightList[size_t(j)]);
            for (const auto& p : FLeftList) {
                if (p->FCorrect == i)
                    p->FCorrect = j;
                else if (p->FCorrect == j)
                    p->FCorrect = i;
            }
        }
    }
    UpdateControl();
}

// --- settings ----------------------------------------------------------------------------

void TExerciseMatcherModel::SetBetweenSpace(int32_t Value)
{
    // The space between the columns always triggers a new layout, unlike the fixed widths, which
    // relayout only while FUpdated is set.
    if (Value == FSpace)
        return;
    FSpace = Value;
    UpdateControl();
}

// The mark bitmap supplies the connection buttons; a new bitmap only repaints, even though button
// size affects row height and anchors.
void TExerciseMatcherModel::SetButtonBitmap(TDEXImage* Value)
{
    if (Value == FMarkBm)
        return;
    FMarkBm = Value;
    DoRefreshEvent();
}

void TExerciseMatcherModel::SetLineColor(TColor Value)
{
    if (Value == FLineColor)
        return;
    FLineColor = Value;
    DoRefreshEvent();
}

void TExerciseMatcherModel::SetFixedLeftWidth(int32_t Value)
{
    // Negative widths become 0, meaning an automatic split, and widths from 1 to 79 are raised to
    // 80, so 50 becomes 80.
    Value = Value < 0 ? 0 : (Value > 0 && Value < 80 ? 80 : Value);
    if (Value == FFixedLeftWidth)
        return;
    FFixedLeftWidth = Value;
    LayoutIfUpdating();
}

void TExerciseMatcherModel::SetFixedRightWidth(int32_t Value)
{
    Value = Value < 0 ? 0 : (Value > 0 && Value < 80 ? 80 : Value);
    if (Value == FFixedRightWidth)
        return;
    FFixedRightWidth = Value;
    LayoutIfUpdating();
}

void TExerciseMatcherModel::SetOption(uint32_t Value)
{
    // The low 16 bits give the left width and the high 16 bits the right width, without the
    // clamping of the two setters.
    FFixedLeftWidth = LoWord(Value);
    FFixedRightWidth = HiWord(Value);
    LayoutIfUpdating();
}

void TExerciseMatcherModel::FontChanged()
{
    TExerciseModel::FontChanged();
    UpdateControl();
}

// --- layout ----------------------------------------------------------------------------------

TSizeF TExerciseMatcherModel::ButtonSize() const
{
    // A zero size tells the callers to lay out and draw without buttons.
    if (!FMarkBm || FMarkBm->IsEmpty())
        return {};
    return { float(FMarkBm->Width()), float(FMarkBm->Height()) };
}

int32_t TExerciseMatcherModel::MinRowHeight() const
{
    const TSizeF b = ButtonSize();
    const int32_t button = b.Height > 0 ? Round(b.Height) + 8 : 0;
    // Rows are at least kTouchRowHeight tall, or the button height plus 8 if that is larger.
    return std::max(button, kTouchRowHeight);
}

void TExerciseMatcherModel::UpdateControl()
{
    // Layout is skipped while the region is empty, so stale positions stay in place.
    if (FRegion.IsEmpty())
        return;
    DoStopSwiping();
    const float minimum = float(MinRowHeight());
    const float width = FRegion.Width();
    if (FFixedLeftWidth == 0) {
        FLeftWidth = (width - float(FSpace)) / 2;
        FRightWidth = FLeftWidth;
    } else {
        FLeftWidth = float(FFixedLeftWidth);
        FRightWidth = FFixedRightWidth != 0 ? float(FFixedRightWidth) : width - float(FSpace) - FLeftWidth;
        // Both shrink by 8 until the columns and the space fit.
        const double excess = double(FLeftWidth) + FRightWidth + FSpace + 8 - width;
        if (excess > 0) {
            // For example, a width of 400, fixed widths of 250 and 200, and a space of 20 give an
            // excess of 78 and ceil(78/16)=5 steps, so each column shrinks by 40 to 210 and 160.
            const float steps = float(std::ceil(excess / 16));
            FLeftWidth -= 8 * steps;
            FRightWidth -= 8 * steps;
        }
    }
    const auto measure = [&](std::vector<std::unique_ptr<TExerMatchItem>>& list, float columnWidth) {
        for (const auto& p : list) {
            // Items with an empty sentence are not measured and keep their previous heights.
            if (p->Sentence.isEmpty())
                continue;
            const TRectF r { 4, 0, columnWidth, 0 };
            float h = 0;
            if (p->Pic)
                h = float(p->Pic->Height());
            else if (OnMeasureItem)
                OnMeasureItem(this, r, p->Sentence, h);
            else
                h = MeasureText(*FDibCanvas, r, p->Sentence, FFont.Style(), true);
            p->FTextHeight = h;
            // FTextHeight keeps the measured height for vertical centring, while the row height
            // adds 4 and respects the minimum row height.
            p->FHeight = std::max(h + 4, minimum);
        }
    };
    measure(FLeftList, FLeftWidth);
    measure(FRightList, FRightWidth);
    const TSizeF b = ButtonSize();
    const bool button = b.Width > 0;
    // Both columns start below the request area, with each button centred vertically in a 4-pixel
    // gap beside its column.
    float y = float(RequestHeight());
    float leftSum = 0;
    for (const auto& p : FLeftList) {
        p->FRegion = { 0, y, FLeftWidth, y + p->FHeight };
        p->FButtonRgn = button ? TRectF { FLeftWidth + 4, y + (p->FHeight - b.Height) / 2, FLeftWidth + 4 + b.Width,
                                     y + (p->FHeight - b.Height) / 2 + b.Height }
                               : TRectF {};
        y += p->FHeight;
        leftSum += p->FHeight;
    }
    y = float(RequestHeight());
    float rightSum = 0;
    for (const auto& p : FRightList) {
        const float left = width - FRightWidth;
        p->FRegion = { left, y, width, y + p->FHeight };
        p->FButtonRgn = button ? TRectF { left - b.Width - 4, y + (p->FHeight - b.Height) / 2, left - 4,
                                     y + (p->FHeight - b.Height) / 2 + b.Height }
                               : TRectF {};
        y += p->FHeight;
        rightSum += p->FHeight;
    }
    FOrigin.Y = 0;
    // Only the taller column counts; the request area is added back in GetExerciseHeight.
    FMaxHeight = Round(std::max(leftSum, rightSum));
    UpdateScrollbar();
    DoRefreshEvent();
}

int32_t TExerciseMatcherModel::GetExerciseHeight() const { return FMaxHeight + RequestHeight(); }

int32_t TExerciseMatcherModel::GetExerciseWidth() const { return Round(FRegion.Width()); }

// The exercise scrolls only vertically, so the x part of the value is ignored.
void TExerciseMatcherModel::SetOrigin(TPointF Value) { SetVerticalOrigin(Value.Y); }

void TExerciseMatcherModel::ChangeOrigin(int32_t Delta) { SetOrigin({ 0, FOrigin.Y + float(Delta) }); }

void TExerciseMatcherModel::UpdateScrollbar() { ReportVerticalRange(); }

// --- drawing ---------------------------------------------------------------------------------------

TPointF TExerciseMatcherModel::LeftAnchor(const TExerMatchItem& p) const
{
    const float mw = ButtonSize().Width;
    // Anchors are in content coordinates, at the button centre or else the column edge, and at the
    // row's vertical middle; DrawConnectLine subtracts the scroll origin.
    const float x = mw > 0 ? p.FRegion.Right + 4 + mw / 2 : p.FRegion.Right;
    return { x, p.FRegion.Top + p.FHeight / 2 };
}

TPointF TExerciseMatcherModel::RightAnchor(int32_t Index) const
{
    const TExerMatchItem* p = RightItem(Index);
    // An invalid index gives (-1, -1), which DrawControl never reaches because it checks RightItem
    // first.
    if (!p)
        return { -1, -1 };
    const float mw = ButtonSize().Width;
    const float x = mw > 0 ? p->FRegion.Left - mw / 2 - 4 : p->FRegion.Left;
    return { x, p->FRegion.Top + p->FHeight / 2 };
}

void TExerciseMatcherModel::DrawConnectLine(TDibCanvas& ACanvas, TPointF p, TPointF q, TColor AColor) const
{
    const float oy = FOrigin.Y;
    // The line is drawn as three strokes: a thin white edge above, a thin black edge below and the
    // coloured line between them.
    ACanvas.Line(p.X, p.Y - 0.5f - oy, q.X, q.Y - 0.5f - oy, 0xFFFFFF, 0.5f, 2);
    ACanvas.Line(p.X, p.Y + 1.5f - oy, q.X, q.Y + 1.5f - oy, 0x000000, 0.5f, 2);
    ACanvas.Line(p.X, p.Y + 0.5f - oy, q.X, q.Y + 0.5f - oy, AColor, 1, 2);
}

void TExerciseMatcherModel::DrawItem(TDibCanvas& ACanvas, const TExerMatchItem& p, bool ALeft, bool ASelected)
{
    // Item regions are in content coordinates and are shifted up by the scroll origin here.
    TRectF r = p.FRegion;
    r.Offset(0, -FOrigin.Y);
    if (ASelected)
        ACanvas.FillRect(r, FHighlightColor, 1);
    if (p.Pic) {
        const float w = float(p.Pic->Width());
        const float h = float(p.Pic->Height());
        const float x = r.Left + (r.Width() - w) / 2;
        // Pictures are drawn at their pixel size, centred horizontally and aligned with the row
        // top.
        ACanvas.DrawBitmap(p.Pic.get(), { 0, 0, w, h }, { x, r.Top, x + w, r.Top + h }, 1);
    } else {
        TRectF t = r;
        t.Left += 4;
        t.Top += (r.Height() - p.FTextHeight) / 2;
        if (OnDrawItem) {
            float h = p.FTextHeight;
            OnDrawItem(this, ACanvas, t, p.Sentence, h);
        } else {
            DrawText(ACanvas, t, p.Sentence, FFont.Style(), ColorToAlphaColor(FTextColor), TTextAlign::Leading, true,
                true);
        }
    }
    const TSizeF b = ButtonSize();
    if (b.Width > 0) {
        // On the left, the button shows frame 1 once the item is connected and frame 0 otherwise;
        // right buttons always show frame 1.
        const int32_t frame = ALeft ? (p.FCurrentConnect >= 0 ? 1 : 0) : 1;
        const float x = ALeft ? r.Right + 4 : r.Left - b.Width - 4;
        DrawDexBitmap(ACanvas, x, r.Top + (p.FHeight - b.Height) / 2, FMarkBm, frame, 100);
    }
    ACanvas.Line(r.Left, r.Bottom - 0.5f, r.Right, r.Bottom - 0.5f, FLineColor, 1, 1);
}

void TExerciseMatcherModel::DrawControl(TDibCanvas& ACanvas)
{
    // Lines are drawn before the items, so the items are painted over any line that crosses their
    // rows.
    DrawRequest(ACanvas);
    ACanvas.SetScriptMode(0);
    for (const auto& p : FLeftList) {
        if (!RightItem(p->FCurrentConnect))
            continue;
        // Wrong connections are shown in red only once the exercise is done.
        const bool wrong = FState == TExerciseState::esDone && p->FCurrentConnect != Expected(*p);
        DrawConnectLine(ACanvas, LeftAnchor(*p), RightAnchor(p->FCurrentConnect), wrong ? kRed : FLineColor);
    }
    if (IsLeftDown)
        DrawConnectLine(ACanvas, StartPoint, EndPoint, kRed);
    for (size_t i = 0; i < FLeftList.size(); ++i)
        DrawItem(ACanvas, *FLeftList[i], true, int32_t(i) == FCurrentIndex);
    for (size_t i = 0; i < FRightList.size(); ++i)
        DrawItem(ACanvas, *FRightList[i], false, int32_t(i) == FRightCurrentIndex);
}

// --- input ------------------------------------------------------------------------------------------

void TExerciseMatcherModel::SelectLeft(int32_t k)
{
    // k=-1 clears the selection; otherwise the right-hand highlight follows the newly selected
    // item's connection.
    if (k >= LeftCount() || k == FCurrentIndex)
        return;
    FCurrentIndex = k;
    const TExerMatchItem* p = LeftItem(k);
    FRightCurrentIndex = p ? p->FCurrentConnect : -1;
    DoRefreshEvent();
}

void TExerciseMatcherModel::MouseDown(TShiftState Shift, float x, float y)
{
    // x and y are view coordinates, while item regions are in content coordinates, so hit tests on
    // items use y plus the scroll origin.
    const float cy = y + FOrigin.Y;
    const float height = FRegion.Height();
    // Clicking inside the left column only selects an item, and this works in any state.
    if (Holds({ 0, 0, FLeftWidth, height }, x, y)) {
        int32_t hit = -1;
        for (size_t i = 0; i < FLeftList.size() && hit < 0; ++i)
            if (Holds(FLeftList[i]->FRegion, x, cy))
                hit = int32_t(i);
        SelectLeft(hit);
        return;
    }
    if (FState != TExerciseState::esDoing)
        return;
    // Without a mark bitmap, a 16-pixel strip next to the left column still serves as the button
    // area.
    const float mw = ButtonSize().Width > 0 ? ButtonSize().Width : 16;
    if (!Holds({ FLeftWidth, 0, FLeftWidth + mw, height }, x, y))
        return;
    int32_t hit = -1;
    for (size_t i = 0; i < FLeftList.size() && hit < 0; ++i)
        if (Holds(FLeftList[i]->FButtonRgn, x, cy))
            hit = int32_t(i);
    SelectLeft(hit);
    TExerMatchItem* p = LeftItem(hit);
    if (!p)
        return;
    // Starting a drag discards the item's current connection; if the drag ends off a right button,
    // the item stays unconnected.
    p->FCurrentConnect = -1;
    StartPoint = LeftAnchor(*p);
    EndPoint = { x, cy };
    IsLeftDown = true;
}

int32_t TExerciseMatcherModel::MouseMove(TShiftState Shift, float x, float y)
{
    const float cy = y + FOrigin.Y;
    // When no drag is in progress, the result is 1 while the pointer is over a left button and 0
    // otherwise.
    if (!IsLeftDown) {
        for (const auto& p : FLeftList)
            if (Holds(p->FButtonRgn, x, cy))
                return 1;
        return 0;
    }
    EndPoint = { x, cy };
    const int32_t step = MinRowHeight();
    // Dragging above or below the view scrolls by one minimum row height per move.
    if (y > FRegion.Height())
        ChangeOrigin(step);
    else if (y < 0)
        ChangeOrigin(-step);
    DoRefreshEvent();
    return 0;
}

void TExerciseMatcherModel::MouseUp(TShiftState Shift, float x, float y)
{
    if (!IsLeftDown)
        return;
    const float cy = y + FOrigin.Y;
    const float width = FRegion.Width();
    const float mw = ButtonSize().Width > 0 ? ButtonSize().Width : 16;
    TExerMatchItem* left = LeftItem(FCurrentIndex);
    // The release counts only inside the strip from the right buttons to the region edge, and only
    // on a right item's button.
    if (left && Holds({ width - FRightWidth - mw, 0, width, FRegion.Height() }, x, y))
        for (size_t i = 0; i < FRightList.size(); ++i)
            if (Holds(FRightList[i]->FButtonRgn, x, cy)) {
                left->FCurrentConnect = int32_t(i);
                FRightCurrentIndex = int32_t(i);
                Changed();
                break;
            }
    // The drag always ends here, whether or not a connection was made.
    IsLeftDown = false;
    DoRefreshEvent();
}

// --- scores ------------------------------------------------------------------------------------------

bool TExerciseMatcherModel::CanDone() const
{
    // The exercise can be finished only while in progress and with at least one connection.
    return FState == TExerciseState::esDoing
        && std::any_of(FLeftList.begin(), FLeftList.end(), [](const auto& p) { return p->FCurrentConnect >= 0; });
}

float TExerciseMatcherModel::Done()
{
    // An empty list scores 0 and leaves the state unchanged.
    if (FLeftList.empty())
        return 0;
    int32_t right = 0;
    for (const auto& p : FLeftList)
        if (p->FCurrentConnect == Expected(*p))
            ++right;
    FState = TExerciseState::esDone;
    DoRefreshEvent();
    // Each hint cancels one correct answer, so 4 correct out of 5 with 1 hint scores 0.6; the
    // score can be negative.
    return float(right - FHintCount) / float(FLeftList.size());
}

void TExerciseMatcherModel::Answer()
{
    for (const auto& p : FLeftList)
        p->FCurrentConnect = Expected(*p);
    FState = TExerciseState::esAnswered;
    DoRefreshEvent();
}

void TExerciseMatcherModel::Hint()
{
    TExerMatchItem* p = LeftItem(FCurrentIndex);
    // Hints connect the selected left item to its expected right item, up to FMaxHint; a hint on
    // an item already connected correctly still counts.
    if (FHintCount >= FMaxHint || !p)
        return;
    p->FCurrentConnect = Expected(*p);
    DoRefreshEvent();
    ++FHintCount;
}

void TExerciseMatcherModel::ReDo()
{
    // Clears every connection and hint so the exercise can be attempted again from the start.
    for (const auto& p : FLeftList)
        p->FCurrentConnect = -1;
    FHintCount = 0;
    FState = TExerciseState::esDoing;
    DoRefreshEvent();
}

} // namespace mirelo
