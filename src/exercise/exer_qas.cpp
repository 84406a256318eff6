/*
 * Builds, lays out, caches, draws, picks and scores multiple-choice questions. SetDataText and
 * AddItem fill FData. UpdateControl arms a one-shot timer whose Relayout runs CalcRect and then
 * Render for each question in turn, stacking them down the page. DrawControl copies the cached
 * pictures of the questions in view, rendering again any that were dropped. Draw then lays the
 * check pictures over them and records each answer's CheckRegion, which MouseDown tests, so taps
 * only work after a draw. Cached picture bytes are counted in the model's FCacheBudget through
 * ReserveCache and ReleaseCache.
 */
#include "exercise/exer_qas.h"

#include "base/general_types.h"
#include "exercise/answer_normalizer.h"
#include "exercise/exercise_log.h"
#include "exercise/exercise_text.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/ui_timer.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// UpdateControl restarts this timer on every change, so a burst of changes gives a single Relayout
// once 25 ms pass without another.
constexpr uint32_t kLayoutDelay = 25; // milliseconds

// CR and LF removed at both ends; blanks stay.
QString TrimLineBreaks(const QString& s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
    // Only CR and LF are stripped: "\r\n a \r\n" becomes " a ".
    while (first < last && isBreak(s.at(first)))
        ++first;
    while (last > first && isBreak(s.at(last - 1)))
        --last;
    return s.mid(first, last - first);
}

// The width a wrapped markup text takes in r (nothing drawn).
float MeasuredWidth(TDibCanvas& ACanvas, const TRectF& r, const QString& text)
{
    TRectF m = r;
    // Measures into a copy, so the caller's rectangle keeps its size; the width is read back from
    // the copy.
    ACanvas.DrawFormatText(m, text, dtoCalculate | dtoWordBreak | dtoLeft);
    return m.Width();
}

// Half-open: the left and top edges belong to the rectangle, the right and bottom do not, so two
// stacked regions never both hold a point.
bool Holds(const TRectF& r, float x, float y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

bool Meets(const TRectF& a, const TRectF& b)
{
    // Strict comparisons: rectangles that only touch along an edge do not meet.
    return a.Left < b.Right && a.Right > b.Left && a.Top < b.Bottom && a.Bottom > b.Top;
}

} // namespace

// --- TQAQuestionItem -------------------------------------------------------

TQAQuestionItem::TQAQuestionItem(TQAExerciseModel& AParent)
    : Parent(AParent)
{
}

TQAQuestionItem::~TQAQuestionItem() { ClearCache(); }

void TQAQuestionItem::ClearCache()
{
    // The bytes go back to the model's budget before the picture is dropped, so the budget matches
    // the pictures actually held.
    if (FCacheBm)
        Parent.ReleaseCache(*FCacheBm);
    FCacheBm.reset();
}

void TQAQuestionItem::SetAnswers(const QString& ABuf, uint16_t AAns)
{
    Answers.clear();
    // Correct is set even when ABuf gives no answer lines.
    Correct = AAns;
    // Lines that come out empty are skipped, so blank lines between answers add no empty answer.
    for (const QString& line : TextLines(TrimLineBreaks(ABuf)))
        if (!line.isEmpty())
            AddAnswerItem(line);
}

void TQAQuestionItem::AddAnswerItem(const QString& AAns)
{
    // Answers past kMaxAnswers are dropped without notice.
    if (AnswerCount() < kMaxAnswers)
        Answers.push_back(std::make_unique<TQAAnswerItem>(AAns));
}

void TQAQuestionItem::AddPicture(const TBitmap& APic, float ABitmapScale)
{
    // An empty picture removes the previous one and leaves FPicScale as it was; a scale of zero or
    // less is read as 1.
    if (APic.IsEmpty()) {
        FPic.reset();
        return;
    }
    FPic = std::make_unique<TBitmap>(APic);
    FPicScale = ABitmapScale > 0 ? ABitmapScale : 1;
}

float TQAQuestionItem::CalcRect(TDibCanvas& ACanvas, float y, int32_t AIndent, int32_t AWidth)
{
    // Room for the picture is kept on the right: 200 pixels at scale 2 on width 600 leaves 600 -
    // (100 + 8) = 492.
    if (FPic)
        AWidth -= Round(double(FPic->Width()) / FPicScale) + 8;
    // Starts as a zero-height block at y; Right is a coordinate, not a width.
    Region = { float(Parent.FNumWidth), y, float(AWidth), y };
    float h = 0;
    if (!Question.isEmpty()) {
        if (Parent.OnMeasureItem)
            Parent.OnMeasureItem(&Parent, Region, Question, h);
        else
            h = TExerciseModel::MeasureText(ACanvas, Region, Question, ACanvas.Font().Style(), true);
    }
    // A question with no text left after TrimControls gets 4 units, otherwise its measured height
    // plus 8.
    Region.Bottom += TrimControls(Question).isEmpty() ? 4 : h + 8;
    y = Region.Bottom;
    const float c = Parent.FCheckBitmap ? float(Parent.FCheckBitmap->Height()) : 0;
    // When the check picture is taller than the minimum line height, the answers start lower:
    // check 24 and FHeight 16 move y down by 8.
    if (c > float(FHeight))
        y += c - float(FHeight);
    float widest = 0;
    for (auto& a : Answers) {
        // Each answer's width is measured at the indent; the widest one decides whether two
        // columns fit.
        a->Width = MeasuredWidth(ACanvas, { float(AIndent), y, float(AWidth), y }, a->Content);
        widest = std::max(widest, a->Width);
    }
    const int32_t half = AWidth / 2;
    // Two columns only when the widest answer fits in half the width less 20 (width 600: below
    // 280), automatic columns are on, and no host measures the texts.
    const bool twoColumns = float(half - 20) > widest && Parent.FAutoColumns && !Parent.OnMeasureItem;
    const auto measure = [&](const TRectF& r, const QString& text) {
        float a = 0;
        if (Parent.OnMeasureItem)
            Parent.OnMeasureItem(&Parent, r, text, a);
        else
            a = TExerciseModel::MeasureText(ACanvas, r, text, ACanvas.Font().Style(), true);
        // Each answer line is at least as tall as the check picture.
        return std::max(a, c);
    };
    if (!twoColumns) {
        for (auto& answer : Answers) {
            const float a = measure({ float(AIndent), y, float(AWidth), y }, answer->Content);
            // The answer region starts at x 0, so it also covers the check area left of the
            // indent.
            answer->Region = { 0, y, float(AIndent) + answer->Width + 8, y + a + 8 };
            Region.Bottom += a + 8;
            // The block grows by the text height plus 8, while the next answer starts at least
            // FHeight + 8 lower.
            y += std::max(a, float(FHeight)) + 8;
        }
    } else {
        // Answers go in pairs, i on the left and i + 1 on the right; with an odd count the last
        // row has only a left answer and b stays 0.
        for (size_t i = 0; i < Answers.size(); i += 2) {
            TQAAnswerItem& left = *Answers[i];
            const float a = measure({ float(AIndent), y, float(half - 20), y }, left.Content);
            left.Region = { 0, y, float(AIndent) + left.Width + 10, y + a + 8 };
            float b = 0;
            if (i + 1 < Answers.size()) {
                TQAAnswerItem& right = *Answers[i + 1];
                b = measure({ float(half + AIndent + 20), y, float(AWidth), y }, right.Content);
                right.Region = { float(half), y, float(half + AIndent) + right.Width + 10, y + b + 8 };
            }
            const float r = a > b ? a : b;
            Region.Bottom += r + 8;
            y += std::max(r, float(FHeight)) + 8;
        }
    }
    // The extra 16 units at the bottom hold the separator line Render draws 8 units above the
    // block's bottom.
    Region.Bottom += 16;
    // Relayout adds this height to y, so the next question starts right below this one.
    return Region.Height();
}

void TQAQuestionItem::Render(TDibCanvas& ACanvas, int32_t AIndent)
{
    // The old picture is released first so its bytes are not counted twice.
    ClearCache();
    const float s = ACanvas.ScaleFactor();
    // Each side is clamped to 1..kMaxCanvasSide; the picture spans from x 0 to the block's right
    // edge, in device pixels.
    const auto side = [](double v) { return std::clamp(Round(v), 1, TDibCanvas::kMaxCanvasSide); };
    const int32_t w = side(double(Region.Right) * s);
    const int32_t h = side(double(Region.Height()) * s);
    // When even dropping the out-of-view pictures leaves no room, no picture is kept; DrawControl
    // tries again while the question is in view.
    if (!Parent.ReserveCache(w, h, this))
        return;
    try {
        FCacheBm = std::make_unique<TBitmap>(w, h);
        std::unique_ptr<TDibCanvas> canvas = TDibCanvas::CreateFromBitmap(FCacheBm.get(), TCanvasQuality::HighQuality);
        canvas->SetScaleFactor(s);
        canvas->SetUseDibFont(ACanvas.UseDibFont());
        canvas->SetFont(ACanvas.Font());
        canvas->SetTextColor(Parent.FTextColor);
        if (!canvas->BeginScene())
            return;
        canvas->Clear();
        // Everything is drawn relative to the block's top, so answer regions are moved up by top.
        const float top = Region.Top;
        float used = 0;
        if (!TrimControls(Question).isEmpty()) {
            TRectF r { Region.Left, 0, Region.Right, Region.Height() };
            if (Parent.OnDrawItem)
                Parent.OnDrawItem(&Parent, *canvas, r, Question, used);
            else
                canvas->DrawFormatText(r, Question, dtoWordBreak | dtoLeft);
        }
        for (auto& answer : Answers) {
            TRectF r { answer->Region.Left + float(AIndent), answer->Region.Top - top, answer->Region.Right,
                answer->Region.Bottom - top };
            float drawn = 0;
            if (Parent.OnDrawItem) {
                Parent.OnDrawItem(&Parent, *canvas, r, answer->Content, drawn);
            } else {
                canvas->SetTextColor(Parent.FTextColor);
                drawn = canvas->DrawFormatText(r, answer->Content, dtoWordBreak | dtoLeft);
            }
            // Draw uses this height to centre the check picture on the answer text.
            answer->TextHeight = drawn;
        }
        // The number is shown only when there are several questions or AlwaysShowNumber is set,
        // right-aligned in the strip left of Region.Left - 4.
        if (Parent.Count() > 1 || Parent.FAlwaysShowNumber) {
            TExerciseModel::DrawText(*canvas, { 0, 0, Region.Left - 4, Parent.FLineHeight },
                QString::number(ItemIndex) + QChar(u'.'), fsBold, ColorToAlphaColor(Parent.FNumberColor),
                TTextAlign::Trailing, false, true);
        }
        const float ly = Region.Height() - 8;
        canvas->Line(2, ly, float(Parent.GetExerciseWidth()) - 2, ly, Parent.FLineColor, 0.5f, 1);
        canvas->EndScene();
    } catch (const std::exception&) {
        ClearCache();
    }
}

void TQAQuestionItem::Draw(TDibCanvas& ACanvas, int32_t AIndent)
{
    const float s = ACanvas.ScaleFactor();
    // The scroll offset turns exercise units into view units.
    const float offset = Parent.FOrigin.Y;
    if (FCacheBm)
        ACanvas.DrawBitmap(FCacheBm.get(), 0, (Region.Top - offset) * s);
    const TDEXImage* check = Parent.FCheckBitmap;
    for (int32_t i = 0; i < AnswerCount(); ++i) {
        TQAAnswerItem& answer = *Answers[size_t(i)];
        // Without a check picture, the whole answer line is the tap area.
        if (!check) {
            answer.CheckRegion = answer.Region;
            continue;
        }
        const float w = float(check->Width());
        const float h = float(check->Height());
        // The check picture sits 8 units left of the answer text: Region.Left 0, indent 50 and a
        // 24-wide picture give x = 18.
        const float x = answer.Region.Left + float(AIndent) - w - 8;
        const float y = answer.Region.Top - offset + (answer.TextHeight - h) / 2;
        // Frame 0 for an answer not picked, 1 for the pick, 2 for a pick that Done marked wrong.
        const int32_t frame = i != CurrentSelect ? 0 : (IsWrong ? 2 : 1);
        TExerciseModel::DrawDexBitmap(ACanvas, x, y, check, frame, 100);
        // Stored in exercise units (the offset added back), since MouseDown receives points
        // already moved by the scroll offset.
        answer.CheckRegion = { x, y + offset, x + w, y + offset + h };
    }
    if (FPic && ACanvas.Canvas()) {
        // Beside the question, in the room its layout kept on the right.
        const float left = Region.Right + 8;
        const float top = Region.Top - offset;
        // Picture pixels are divided by its own scale, then multiplied by the canvas scale.
        const TRectF dst { left * s, top * s, (left + float(FPic->Width()) / FPicScale) * s,
            (top + float(FPic->Height()) / FPicScale) * s };
        ACanvas.Canvas()->DrawBitmap(*FPic, { 0, 0, float(FPic->Width()), float(FPic->Height()) }, dst, 1, false);
    }
}

bool TQAQuestionItem::MouseDown(float x, float y, TRectF& Rt)
{
    // The first answer whose check area holds the point becomes the pick.
    for (int32_t i = 0; i < AnswerCount(); ++i)
        if (Holds(Answers[size_t(i)]->CheckRegion, x, y)) {
            CurrentSelect = i;
            Rt = Answers[size_t(i)]->CheckRegion;
            return true;
        }
    return false;
}

bool TQAQuestionItem::IsCorrect()
{
    // Correct counts from 1 and the pick from 0: Correct 2 matches CurrentSelect 1.
    if (int32_t(Correct) == CurrentSelect + 1) {
        IsWrong = false;
        return true;
    }
    IsWrong = true;
    return false;
}

void TQAQuestionItem::Hint()
{
    // Correct 0 gives -1: no pick.
    CurrentSelect = int32_t(Correct) - 1;
    FHinted = true;
}

// --- TQAExerciseModel ------------------------------------------------------

TQAExerciseModel::TQAExerciseModel(const TRectF& ARegion)
    : TExerciseModel(ARegion)
    , FWaitUpdate(std::make_unique<TTimer>())
{
    FWaitUpdate->SetEnabled(false);
    FWaitUpdate->SetInterval(kLayoutDelay);
    FWaitUpdate->OnTimer = [this](TObject*) {
        // The timer turns itself off first, so each arming gives one layout.
        FWaitUpdate->SetEnabled(false);
        Relayout();
    };
    FLineHeight = FDibCanvas->TextHeight();
}

TQAExerciseModel::~TQAExerciseModel()
{
    // The timer is stopped and its callback cleared, so no layout can run while the model is being
    // torn down.
    FWaitUpdate->SetEnabled(false);
    FWaitUpdate->OnTimer = nullptr;
    // Questions are cleared here, while FCacheBudget (declared after FData, so destroyed before
    // it) still exists for their ClearCache calls.
    FData.clear();
}

TQAQuestionItem* TQAExerciseModel::GetItem(int32_t Index) const
{
    // Out of range gives null.
    return Index >= 0 && Index < Count() ? FData[size_t(Index)].get() : nullptr;
}

void TQAExerciseModel::SetDataText(const QString& AText)
{
    FData.clear();
    try {
        // Each "\" ends a segment and kind cycles 0, 1, 2: "Q\2\a" CR LF "b\" gives question "Q",
        // right answer 2, answers "a" and "b".
        int32_t kind = 0; // 0 question, 1 number, 2 answers
        uint16_t number = 0;
        bool logged = false;
        TQAQuestionItem* last = nullptr;
        qsizetype start = 0;
        for (qsizetype i = 0; i < AText.size(); ++i) {
            if (AText.at(i) != u'\\')
                continue;
            const QString segment = AText.mid(start, i - start);
            start = i + 1;
            if (kind == 0) {
                // Cleared first so the answers of a question refused past the limit are dropped
                // rather than given to the previous question.
                last = nullptr;
                if (Count() < kMaxQuestions) {
                    auto q = std::make_unique<TQAQuestionItem>(*this);
                    q->FHeight = Round(FLineHeight);
                    q->SetQuestion(TrimLineBreaks(segment));
                    last = q.get();
                    FData.push_back(std::move(q));
                } else if (!logged) {
                    logged = true;
                    qCWarning(lcExercise).noquote()
                        << QStringLiteral("refused: multiple-choice questions past the limit of %1").arg(kMaxQuestions);
                }
            } else if (kind == 1) {
                // A segment that is not a number gives 0; the value is clamped into 16 bits.
                number = uint16_t(std::clamp(StrToIntDef(segment, 0), 0, 65535));
            } else if (last) {
                last->SetAnswers(segment, number);
            }
            kind = (kind + 1) % 3;
        }
    } catch (const std::exception& e) {
        qCWarning(lcExercise).noquote()
            << QStringLiteral("multiple-choice text not read: %1").arg(QString::fromUtf8(e.what()));
        // On an exception no partial question list is kept.
        FData.clear();
    }
    UpdateControl();
    FHasChoosen = false;
    FState = TExerciseState::esDoing;
}

TQAQuestionItem* TQAExerciseModel::AddItem(const QString& AQues, const QString& AAns, uint16_t Checked)
{
    if (Count() >= kMaxQuestions)
        return nullptr;
    auto q = std::make_unique<TQAQuestionItem>(*this);
    q->FHeight = Round(FLineHeight);
    q->SetQuestion(AQues);
    if (!AAns.isEmpty())
        q->SetAnswers(AAns, Checked);
    // Correct is set even when AAns is empty and no answers were added.
    q->Correct = Checked;
    TQAQuestionItem* p = q.get();
    FData.push_back(std::move(q));
    // The layout is asked for only while FUpdated is set.
    if (FUpdated)
        UpdateControl();
    return p;
}

// --- layout ----------------------------------------------------------------

void TQAExerciseModel::UpdateControl()
{
    DoStopSwiping();
    // Without a timer the layout runs at once.
    if (!FWaitUpdate) {
        Relayout();
        return;
    }
    DoRefreshEvent();
    // Turning the timer off and on again restarts its interval, which is what delays the layout
    // until 25 ms after the last change.
    FWaitUpdate->SetEnabled(false);
    FWaitUpdate->SetEnabled(true);
}

void TQAExerciseModel::FlushLayout()
{
    // Only a layout still waiting on the timer runs; otherwise nothing happens.
    if (FWaitUpdate && FWaitUpdate->Enabled()) {
        FWaitUpdate->SetEnabled(false);
        Relayout();
    }
}

void TQAExerciseModel::Relayout()
{
    TDibCanvas& canvas = *FDibCanvas;
    canvas.UpdateFont();
    // EndScene is called only when BeginScene succeeded.
    const bool scene = canvas.BeginScene();
    // Questions start below the request area.
    float y = float(RequestHeight());
    const int32_t width = GetExerciseWidth();
    for (size_t i = 0; i < FData.size(); ++i) {
        TQAQuestionItem& q = *FData[i];
        // With start number 1 the third question shows 3.
        q.ItemIndex = int32_t(i) + FStartNumber;
        y += q.CalcRect(canvas, y, FIndent, width);
        // Each question renders with plain style and the exercise text colour, whatever the
        // previous one left on the canvas.
        canvas.Font().SetStyle(0);
        canvas.SetTextColor(FTextColor);
        q.Render(canvas, FIndent);
    }
    if (scene)
        canvas.EndScene();
    DoRefreshEvent();
    // The scroll range is updated after the layout, because GetExerciseHeight sums the new
    // regions.
    UpdateScrollbar();
}

bool TQAExerciseModel::InView(const TQAQuestionItem& q) const
{
    // The view band in exercise units: from the scroll offset down one view height, over the full
    // width.
    return Meets(q.Region, { 0, FOrigin.Y, FRegion.Width(), FOrigin.Y + FRegion.Height() });
}

bool TQAExerciseModel::ReserveCache(int32_t w, int32_t h, const TQAQuestionItem* keep)
{
    // Tries the budget first; only when it is full are the other questions out of view made to
    // give up their pictures, then it tries once more.
    if (FCacheBudget.Take(w, h))
        return true;
    for (auto& q : FData)
        if (q.get() != keep && !InView(*q))
            q->ClearCache();
    return FCacheBudget.Take(w, h);
}

void TQAExerciseModel::FontChanged()
{
    TExerciseModel::FontChanged();
    FLineHeight = FDibCanvas->TextHeight();
    UpdateControl();
    DoRefreshEvent();
}

void TQAExerciseModel::RequestChanged()
{
    TExerciseModel::RequestChanged();
    UpdateControl();
}

int32_t TQAExerciseModel::GetExerciseHeight() const
{
    int32_t h = 0;
    for (const auto& q : FData)
        h += Round(q->Region.Height());
    // The sum of the rounded block heights, plus the request area and a 64-unit bottom margin.
    return h + RequestHeight() + 64;
}

int32_t TQAExerciseModel::GetExerciseWidth() const { return Round(FRegion.Width()); }

// --- scrolling -------------------------------------------------------------

void TQAExerciseModel::SetOrigin(TPointF Value)
{
    // Content 1000 high in a 400-high view allows offsets 0..600; when the content fits, the
    // origin goes back to the top.
    const float maximum = float(FMaxHeight - Round(FRegion.Height()));
    if (maximum < 0) {
        FOrigin = {};
        return;
    }
    // A value that is not finite is read as 0 before clamping.
    const float y = std::clamp(std::isfinite(Value.Y) ? Value.Y : 0.0f, 0.0f, maximum);
    // An unchanged offset only stops swiping; no events fire.
    if (y == FOrigin.Y) {
        DoStopSwiping();
        return;
    }
    FOrigin = { 0, y };
    DoRefreshEvent();
    DoOriginChanged();
    if (OnTopChange)
        OnTopChange(this);
}

void TQAExerciseModel::ChangeOrigin(int32_t Delta) { SetOrigin({ 0, FOrigin.Y + float(Delta) }); }

void TQAExerciseModel::UpdateScrollbar()
{
    FMaxHeight = GetExerciseHeight();
    if (!OnScrollbarUpdate)
        return;
    // A scrollbar update sends the view back to the top; the bar shows only when the content is
    // taller than the view.
    FOrigin = {};
    OnScrollbarUpdate(this, FMaxHeight - Round(FRegion.Height()), 0, float(FMaxHeight) > FRegion.Height());
}

void TQAExerciseModel::GetItemsInView(int32_t& idxTop, int32_t& idxBottom) const
{
    idxTop = -1;
    idxBottom = -1;
    // Probes at the middle of the width, 16 units inside the top and bottom edges of the view.
    const float x = FRegion.Width() / 2;
    for (int32_t i = 0; i < Count(); ++i) {
        const TRectF& r = FData[size_t(i)]->Region;
        if (Holds(r, x, FOrigin.Y + 16))
            idxTop = i;
        if (Holds(r, x, FRegion.Height() - 16 + FOrigin.Y))
            idxBottom = i;
    }
}

// --- drawing and picking ---------------------------------------------------

void TQAExerciseModel::DrawControl(TDibCanvas& ACanvas)
{
    DrawRequest(ACanvas);
    for (auto& q : FData) {
        if (!InView(*q))
            continue;
        // A picture given up to the budget is rendered again, with the model's own canvas, once
        // the question is in view.
        if (!q->FCacheBm)
            q->Render(*FDibCanvas, FIndent);
        q->Draw(ACanvas, FIndent);
    }
}

bool TQAExerciseModel::MouseDown(float X, float Y, TShiftState Shift)
{
    // Picks are refused after Answer or Done.
    if (FState == TExerciseState::esAnswered || FState == TExerciseState::esDone)
        return false;
    TRectF r;
    for (int32_t i = 0; i < Count(); ++i)
        if (FData[size_t(i)]->MouseDown(X, Y + FOrigin.Y, r)) {
            FCurrentItem = i;
            FHasChoosen = true;
            DoRefreshEvent();
            Changed();
            return true;
        }
    return false;
}

// --- scoring ---------------------------------------------------------------

float TQAExerciseModel::Done()
{
    // With no questions the score is 0 and the state is left as it was.
    if (FData.empty())
        return 0;
    int32_t right = 0;
    for (auto& q : FData)
        if (q->IsCorrect())
            ++right;
    DoRefreshEvent();
    FState = TExerciseState::esDone;
    // Each hint costs one right answer: 8 right with 1 hint out of 10 scores 0.7.
    return float(right - FHintCount) / float(Count());
}

void TQAExerciseModel::Answer()
{
    for (auto& q : FData) {
        q->CurrentSelect = int32_t(q->Correct) - 1;
        q->IsWrong = false;
    }
    FState = TExerciseState::esAnswered;
    DoRefreshEvent();
}

void TQAExerciseModel::ReDo()
{
    for (auto& q : FData) {
        q->CurrentSelect = -1;
        q->IsWrong = false;
    }
    FState = TExerciseState::esDoing;
    DoRefreshEvent();
}

void TQAExerciseModel::Hint()
{
    // A hint needs hints left under FMaxHint and a question in which an answer was picked.
    if (FHintCount >= FMaxHint || FCurrentItem < 0 || FCurrentItem >= Count())
        return;
    FData[size_t(FCurrentItem)]->Hint();
    ++FHintCount;
    DoRefreshEvent();
}

bool TQAExerciseModel::CanDone() const
{
    if (FState != TExerciseState::esDoing)
        return false;
    // Done is allowed once any question has a pick.
    return std::any_of(FData.begin(), FData.end(), [](const auto& q) { return q->CurrentSelect >= 0; });
}

// --- settings --------------------------------------------------------------

void TQAExerciseModel::SetCheckBitmap(TDEXImage* Value)
{
    if (Value == FCheckBitmap)
        return;
    FCheckBitmap = Value;
    if (Value) {
        // The line height and indent grow to fit the check picture and never shrink here: a
        // 30-high picture gives line height 32.
        if (float(Value->Height()) > FLineHeight - 2)
            FLineHeight = float(Value->Height()) + 2;
        if (FIndent < Value->Width() + 16)
            FIndent = Value->Width() + 16;
    }
    UpdateControl();
    DoRefreshEvent();
}

void TQAExerciseModel::SetNumberWidth(int32_t Value)
{
    if (Value == FNumWidth)
        return;
    FNumWidth = Value;
    // When the indent falls below the number width it becomes that width plus 25: width 60 gives
    // indent 85.
    if (FIndent < Value)
        FIndent = Value + 25;
    UpdateControl();
    DoRefreshEvent();
}

void TQAExerciseModel::SetIndent(int32_t Value)
{
    if (Value == FIndent)
        return;
    FIndent = Value;
    UpdateControl();
    DoRefreshEvent();
}

void TQAExerciseModel::SetNumberColor(TColor Value)
{
    if (Value == FNumberColor)
        return;
    FNumberColor = Value;
    DoRefreshEvent();
}

void TQAExerciseModel::SetLineColor(TColor Value)
{
    if (Value == FLineColor)
        return;
    FLineColor = Value;
    DoRefreshEvent();
}

void TQAExerciseModel::SetStartNumber(int32_t Value)
{
    if (Value == FStartNumber)
        return;
    // Only a repaint is asked; the numbers themselves are assigned in Relayout.
    FStartNumber = Value;
    DoRefreshEvent();
}

void TQAExerciseModel::SetAlwaysShowNumber(bool Value)
{
    if (Value == FAlwaysShowNumber)
        return;
    FAlwaysShowNumber = Value;
    DoRefreshEvent();
}

void TQAExerciseModel::SetUseFormatText(bool Value)
{
    if (Value == FUseFormatText)
        return;
    FUseFormatText = Value;
    DoRefreshEvent();
}

} // namespace mirelo
