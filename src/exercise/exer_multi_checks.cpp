/*
 * Runs the multi-check exercise: each row is a sentence followed by a row of boxes, one per header
 * column, which the learner ticks or, in option style, picks one of. SetDataText reads a header
 * line and then one row per line, handing each line to TExerMultiCheckItem::SetContent, which
 * keeps the expected cell states and resets the learner's. UpdateControl lays out the header,
 * renders it into a bitmap and stacks the row regions below it in content units. DrawControl and
 * MouseDown both shift by the vertical origin to meet those regions. Done scores passing rows less
 * used hints, while Hint, Answer and ReDo write or clear the learner's states.
 */
#include "exercise/exer_multi_checks.h"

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

// Half-open test: a point on the right or bottom edge falls outside, so two rows sharing an edge
// never both take a press.
bool Holds(const TRectF& r, float x, float y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

} // namespace

// --- rows --------------------------------------------------------------------------

TExerMultiCheckItem::TExerMultiCheckItem(TExerciseMultiCheckStyle AStyle)
    : Style(AStyle)
{
}

// Reads "cells\sentence". Each character before the first backslash is one cell: '0' expects state
// 2 and anything else state 1, the state a chosen box takes. "10\Is it?" gives two cells expecting
// 1 then 2. A line with no backslash, or one at index 0, leaves no cells and an empty sentence.
// Returns false only when cells past kMaxCells were dropped.
bool TExerMultiCheckItem::SetContent(const QString& st)
{
    bool complete = true;
    const qsizetype slash = st.indexOf(u'\\');
    FMaxAnswer = 0;
    Sentence.clear();
    Answer.fill(0);
    if (slash > 0) {
        const QString cells = st.left(slash);
        complete = cells.size() <= kMaxCells;
        FMaxAnswer = int32_t(std::min<qsizetype>(cells.size(), kMaxCells));
        for (int32_t i = 0; i < FMaxAnswer; ++i)
            Answer[size_t(i)] = cells.at(i) == u'0' ? 2 : 1;
        Sentence = st.mid(slash + 1);
    }
    // The learner's states go back to 0, which matches no expected value, so a row with cells
    // fails Check until each of its cells is set.
    Reset();
    return complete;
}

void TExerMultiCheckItem::Hint()
{
    for (int32_t i = 0; i < FMaxAnswer; ++i)
        Status[size_t(i)] = Answer[size_t(i)];
}

// Only the first FMaxAnswer cells count, so a row with no cells always passes.
bool TExerMultiCheckItem::Check() const
{
    for (int32_t i = 0; i < FMaxAnswer; ++i)
        if (Status[size_t(i)] != Answer[size_t(i)])
            return false;
    return true;
}

void TExerMultiCheckItem::CheckItem(int32_t i)
{
    if (FMaxAnswer <= 0 || i < 0 || i >= FMaxAnswer)
        return;
    // Option style: the chosen cell becomes 1 and every other cell 2, so one pick settles the
    // whole row. Check style flips the one cell between 1 and 2, and an unset cell (0) becomes 1.
    if (Style == TExerciseMultiCheckStyle::mcOptions) {
        for (int32_t k = 0; k < FMaxAnswer; ++k)
            Status[size_t(k)] = k == i ? 1 : 2;
    } else {
        Status[size_t(i)] = Status[size_t(i)] == 1 ? 2 : 1;
    }
}

void TExerMultiCheckItem::Reset() { Status.fill(0); }

// --- the model ------------------------------------------------------------------------

TExerMultiCheckModel::TExerMultiCheckModel(const TRectF& ARegion)
    : TExerciseModel(ARegion)
{
    FHeaderFont.SetFamily(QStringLiteral("Arial"));
    FHeaderFont.SetSize(12);
    FHeaderFont.SetStyle(fsBold);
    // Header font changes go through FontChanged, which redoes the layout. The destructor clears
    // this callback so a later change does not call into this model.
    FHeaderFont.OnChanged = [this] { FontChanged(); };
}

TExerMultiCheckModel::~TExerMultiCheckModel() { FHeaderFont.OnChanged = nullptr; }

TExerMultiCheckItem* TExerMultiCheckModel::GetItem(int32_t Index) const
{
    return Index >= 0 && Index < Count() ? FData[size_t(Index)].get() : nullptr;
}

void TExerMultiCheckModel::SetDataText(const QString& AText)
{
    FHeader.clear();
    FData.clear();
    FCurItem = -1;
    // The first line holds the titles, split at tabs: the first title heads the sentence column
    // and each further title heads one box column.
    const QStringList lines = TextLines(AText);
    if (!lines.isEmpty() && !lines.first().isEmpty()) {
        QString header = lines.first();
        header.replace(u'\t', u'\n');
        FHeader = TextLines(header);
    }
    // Only the first row with too many cells is logged. The row is still kept, with its cells cut
    // to kMaxCells.
    bool logged = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (Count() >= kMaxRows) {
            qCWarning(lcExercise).noquote()
                << QStringLiteral("refused: multi-check rows past the limit of %1").arg(kMaxRows);
            break;
        }
        auto row = std::make_unique<TExerMultiCheckItem>(FStyle);
        if (!row->SetContent(lines[i]) && !logged) {
            qCWarning(lcExercise).noquote()
                << QStringLiteral("multi-check row %1: cells past %2 are left out").arg(i).arg(TExerMultiCheckItem::kMaxCells);
            logged = true;
        }
        FData.push_back(std::move(row));
    }
    UpdateControl();
    FState = TExerciseState::esDoing;
}

// --- settings ----------------------------------------------------------------------------

void TExerMultiCheckModel::SetHeaderTextColor(TColor Value)
{
    if (Value == FHeaderTextColor)
        return;
    FHeaderTextColor = Value;
    // Colours are baked into the header bitmap, so it is rendered again before the repaint.
    RenderHeader();
    DoRefreshEvent();
}

void TExerMultiCheckModel::SetHeaderColor(TColor Value)
{
    if (Value == FHeaderColor)
        return;
    FHeaderColor = Value;
    RenderHeader();
    DoRefreshEvent();
}

void TExerMultiCheckModel::SetItemDistance(int32_t Value)
{
    if (Value == FItemDis)
        return;
    FItemDis = Value;
    UpdateControl();
}

void TExerMultiCheckModel::SetBitmapCheck(TDEXImage* Value)
{
    if (Value == FCheckBitmap)
        return;
    FCheckBitmap = Value;
    // Each style draws only its own picture, so a change to the other picture needs no new layout.
    if (FStyle == TExerciseMultiCheckStyle::mcChecks)
        UpdateControl();
}

void TExerMultiCheckModel::SetBitmapQA(TDEXImage* Value)
{
    if (Value == FQABitmap)
        return;
    FQABitmap = Value;
    if (FStyle == TExerciseMultiCheckStyle::mcOptions)
        UpdateControl();
}

void TExerMultiCheckModel::SetNumberColor(TColor Value)
{
    if (Value == FNumColor)
        return;
    FNumColor = Value;
    DoRefreshEvent();
}

void TExerMultiCheckModel::SetDisplayLine(bool Value)
{
    if (Value == FDisplayLine)
        return;
    FDisplayLine = Value;
    DoRefreshEvent();
}

void TExerMultiCheckModel::SetLineColor(TColor Value)
{
    if (Value == FLineColor)
        return;
    FLineColor = Value;
    DoRefreshEvent();
}

void TExerMultiCheckModel::FontChanged()
{
    TExerciseModel::FontChanged();
    // Leaves room for row numbers up to three digits and a dot, then 8 units of gap. DrawControl
    // right-aligns each number against this indent less 8.
    FIndent = Round(FDibCanvas->TextWidth(QStringLiteral("999."))) + 8;
    UpdateControl();
}

// --- layout ---------------------------------------------------------------------------------

TDEXImage* TExerMultiCheckModel::BoxPicture() const
{
    TDEXImage* picture = FStyle == TExerciseMultiCheckStyle::mcOptions ? FQABitmap : FCheckBitmap;
    // An empty picture counts as none: no boxes are drawn, though BoxSize still reserves 16 by 16.
    return picture && !picture->IsEmpty() ? picture : nullptr;
}

TSizeF TExerMultiCheckModel::BoxSize() const
{
    const TDEXImage* picture = BoxPicture();
    return picture ? TSizeF { float(picture->Width()), float(picture->Height()) } : TSizeF { 16, 16 };
}

void TExerMultiCheckModel::LayoutHeader()
{
    if (FHeader.isEmpty())
        return;
    TDibCanvas& canvas = *FDibCanvas;
    canvas.SetFont(FHeaderFont);
    float widest = 0;
    for (const QString& title : FHeader) {
        if (title.isEmpty())
            continue;
        QString words = title;
        words.replace(u' ', u'\n');
        for (const QString& word : TextLines(words))
            widest = std::max(widest, canvas.TextWidth(word));
    }
    // Columns are as wide as the widest single word of any title (spaces become breaks, so titles
    // wrap between words) or the box, whichever is wider, plus 8. The sentence column takes what
    // is left. For a region 400 wide with three columns, widest word 50 and box 16: v = 58,
    // sentence width 400 - 174 = 226.
    const int32_t w = Round(widest);
    const int32_t c = int32_t(FHeader.size()) - 1;
    const float v = std::max(float(w), BoxSize().Width) + 8;
    FSentenceWidth = FRegion.Width() - v * float(c);
    FColumnWidth = Round(v);
    float height = MeasureText(canvas, { 0, 0, FSentenceWidth, 1 }, FHeader.first(), FHeaderFont.Style(), true);
    for (qsizetype k = 1; k < FHeader.size(); ++k)
        height = std::max(height,
            MeasureText(canvas, { 1, 0, float(FColumnWidth) - 1, 1 }, FHeader[k], FHeaderFont.Style(), true));
    FHeaderHeight = height + 8;
    // Puts the body font back on the shared canvas.
    canvas.SetFont(FFont);
}

void TExerMultiCheckModel::RenderHeader()
{
    FHeaderBitmap.reset();
    if (FHeader.isEmpty())
        return;
    // At the model's scale: the header is copied pixel for pixel onto its canvas.
    TDibCanvas canvas(TCanvasQuality::HighQuality);
    canvas.SetScaleFactor(FDibCanvas->ScaleFactor());
    canvas.SetUseDibFont(FUseDibFont);
    canvas.SetFont(FHeaderFont);
    const float s = canvas.ScaleFactor();
    canvas.SetCanvasSize(Round(double(FRegion.Width()) * s), Round(double(FHeaderHeight) * s));
    // If the scene cannot start, FHeaderBitmap stays empty and DrawControl draws no header.
    if (!canvas.BeginScene())
        return;
    canvas.Clear();
    const float width = FRegion.Width();
    canvas.FillRect({ 0, 0, width, FHeaderHeight }, FHeaderColor, 0.8f);
    const TAlphaColor text = ColorToAlphaColor(FHeaderTextColor);
    // Centres a title vertically: its top moves down by half the height its wrapped text leaves
    // free.
    const auto titleTop = [&](const QString& title, const TRectF& r) {
        return (FHeaderHeight - MeasureText(canvas, r, title, FHeaderFont.Style(), true)) / 2;
    };
    TRectF first { 8, 0, width, FHeaderHeight };
    first.Top += titleTop(FHeader.first(), first);
    DrawText(canvas, first, FHeader.first(), FHeaderFont.Style(), text, TTextAlign::Leading, false, true);
    for (qsizetype k = 1; k < FHeader.size(); ++k) {
        // Column k starts after the sentence width and k - 1 columns, 1 unit in. A thin line in
        // the text colour marks its left edge below the title.
        const float left = FSentenceWidth + float(FColumnWidth) * float(k - 1) + 1;
        TRectF r { left, 0, left + float(FColumnWidth), FHeaderHeight };
        r.Top += titleTop(FHeader[k], r);
        DrawText(canvas, r, FHeader[k], FHeaderFont.Style(), text, TTextAlign::Center, false, true);
        canvas.Line(left, r.Top, left, FHeaderHeight, FHeaderTextColor, 0.5f, 1);
    }
    canvas.EndScene();
    if (canvas.Bitmap())
        FHeaderBitmap = std::make_unique<TBitmap>(*canvas.Bitmap());
}

void TExerMultiCheckModel::UpdateControl()
{
    // Any swipe in progress stops before the regions move under it.
    DoStopSwiping();
    LayoutHeader();
    RenderHeader();
    const TSizeF box = BoxSize();
    TDibCanvas& canvas = *FDibCanvas;
    canvas.SetFont(FFont);
    // Rows start 2 units below the header and below the height RequestHeight reserves. With a
    // header 30 high and no request, the first row starts at 32; text 20 high, box 16 and distance
    // 4 end it at 56, where the next row starts.
    float top = FHeaderHeight + 2 + float(RequestHeight());
    for (const auto& p : FData) {
        const TRectF r { float(FIndent), top, FSentenceWidth, top };
        float h = 0;
        // A measure handler, when set, replaces the built-in measure. Either way the result is the
        // text height that drawing centres on.
        if (OnMeasureItem)
            OnMeasureItem(this, r, p->Sentence, h);
        else
            h = MeasureText(canvas, r, p->Sentence, FFont.Style(), true);
        p->TextHeight = h;
        h = std::max(h, box.Height);
        p->Region = { r.Left, top, r.Right, top + h + float(FItemDis) };
        top = p->Region.Bottom;
    }
    DoRefreshEvent();
    UpdateScrollbar();
}

int32_t TExerMultiCheckModel::GetExerciseHeight() const
{
    // Rows are stacked, so the last row's bottom is the content height.
    return FData.empty() ? 0 : Round(FData.back()->Region.Bottom);
}

int32_t TExerMultiCheckModel::GetExerciseWidth() const { return Round(FRegion.Width()); }

void TExerMultiCheckModel::SetOrigin(TPointF Value) { SetVerticalOrigin(Value.Y); }

void TExerMultiCheckModel::ChangeOrigin(int32_t Delta) { SetOrigin({ 0, FOrigin.Y + float(Delta) }); }

void TExerMultiCheckModel::UpdateScrollbar() { ReportVerticalRange(); }

// --- drawing -----------------------------------------------------------------------------------

void TExerMultiCheckModel::DrawControl(TDibCanvas& ACanvas)
{
    DrawRequest(ACanvas);
    ACanvas.SetFont(FFont);
    const float oy = FOrigin.Y;
    const bool options = FStyle == TExerciseMultiCheckStyle::mcOptions;
    TDEXImage* box = BoxPicture();
    const TSizeF size = BoxSize();
    const int32_t columns = std::max<int32_t>(int32_t(FHeader.size()) - 1, 0);
    for (size_t i = 0; i < FData.size(); ++i) {
        const TExerMultiCheckItem& p = *FData[i];
        TRectF r = p.Region;
        r.Offset(0, -oy);
        // The current row is shaded only while the exercise is being done.
        if (int32_t(i) == FCurItem && FState == TExerciseState::esDoing)
            ACanvas.FillRect({ 0, r.Top, FRegion.Width(), r.Bottom }, FHighlightColor, 1);
        TRectF t = r;
        t.Top += (r.Height() - p.TextHeight) / 2;
        if (OnDrawItem) {
            float h = p.TextHeight;
            // The draw handler gets the whole row, not the centred text rectangle.
            OnDrawItem(this, ACanvas, r, p.Sentence, h);
        } else {
            DrawText(ACanvas, t, p.Sentence, FFont.Style(), ColorToAlphaColor(FTextColor), TTextAlign::Leading, true,
                true);
        }
        // Box columns follow the header titles, not each row's cells. A column past a row's cells
        // keeps state 0.
        if (box)
            for (int32_t c = 0; c < columns && c < TExerMultiCheckItem::kMaxCells; ++c) {
                const uint8_t status = p.Status[size_t(c)];
                // Option style shows frame 1 for the picked cell and frame 0 otherwise. Check
                // style uses the state itself as the frame, so 0, 1 and 2 each have their own
                // frame.
                const int32_t frame = options ? (status == 1 ? 1 : 0) : status;
                DrawDexBitmap(ACanvas, FSentenceWidth + float(c * FColumnWidth) + (float(FColumnWidth) - size.Width) / 2,
                    r.Top + (r.Height() - size.Height) / 2, box, frame, 100);
            }
        if (FDisplayLine)
            ACanvas.Line(1, r.Bottom - 0.5f, FRegion.Width(), r.Bottom - 0.5f, FLineColor, 1, 1);
    }
    // Numbers and wrong-row marks come in a second pass, left of the indent.
    for (size_t i = 0; i < FData.size(); ++i) {
        const TExerMultiCheckItem& p = *FData[i];
        TRectF r { 0, p.Region.Top - oy, p.Region.Left - 8, p.Region.Bottom - oy };
        const float height = r.Height();
        r.Top += (height - p.TextHeight) / 2;
        DrawText(ACanvas, r, QString::number(i + 1) + u'.', fsBold, ColorToAlphaColor(FNumColor),
            TTextAlign::Trailing, false, false);
        // After Done, a row failing Check gets a mark at the left edge: frame 2 of the option
        // picture or frame 3 of the check picture.
        if (FState == TExerciseState::esDone && box && !p.Check())
            DrawDexBitmap(ACanvas, 0, p.Region.Top - oy + (height - size.Height) / 2, box, options ? 2 : 3, 100);
    }
    // The header is drawn last at the top, so it stays in place and covers rows scrolled beneath
    // it.
    if (FHeaderBitmap)
        ACanvas.DrawBitmap(FHeaderBitmap.get(), 0, 0);
}

// --- input and scores ------------------------------------------------------------------------

void TExerMultiCheckModel::SetCurrent(int32_t Index)
{
    if (Index == FCurItem)
        return;
    FCurItem = Index;
    DoRefreshEvent();
}

void TExerMultiCheckModel::MouseDown(TShiftState Shift, float x, float y)
{
    if (FState != TExerciseState::esDoing)
        return;
    // The view y is turned into content units to meet the stored row regions.
    const float cy = y + FOrigin.Y;
    for (size_t i = 0; i < FData.size(); ++i) {
        TExerMultiCheckItem& p = *FData[i];
        // The box area spans the full row height right of the sentence column. The cell is a
        // column index: with sentence width 226 and column width 58, x = 300 gives 74 / 58 = 1,
        // the second column. CheckItem ignores a column past the row's cells.
        if (Holds({ FSentenceWidth + 1, p.Region.Top, FRegion.Width(), p.Region.Bottom }, x, cy)) {
            if (FColumnWidth > 0)
                p.CheckItem(Round(x - FSentenceWidth) / FColumnWidth);
            DoRefreshEvent();
            Changed();
            return;
        }
        // A press on the sentence only selects the row. A press on a box leaves the selection
        // where it is.
        if (Holds(p.Region, x, cy)) {
            SetCurrent(int32_t(i));
            return;
        }
    }
}

float TExerMultiCheckModel::Done()
{
    if (FData.empty())
        return 0;
    int32_t right = 0;
    for (const auto& p : FData)
        if (p->Check())
            ++right;
    FState = TExerciseState::esDone;
    DoRefreshEvent();
    // Each hint takes one passing row off the score: five rows, four passing and one hint give (4
    // - 1) / 5 = 0.6.
    return float(right - FHintCount) / float(FData.size());
}

void TExerMultiCheckModel::Hint()
{
    TExerMultiCheckItem* p = GetItem(FCurItem);
    // A hint needs a selected row and a hint count still under FMaxHint. It fills that row with
    // its expected states.
    if (FHintCount >= FMaxHint || !p)
        return;
    p->Hint();
    ++FHintCount;
    DoRefreshEvent();
}

void TExerMultiCheckModel::Answer()
{
    for (const auto& p : FData)
        p->Hint();
    // Shows every expected state without scoring; the state becomes answered, not done.
    FState = TExerciseState::esAnswered;
    DoRefreshEvent();
}

void TExerMultiCheckModel::ReDo()
{
    // Only the learner's states go back to unset; the header and layout stay as they are.
    for (const auto& p : FData)
        p->Reset();
    FState = TExerciseState::esDoing;
    DoRefreshEvent();
}

} // namespace mirelo
