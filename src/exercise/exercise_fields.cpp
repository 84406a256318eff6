/*
 * Implements the answer fields (one-line gap, multi-line gap, tick box, choice list) and the list
 * that owns them. A field keeps the learner's text, the answer and a status, and draws itself on
 * the exercise canvas only while no input control covers it. The list offers presses to its fields
 * in order and makes the released field current, asking its owner through OnCreateControl and
 * OnDeleteControl to place or remove a control. Because those handlers may clear the list, the
 * list checks membership again with Contains after each one. An option click clears the other
 * boxes of its group through ItemClicked.
 */
#include "exercise/exercise_fields.h"

#include "base/general_types.h"
#include "exercise/answer_normalizer.h"
#include "exercise/exercise_text.h"
#include "exercise/general_resources.h"
#include "exercise/wrapped_text.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "platform/arith.h"
#include "platform/canvas.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace mirelo {

namespace {

// Multiplies every edge by the scale factor, for the calls here that take scaled coordinates: clip
// rectangles and bitmap boxes.
TRectF Scaled(const TRectF& r, float s) { return { r.Left * s, r.Top * s, r.Right * s, r.Bottom * s }; }

// Left and top edges inside, right and bottom outside.
bool Holds(const TRectF& r, float X, float Y) { return X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom; }

// The first character as a reader sees it: a letter with its combining marks.
QString FirstGrapheme(const QString& text)
{
    // toNextBoundary from the start gives the end of the first grapheme cluster. For example, "e"
    // followed by a combining accent gives 2, so both code units are kept. On empty text it finds
    // no boundary, and left(1) then yields an empty string.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : 1);
}

} // namespace

// --- TExerciseCommonEdit ---------------------------------------------------

TExerciseCommonEdit::TExerciseCommonEdit(const TRectF& ARegion)
    : FRegion(ARegion)
{
}

// The control is not owned, so it is only forgotten here and never freed.
TExerciseCommonEdit::~TExerciseCommonEdit() { FControl = nullptr; }

void TExerciseCommonEdit::SetStatus(TExerciseStatus Value)
{
    FStatus = Value;
    // exWrong changes only the colour. Check sets read-only itself right after this call.
    switch (Value) {
    case TExerciseStatus::exNormal:
        SetColor(FNormalColor);
        SetReadOnly(false);
        break;
    case TExerciseStatus::exAnswered:
        SetColor(FAnswerColor);
        SetReadOnly(true);
        break;
    case TExerciseStatus::exWrong:
        SetColor(FWrongColor);
        break;
    }
}

void TExerciseCommonEdit::SetText(const QString& Value)
{
    // Returning early on equal text avoids a redundant DoChange. It also avoids writing back into
    // an editor the text that editor has just handed over in DestroyControl.
    if (Value == FCurrentText)
        return;
    FCurrentText = Value;
    // Only a one-line editor follows the field. A memo keeps its own text while it is open.
    if (auto* editor = dynamic_cast<IExerciseTextEditor*>(FControl); editor && !editor->MultiLine())
        editor->SetEditorText(Value);
    DoChange();
}

void TExerciseCommonEdit::SetColor(TColor Value)
{
    if (Value == FCurrentColor)
        return;
    FCurrentColor = Value;
    DoChange();
}

// For example, "cat\kitten" gives "cat", "\cat\dog" gives "cat" through the split, and "\" alone
// gives an empty string.
QString TExerciseCommonEdit::FirstAlternative() const
{
    const qsizetype p = FAnswer.indexOf(QChar(u'\\'));
    if (p < 0)
        return FAnswer;
    if (p > 0)
        return FAnswer.left(p);
    // An answer that begins with "\" shows its first real alternative, not its
    // separators.
    const QStringList parts = FAnswer.split(QChar(u'\\'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.first();
}

void TExerciseCommonEdit::DoAnswer()
{
    // With no answer to reveal, the text, Mark and status all stay as they are.
    if (FAnswer.isEmpty())
        return;
    SetText(FirstAlternative());
    FMark = 0;
    SetStatus(TExerciseStatus::exAnswered);
}

bool TExerciseCommonEdit::Check()
{
    bool result = false;
    // Empty text against a non-empty answer is wrong without any comparison. Empty against empty
    // counts as right.
    if (!FAnswer.isEmpty() && FCurrentText.isEmpty()) {
        result = false;
    } else if (FAnswer.isEmpty() && FCurrentText.isEmpty()) {
        result = true;
    } else {
        QString lines = FAnswer;
        // Each "\" becomes a line break so that TextLines yields one alternative per line. For
        // example, "colour\color" becomes two alternatives, and the first one SameAnswer accepts
        // decides the result.
        lines.replace(QChar(u'\\'), QChar(u'\n'));
        for (const QString& alternative : TextLines(lines))
            if (SameAnswer(alternative, FCurrentText)) {
                result = true;
                break;
            }
    }
    // SetStatus(exNormal) clears read-only, so SetReadOnly(true) must come after it. Swapped, a
    // right field would stay editable.
    SetStatus(result ? TExerciseStatus::exNormal : TExerciseStatus::exWrong);
    SetReadOnly(true);
    return result;
}

void TExerciseCommonEdit::Reset()
{
    // SetStatus makes the field editable with the normal colour. The empty SetText also clears an
    // open one-line editor.
    SetStatus(TExerciseStatus::exNormal);
    SetText(QString());
    FMark = 1;
}

TRectF TExerciseCommonEdit::ShiftedRegion(TPointF AOrigin) const
{
    TRectF r = FRegion;
    r.Offset(-AOrigin.X, -AOrigin.Y);
    return r;
}

bool TExerciseCommonEdit::RegionShows(TDibCanvas& Canvas, TPointF AOrigin) const
{
    const TRectF r = ShiftedRegion(AOrigin);
    // The comparisons are strict, so a region that only touches a canvas edge counts as not shown.
    return r.Left < Canvas.Width() && r.Right > 0 && r.Top < Canvas.Height() && r.Bottom > 0;
}

void TExerciseCommonEdit::DrawFieldText(TDibCanvas& Canvas, TPointF AOrigin)
{
    // A field under a control draws nothing, since the control shows the text.
    if (FControl || FCurrentText.isEmpty() || !RegionShows(Canvas, AOrigin))
        return;
    TCanvas* canvas = Canvas.Canvas();
    if (!canvas)
        return;
    const float s = Canvas.ScaleFactor();
    const TRectF r = ShiftedRegion(AOrigin);
    Canvas.SetTextColor(FCurrentColor);
    canvas->SaveState();
    if (FUseFormatText) {
        // Markup text is inset 4 units left and right and 1 unit top and bottom. The recorded
        // width is this inset width, not the measured text; a 100-unit region records 92.
        const TRectF t { r.Left + 4, r.Top + 1, r.Right - 4, r.Bottom - 1 };
        canvas->IntersectClipRect(Scaled(t, s));
        TRectF rt = t;
        Canvas.DrawFormatText(rt, FCurrentText, dtoLeft);
        FTextWidth = t.Width();
    } else {
        float x = r.Left;
        if (FAlign != TTextAlign::Leading) {
            const float w = Canvas.TextWidth(FCurrentText);
            // Center example: region 10..110 with text 40 wide gives x = 10 + (100 − 40) / 2 = 40.
            // Trailing gives 110 − 40 = 70. Text wider than the region starts left of it and is
            // cut by the clip.
            x = FAlign == TTextAlign::Center ? r.Left + (r.Width() - w) / 2 : r.Right - w;
        }
        canvas->IntersectClipRect(Scaled(r, s));
        // TextOut's returned width is kept for NeedScrolling.
        FTextWidth = Canvas.TextOut(x, r.Top + 1, FCurrentText);
    }
    canvas->RestoreState();
}

void TExerciseCommonEdit::DrawContent(TDibCanvas& Canvas, TPointF AOrigin) { DrawFieldText(Canvas, AOrigin); }

bool TExerciseCommonEdit::MouseDown(TShiftState Shift, float X, float Y)
{
    // A read-only field still takes presses when it needs scrolling, so that the list can give it
    // a control. X and Y are content coordinates compared with the unshifted region.
    if (FReadOnly && !NeedScrolling())
        return false;
    return Holds(FRegion, X, Y);
}

bool TExerciseCommonEdit::MouseMove(TShiftState Shift, float X, float Y) { return false; }

bool TExerciseCommonEdit::MouseUp(TShiftState Shift, float X, float Y)
{
    if (FReadOnly && !NeedScrolling())
        return false;
    return Holds(FRegion, X, Y);
}

void TExerciseCommonEdit::ControlDestroying(IDibCanvasControl* AControl)
{
    // A null control is ignored and the text is kept.
    if (AControl)
        SetText(AControl->GetText());
}

void TExerciseCommonEdit::DestroyControl()
{
    // Only plain editors hand their text back here. Control is left set for the owner to clear in
    // OnDeleteControl.
    if (auto* editor = dynamic_cast<IExerciseTextEditor*>(FControl))
        SetText(editor->EditorText());
}

void TExerciseCommonEdit::CopyTextToControl()
{
    if (auto* editor = dynamic_cast<IExerciseTextEditor*>(FControl))
        editor->SetEditorText(FCurrentText);
}

void TExerciseCommonEdit::Repaint()
{
    if (OnRepaint)
        OnRepaint(this);
}

// --- TExerciseEdit ---------------------------------------------------------

TExerciseEdit::TExerciseEdit(const TRectF& ARegion)
    : TExerciseCommonEdit(ARegion)
{
    FStyle = kFieldStyleEdit;
}

// FTextWidth comes from the last draw: it is 0 before any draw and stays 0 for one-character gaps,
// which therefore never need scrolling.
bool TExerciseEdit::NeedScrolling() const { return FTextWidth > FRegion.Width(); }

void TExerciseEdit::DrawContent(TDibCanvas& Canvas, TPointF AOrigin)
{
    if (!FVisible)
        return;
    const float s = Canvas.ScaleFactor();
    if (FDrawDots) {
        if (TCanvas* canvas = Canvas.Canvas()) {
            canvas->SaveState();
            TStrokeBrush& stroke = canvas->Stroke();
            stroke.Kind = TBrushKind::Solid;
            stroke.Color = ColorToAlphaColor(FDotColor);
            // The dotted rule is one unit thick and sits below the baseline. With s = 2, top 10,
            // origin 0 and baseline 14: y = 20 + 2 + 14 + 4 = 40.
            stroke.Thickness = s;
            stroke.SetDash(TStrokeDash::Dot);
            const float left = (FRegion.Left - AOrigin.X) * s;
            // Only the start of the rule is rounded to a whole pixel.
            const float x1 = float(Round(left));
            const float x2 = left + FRegion.Width() * s;
            const float y = (FRegion.Top - AOrigin.Y) * s + s + float(Canvas.Baseline()) + 2 * s;
            canvas->DrawLine({ x1, y }, { x2, y }, 0.5f);
            canvas->RestoreState();
        }
    }
    if (!FOneChar) {
        DrawFieldText(Canvas, AOrigin);
        return;
    }
    // Zeroed so that NeedScrolling stays false for a gap that shows a single character.
    FTextWidth = 0;
    if (FControl || FCurrentText.isEmpty() || !RegionShows(Canvas, AOrigin))
        return;
    Canvas.SetTextColor(FCurrentColor);
    // The first grapheme is centred both ways in the unscaled shifted region, so combining marks
    // stay with their letter.
    Canvas.DrawText(ShiftedRegion(AOrigin), FirstGrapheme(FCurrentText), dtoCenter | dtoVCenter);
}

// --- TExerciseMultilineEdit ------------------------------------------------

TExerciseMultilineEdit::TExerciseMultilineEdit(const TRectF& ARegion)
    : TExerciseCommonEdit(ARegion)
{
    FStyle = kFieldStyleMultiline;
}

void TExerciseMultilineEdit::DrawContent(TDibCanvas& Canvas, TPointF AOrigin)
{
    TCanvas* canvas = Canvas.Canvas();
    // Unlike the gaps, a multi-line gap draws even when its text is empty or its region is off the
    // canvas.
    if (FControl || !canvas)
        return;
    const TRectF r = ShiftedRegion(AOrigin);
    canvas->SaveState();
    canvas->IntersectClipRect(Scaled(r, Canvas.ScaleFactor()));
    Canvas.SetTextColor(FCurrentColor);
    // The wrapping rectangle is the shifted region rounded to whole units. Clipping to the region
    // cuts off lines that do not fit.
    const TRect whole { Round(r.Left), Round(r.Top), Round(r.Right), Round(r.Bottom) };
    DrawWrappedText(Canvas, whole, 0, FLineHeightPts, FCurrentText, FAlign);
    canvas->RestoreState();
}

// --- TExerciseCheck --------------------------------------------------------

TExerciseCheck::TExerciseCheck(const TRectF& ARegion)
    : TExerciseCommonEdit(ARegion)
{
    FStyle = kFieldStyleCheck;
    // With answer "0", ExpectedValue is 0 until an answer is set.
    FAnswer = QStringLiteral("0");
    // A tick box never becomes current on release, so it never gets an input control.
    FRequireControl = false;
}

TExerciseCheck::~TExerciseCheck()
{
    // Neither pointer is owned, so both are only forgotten here.
    FCheckBitmap = nullptr;
    RepairBox = nullptr;
}

// A non-numeric answer counts as 0.
int32_t TExerciseCheck::ExpectedValue() const { return StrToIntDef(FAnswer, 0); }

void TExerciseCheck::ShowRepairBox()
{
    if (!RepairBox)
        return;
    // The correction gap shows only while the box is crossed. Ticking empties it, so an earlier
    // correction does not remain; emptying the box only hides it.
    RepairBox->SetVisible(FCheck == 2);
    if (FCheck == 1)
        RepairBox->SetText(QString());
}

void TExerciseCheck::DoAnswer()
{
    // Clamped before narrowing: an answer of "300" shows as 255 and "-1" shows as 0.
    FCheck = uint8_t(std::clamp(ExpectedValue(), 0, 255));
    SetReadOnly(true);
    SetStatus(TExerciseStatus::exAnswered);
    FMark = 0;
    ShowRepairBox();
}

bool TExerciseCheck::Check()
{
    const int32_t a = ExpectedValue();
    const int32_t c = FCheck;
    bool result = false;
    switch (FMode) {
    case TExerciseCheckMode::cmNormal:
        // cmNormal: an answer of 0 is never right, because a box that must stay empty has no right
        // state here.
        result = a > 0 && c == a;
        break;
    case TExerciseCheckMode::cmOption:
        // cmOption: answer 2 is right unless chosen, answer 1 only when chosen, and any other
        // answer is never right.
        result = (a == 2 && c != 1) || (a == 1 && c == 1);
        break;
    case TExerciseCheckMode::cmThreeState:
        // cmThreeState: an exact match, so answer 0 is right when the box is left empty.
        result = c == a;
        break;
    }
    SetStatus(result ? TExerciseStatus::exNormal : TExerciseStatus::exWrong);
    SetReadOnly(true);
    return result;
}

void TExerciseCheck::Reset()
{
    SetStatus(TExerciseStatus::exNormal);
    FCheck = 0;
    FMark = 1;
    // SetStatus(exNormal) has already cleared read-only; the explicit call keeps the box editable
    // in any case.
    SetReadOnly(false);
    if (RepairBox)
        RepairBox->SetVisible(false);
}

void TExerciseCheck::DrawContent(TDibCanvas& Canvas, TPointF AOrigin)
{
    TCanvas* canvas = Canvas.Canvas();
    if (!FCheckBitmap || !canvas)
        return;
    const float s = Canvas.ScaleFactor();
    const TRectF r = Scaled(ShiftedRegion(AOrigin), s);
    float w = float(FCheckBitmap->Width());
    float h = float(FCheckBitmap->Height());
    // The bitmap is scaled down to fit the region's height, keeping its aspect, and never scaled
    // up. For example, 40×40 in a 20-unit region gives f = 0.5 and a 20×20 box, then times s. The
    // h > 0 test keeps the division safe.
    if (h > FRegion.Height() && h > 0) {
        const float f = FRegion.Height() / h;
        w *= f;
        h *= f;
    }
    w *= s;
    h *= s;
    const float left = r.Left + (r.Width() - w) / 2;
    const float top = r.Top + (r.Height() - h) / 2;
    const TRectF box { left, top, left + w, top + h };
    const bool option = FMode == TExerciseCheckMode::cmOption;
    // An option box draws value 2 as empty. The wrong mark is drawn over the same box: frame 2 for
    // options, frame 3 for the other modes.
    const int32_t frame = FCheck == 0 ? 0 : FCheck == 1 ? 1 : (option ? 0 : 2);
    FCheckBitmap->DrawInRect(*canvas, box, 100, frame);
    if (FStatus == TExerciseStatus::exWrong)
        FCheckBitmap->DrawInRect(*canvas, box, 100, option ? 2 : 3);
}

bool TExerciseCheck::MouseDown(TShiftState Shift, float X, float Y)
{
    const bool hit = TExerciseCommonEdit::MouseDown(Shift, X, Y);
    // A read-only box never needs scrolling, so the base test already returns false for it.
    if (FReadOnly || !hit)
        return hit;
    if (FMode == TExerciseCheckMode::cmOption) {
        // OnClick runs first: the list empties every other box of the group, then this one becomes
        // chosen. Clicking a chosen option leaves it chosen.
        if (OnClick)
            OnClick(this);
        FCheck = 1;
    } else {
        // cmNormal cycles 0→1→2→1; cmThreeState cycles 0→1→2→0.
        if (FCheck == 0)
            FCheck = 1;
        else if (FCheck == 1)
            FCheck = 2;
        else
            FCheck = FMode == TExerciseCheckMode::cmThreeState ? 0 : 1;
        ShowRepairBox();
    }
    // Goes through OnRepaint, which the list forwards to its own owner.
    Repaint();
    return true;
}

// --- TExerciseList ---------------------------------------------------------

TExerciseList::TExerciseList(const TRectF& ARegion)
    : TExerciseCommonEdit(ARegion)
{
    FStyle = kFieldStyleList;
    FAnswer = QStringLiteral("0");
    // Releasing on a choice list makes it current, so the owner can place a chooser over it.
    FRequireControl = true;
    FUseFormatText = true;
}

void TExerciseList::SetItemText(const QString& Value)
{
    bool found = false;
    // Pieces are appended to any existing items. The limit counts those items too.
    for (QString piece : Value.split(QChar(u'\\'), Qt::SkipEmptyParts)) {
        if (FItems.size() >= kMaxItems)
            break;
        // For example, "red\`green\blue" gives the items red, green and blue, with answer "green".
        // A later piece with an accent keeps its accent, and with no accented piece the answer is
        // unchanged.
        if (!found && piece.startsWith(QChar(u'`'))) {
            piece.remove(0, 1);
            FAnswer = piece;
            found = true;
        }
        FItems.append(piece);
    }
}

void TExerciseList::DoAnswer()
{
    if (FAnswer.isEmpty())
        return;
    // The whole answer is shown, since a choice list has one right choice and no alternatives.
    SetText(FAnswer);
    FMark = 0;
    SetStatus(TExerciseStatus::exAnswered);
}

bool TExerciseList::Check()
{
    // This is an exact comparison, with no normalising as the gaps use.
    const bool result = FCurrentText == FAnswer;
    SetStatus(result ? TExerciseStatus::exNormal : TExerciseStatus::exWrong);
    SetReadOnly(true);
    return result;
}

void TExerciseList::DrawContent(TDibCanvas& Canvas, TPointF AOrigin)
{
    DrawFieldText(Canvas, AOrigin);
    TCanvas* canvas = Canvas.Canvas();
    // The arrow is drawn only when no control covers the list.
    if (FControl || !canvas)
        return;
    const TDEXImage* arrow = GetGeneralResources().dexCombo;
    const float s = Canvas.ScaleFactor();
    const TRectF r = ShiftedRegion(AOrigin);
    const float w = float(arrow->Width());
    const float h = float(arrow->Height());
    // The arrow sits at its natural size at the right edge, centred vertically, in units before
    // scaling.
    const TRectF box { r.Right - w, r.Top + (r.Height() - h) / 2, r.Right, r.Top + (r.Height() - h) / 2 + h };
    arrow->DrawInRect(*canvas, Scaled(box, s), 100, 0);
}

// --- TExerciseEditList -----------------------------------------------------

TExerciseEditList::TExerciseEditList() = default;

TExerciseEditList::~TExerciseEditList()
{
    // The fields are freed without OnDeleteControl; owners call Clear first for that.
    FMouseDownItem = nullptr;
    FCurrentItem = nullptr;
    FList.clear();
}

TExerciseCommonEdit* TExerciseEditList::GetItems(int32_t Index) const
{
    // An index out of range gives null.
    return Index >= 0 && Index < Count() ? FList[size_t(Index)].get() : nullptr;
}

bool TExerciseEditList::Contains(const TExerciseCommonEdit* Item) const
{
    // Compares by address, so it also tells whether a field freed by a handler is gone. Null is
    // never contained.
    return Item && std::any_of(FList.begin(), FList.end(), [Item](const auto& p) { return p.get() == Item; });
}

TExerciseCommonEdit* TExerciseEditList::Add(std::unique_ptr<TExerciseCommonEdit> Item)
{
    if (!Item)
        return nullptr;
    // Both handlers replace whatever the field had. The fields are owned by the list, so the
    // captured this outlives them.
    Item->OnClick = [this](TObject* Sender) { ItemClicked(Sender); };
    Item->OnRepaint = [this](TObject*) {
        if (OnRepaint)
            OnRepaint(this);
    };
    FList.push_back(std::move(Item));
    return FList.back().get();
}

void TExerciseEditList::Clear()
{
    // A handler may clear the list again: walk what is left by position.
    for (size_t i = 0; i < FList.size(); ++i)
        if (OnDeleteControl)
            OnDeleteControl(this, FList[i].get());
    // Cleared before freeing so that no pointer refers to a freed field.
    FMouseDownItem = nullptr;
    FCurrentItem = nullptr;
    FMouseDowned = false;
    FList.clear();
}

void TExerciseEditList::ItemClicked(TObject* Sender)
{
    // Only tick boxes fire OnClick here. Every tick box of the same group is emptied, whatever its
    // mode; boxes left at the default group 0 form one group.
    const auto* box = dynamic_cast<TExerciseCheck*>(Sender);
    if (!box)
        return;
    for (const auto& item : FList)
        if (item.get() != box && item->Style() == kFieldStyleCheck)
            if (auto* other = dynamic_cast<TExerciseCheck*>(item.get()); other && other->GroupID() == box->GroupID())
                other->SetCheckValue(0);
}

void TExerciseEditList::DrawContent(TDibCanvas& Canvas, TPointF AOrigin)
{
    for (size_t i = 0; i < FList.size(); ++i)
        FList[i]->DrawContent(Canvas, AOrigin);
}

void TExerciseEditList::SetCurrent(TExerciseCommonEdit* Value)
{
    if (Value == FCurrentItem)
        return;
    // A field of another list is ignored, leaving the current field unchanged.
    if (Value && !Contains(Value))
        return;
    if (TExerciseCommonEdit* old = FCurrentItem) {
        // The old field takes its text back first, then the owner removes the control.
        old->DestroyControl();
        if (OnDeleteControl)
            OnDeleteControl(this, old);
    }
    // The handler may have cleared the list.
    if (Value && !Contains(Value))
        Value = nullptr;
    FCurrentItem = Value;
    // A read-only one-line gap still gets a control, so that long text can be scrolled. A
    // read-only tick box or list does not.
    if (Value && (!Value->ReadOnly() || Value->Style() == kFieldStyleEdit) && OnCreateControl) {
        OnCreateControl(this, Value);
        // The handler may have cleared the list, so the text is copied only into a field that
        // still exists.
        if (Contains(Value))
            Value->CopyTextToControl();
    }
}

bool TExerciseEditList::MouseDown(TShiftState Shift, float X, float Y)
{
    // Closing the current control first stores its text before hit-testing begins.
    SetCurrent(nullptr);
    FMouseDownItem = nullptr;
    FMouseDowned = false;
    for (size_t i = 0; i < FList.size(); ++i) {
        TExerciseCommonEdit* item = FList[i].get();
        // The first visible field that takes the press wins; later fields are not asked.
        if (item->Visible() && item->MouseDown(Shift, X, Y)) {
            // A tick box's click may have changed the list: keep the field
            // only while it is still there.
            FMouseDownItem = Contains(item) ? item : nullptr;
            FMouseDowned = true;
            return true;
        }
    }
    return false;
}

bool TExerciseEditList::MouseMove(TShiftState Shift, float X, float Y)
{
    // None of the field kinds here take moves, so this returns false.
    for (const auto& item : FList)
        if (item->Visible() && item->MouseMove(Shift, X, Y))
            return true;
    return false;
}

bool TExerciseEditList::MouseUp(TShiftState Shift, float X, float Y)
{
    // A release whose press missed every field is not handled.
    if (!FMouseDowned)
        return false;
    for (size_t i = 0; i < FList.size(); ++i) {
        TExerciseCommonEdit* item = FList[i].get();
        if (item->Visible() && item->MouseUp(Shift, X, Y)) {
            // Only a press and release on the same field that wants a control make it current;
            // tick boxes never do.
            if (item == FMouseDownItem && item->RequireControl())
                SetCurrent(item);
            return true;
        }
    }
    // A release outside every field closes the current control.
    SetCurrent(nullptr);
    return false;
}

bool TExerciseEditList::DoHint()
{
    if (!FCurrentItem)
        return false;
    // For a one-line editor, DoAnswer's SetText has already put the answer into the control.
    // Closing it afterwards hands back that same answer.
    FCurrentItem->DoAnswer();
    SetCurrent(nullptr);
    return true;
}

} // namespace mirelo
