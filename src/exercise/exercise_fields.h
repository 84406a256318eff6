#pragma once

// Answer fields: small answer regions inside an exercise's drawn content. A gap
// for a word (TExerciseEdit), a gap for several lines (TExerciseMultilineEdit),
// a tick box (TExerciseCheck) and a choice list (TExerciseList), all kinds of
// TExerciseCommonEdit. A field knows its rectangle in content units, the
// learner's text, the expected answer, its status and its colours; it draws
// itself on the exercise's text canvas, hit-tests presses, checks itself, shows
// its answer on request and resets.
//
// A field does not edit text itself: while it is the current field of its
// list, the list's owner places an input control over it (OnCreateControl) and
// takes it away again (OnDeleteControl); the field only keeps the text.
//
// Status: created exNormal and editable; Check gives exNormal (right) or
// exWrong and makes the field read-only; DoAnswer gives exAnswered (read-only,
// Mark 0); Reset returns to exNormal, editable, Mark 1.
//
// Colours are TColor values (red in the low byte); the high byte is ignored
// when drawn. User-interface thread only.

#include "platform/component.h"
#include "platform/control.h"
#include "platform/font.h"
#include "platform/types.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class IDibCanvasControl;
class TDEXImage;
class TDibCanvas;

enum class TExerciseStatus : uint8_t {
    exNormal = 0, // not checked, or checked right
    exAnswered = 1, // the answer was revealed
    exWrong = 2, // checked wrong
};

enum class TExerciseCheckMode : uint8_t {
    cmNormal = 0, // empty, ticked, crossed, ticked...: never empty again
    cmOption = 1, // one box of a group of options, of which one is chosen
    cmThreeState = 2, // empty, ticked, crossed, empty again
};

// The kinds of field, as their Style.
inline constexpr uint8_t kFieldStyleEdit = 1;
inline constexpr uint8_t kFieldStyleMultiline = 2;
inline constexpr uint8_t kFieldStyleCheck = 3;
inline constexpr uint8_t kFieldStyleList = 5;

// A plain text editor that an owner may place over a field: a one-line edit or,
// with MultiLine, a memo. The field copies its text into it when it is placed
// and back when it goes; a one-line editor also follows the field's Text.
class IExerciseTextEditor {
public:
    virtual ~IExerciseTextEditor() = default;
    virtual bool MultiLine() const = 0;
    virtual QString EditorText() const = 0;
    virtual void SetEditorText(const QString& value) = 0;
};

class TExerciseCommonEdit : public TObject {
public:
    explicit TExerciseCommonEdit(const TRectF& ARegion);
    ~TExerciseCommonEdit() override;

    TExerciseStatus Status() const { return FStatus; }
    // exNormal: normal colour, editable; exAnswered: answer colour, read-only;
    // exWrong: wrong colour, ReadOnly unchanged.
    virtual void SetStatus(TExerciseStatus Value);
    // 1 one-line gap, 2 multi-line gap, 3 tick box, 5 choice list.
    uint8_t Style() const { return FStyle; }
    virtual void SetStyle(uint8_t Value) { FStyle = Value; }
    bool ReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(bool Value) { FReadOnly = Value; }
    // The learner's text.
    const QString& Text() const { return FCurrentText; }
    virtual void SetText(const QString& Value);
    // The expected answer; for gaps, accepted alternatives separated by "\".
    const QString& Answer() const { return FAnswer; }
    virtual void SetAnswer(const QString& Value) { FAnswer = Value; }
    // 1 while the field counts for the score, 0 once its answer was revealed.
    uint8_t Mark() const { return FMark; }
    TColor Color() const { return FCurrentColor; }
    virtual void SetColor(TColor Value);
    TColor NormalColor() const { return FNormalColor; }
    TColor AnswerColor() const { return FAnswerColor; }
    TColor WrongColor() const { return FWrongColor; }
    void SetNormalColor(TColor Value) { FNormalColor = Value; }
    void SetAnswerColor(TColor Value) { FAnswerColor = Value; }
    void SetWrongColor(TColor Value) { FWrongColor = Value; }
    // Content units.
    const TRectF& Region() const { return FRegion; }
    void SetRegion(const TRectF& Value) { FRegion = Value; }
    TTextAlign Alignment() const { return FAlign; }
    void SetAlignment(TTextAlign Value) { FAlign = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    // The input control placed over the field while it is current (not owned).
    TObject* Control() const { return FControl; }
    void SetControl(TObject* Value) { FControl = Value; }
    // True when a tap should make the field current.
    bool RequireControl() const { return FRequireControl; }
    // Draws the text with the canvas's markup drawing ("~" codes) instead of
    // plain text output.
    bool UseFormatText() const { return FUseFormatText; }
    void SetUseFormatText(bool Value) { FUseFormatText = Value; }
    // The width of the text as last drawn, in units.
    float TextWidth() const { return FTextWidth; }

    // For the owner's use.
    intptr_t Tag = 0;
    TNotifyEvent OnClick;
    TNotifyEvent OnRepaint;

    // Shows the answer: the text becomes the first accepted alternative, Mark 0,
    // status exAnswered. Nothing for an empty answer.
    virtual void DoAnswer();
    // Compares the text with the answer, sets the status (exNormal when right,
    // exWrong when wrong) and makes the field read-only.
    virtual bool Check();
    // Status exNormal, text empty, Mark 1.
    virtual void Reset();
    // Draws the field on the canvas; AOrigin is the scroll origin of the
    // content (subtracted from the region).
    virtual void DrawContent(TDibCanvas& Canvas, TPointF AOrigin);
    // Content units. True when the field takes the press: the point lies in
    // Region (left and top inclusive) and the field is editable or needs
    // scrolling.
    virtual bool MouseDown(TShiftState Shift, float X, float Y);
    // Always false.
    virtual bool MouseMove(TShiftState Shift, float X, float Y);
    virtual bool MouseUp(TShiftState Shift, float X, float Y);
    // A self-drawn editing control over the field goes away: the text becomes
    // its text.
    virtual void ControlDestroying(IDibCanvasControl* AControl);
    // True when a read-only field must still take presses so that its whole
    // text can be seen in an input control.
    virtual bool NeedScrolling() const { return false; }

    // The control over the field goes: a plain editor in Control hands its
    // text to the field. Control is neither freed nor cleared.
    void DestroyControl();
    // Gives a plain editor in Control the field's text.
    void CopyTextToControl();
    // Fires OnRepaint.
    void Repaint();

protected:
    // After the text or the current colour changed; nothing in these kinds.
    virtual void DoChange() { }
    // The first accepted alternative of the answer (the answer itself when it
    // holds no "\").
    QString FirstAlternative() const;
    // The canvas rectangle (0, 0, Width, Height) meets the region moved by
    // -AOrigin.
    bool RegionShows(TDibCanvas& Canvas, TPointF AOrigin) const;
    // The region moved by -AOrigin.
    TRectF ShiftedRegion(TPointF AOrigin) const;
    // Base text drawing (used by the gaps and the choice list).
    void DrawFieldText(TDibCanvas& Canvas, TPointF AOrigin);

    TExerciseStatus FStatus = TExerciseStatus::exNormal;
    uint8_t FStyle = kFieldStyleEdit;
    bool FReadOnly = false;
    QString FCurrentText;
    QString FAnswer;
    uint8_t FMark = 1;
    TColor FNormalColor = 0x02945000;
    TColor FAnswerColor = 0x028000A6;
    TColor FWrongColor = 0x020000D0;
    TColor FCurrentColor = 0x02945000;
    TRectF FRegion;
    TTextAlign FAlign = TTextAlign::Leading;
    bool FVisible = true;
    TObject* FControl = nullptr;
    bool FRequireControl = true;
    float FTextWidth = 0;
    bool FUseFormatText = false;
};

// A gap for one word or phrase.
class TExerciseEdit : public TExerciseCommonEdit {
public:
    explicit TExerciseEdit(const TRectF& ARegion);

    // A dotted rule under the gap.
    bool DrawDots() const { return FDrawDots; }
    void SetDrawDots(bool Value) { FDrawDots = Value; }
    TColor DotColor() const { return FDotColor; }
    void SetDotColor(TColor Value) { FDotColor = Value; }
    // Only the first character is drawn, centred in the gap.
    bool OneChar() const { return FOneChar; }
    void SetOneChar(bool Value) { FOneChar = Value; }

    void DrawContent(TDibCanvas& Canvas, TPointF AOrigin) override;
    // The text as last drawn is wider than the gap.
    bool NeedScrolling() const override;

private:
    bool FDrawDots = false;
    TColor FDotColor = 0x00BE8734;
    bool FOneChar = false;
};

// A gap for several lines, drawn word-wrapped.
class TExerciseMultilineEdit : public TExerciseCommonEdit {
public:
    explicit TExerciseMultilineEdit(const TRectF& ARegion);

    // Points between lines; 0: the canvas's text height.
    int32_t LineHeightPts() const { return FLineHeightPts; }
    void SetLineHeightPts(int32_t Value) { FLineHeightPts = Value; }

    void DrawContent(TDibCanvas& Canvas, TPointF AOrigin) override;

private:
    int32_t FLineHeightPts = 0;
};

// A tick box. Its answer is a number: in cmNormal and cmThreeState the check
// value it must show (1 ticked, 2 crossed); in cmOption 1 for the option to
// choose and 2 for one to leave.
class TExerciseCheck : public TExerciseCommonEdit {
public:
    explicit TExerciseCheck(const TRectF& ARegion);
    ~TExerciseCheck() override;

    // 0 empty, 1 ticked (or chosen), 2 crossed.
    uint8_t CheckValue() const { return FCheck; }
    void SetCheckValue(uint8_t Value) { FCheck = Value; }
    TExerciseCheckMode Mode() const { return FMode; }
    void SetMode(TExerciseCheckMode Value) { FMode = Value; }
    // Option boxes of one group behave as radio buttons.
    int32_t GroupID() const { return FGroupID; }
    void SetGroupID(int32_t Value) { FGroupID = Value; }
    // Frames: 0 empty, 1 ticked, 2 crossed (or the wrong mark of an option), 3
    // the wrong mark of the other modes. Not owned.
    TDEXImage* CheckBitmap() const { return FCheckBitmap; }
    void SetCheckBitmap(TDEXImage* Value) { FCheckBitmap = Value; }
    // The correction gap of a sentence box: shown only while the box is
    // crossed. Not owned.
    TExerciseEdit* RepairBox = nullptr;

    void DoAnswer() override;
    bool Check() override;
    void Reset() override;
    void DrawContent(TDibCanvas& Canvas, TPointF AOrigin) override;
    bool MouseDown(TShiftState Shift, float X, float Y) override;

private:
    // The answer as a number (0 when it is none).
    int32_t ExpectedValue() const;
    void ShowRepairBox();

    uint8_t FCheck = 0;
    TExerciseCheckMode FMode = TExerciseCheckMode::cmNormal;
    int32_t FGroupID = 0;
    TDEXImage* FCheckBitmap = nullptr;
};

// A choice list: its Items are the choices, its answer the right one.
class TExerciseList : public TExerciseCommonEdit {
public:
    explicit TExerciseList(const TRectF& ARegion);

    const QStringList& Items() const { return FItems; }
    QStringList& Items() { return FItems; }
    // Appends the non-empty pieces of Value split at "\". The first piece that
    // begins with a grave accent is the right choice: it is kept without the
    // accent and becomes the answer.
    void SetItemText(const QString& Value);

    // The text becomes the answer (when there is one), Mark 0, exAnswered.
    void DoAnswer() override;
    // The text equals the answer exactly.
    bool Check() override;
    void DrawContent(TDibCanvas& Canvas, TPointF AOrigin) override;

    // More choices than this are not taken.
    static constexpr int32_t kMaxItems = 1000;

private:
    QStringList FItems;
};

// The fields of one exercise, owned, in drawing and hit-testing order.
class TExerciseEditList : public TObject {
public:
    using TDeleteControlEvent = std::function<void(TObject* Sender, TExerciseCommonEdit* Item)>;

    TExerciseEditList();
    // Frees the fields without firing events (owners Clear first).
    ~TExerciseEditList() override;

    int32_t Count() const { return int32_t(FList.size()); }
    // The field at Index, or null.
    TExerciseCommonEdit* GetItems(int32_t Index) const;
    TExerciseCommonEdit* ActiveItem() const { return FCurrentItem; }

    // Takes the field, wires its click and repaint events and appends it.
    TExerciseCommonEdit* Add(std::unique_ptr<TExerciseCommonEdit> Item);
    // OnDeleteControl for every field in order, then frees them all.
    void Clear();

    // Every field's DrawContent in order.
    void DrawContent(TDibCanvas& Canvas, TPointF AOrigin);
    // Makes Value (a field of this list, or null) the current field: the old
    // one gives up its control (DestroyControl, OnDeleteControl), and a new one
    // that is editable or a one-line gap gets one (OnCreateControl), which then
    // takes the field's text.
    void SetCurrent(TExerciseCommonEdit* Value);
    void DestroyCurrentControl() { SetCurrent(nullptr); }

    // Content units. A press closes the current control and is offered to the
    // visible fields in order; a release on the pressed field that wants a
    // control makes it current.
    bool MouseDown(TShiftState Shift, float X, float Y);
    bool MouseMove(TShiftState Shift, float X, float Y);
    bool MouseUp(TShiftState Shift, float X, float Y);
    // Shows the current field's answer and closes its control; false without a
    // current field.
    bool DoHint();

    // The owner places an input control over the field and stores it in the
    // field's Control.
    TDeleteControlEvent OnCreateControl;
    // The owner removes the control and clears the field's Control.
    TDeleteControlEvent OnDeleteControl;
    TNotifyEvent OnRepaint;

private:
    bool Contains(const TExerciseCommonEdit* Item) const;
    void ItemClicked(TObject* Sender);

    std::vector<std::unique_ptr<TExerciseCommonEdit>> FList;
    TExerciseCommonEdit* FMouseDownItem = nullptr;
    TExerciseCommonEdit* FCurrentItem = nullptr;
    bool FMouseDowned = false;
};

} // namespace mirelo
