#pragma once

// TCustomDibEdit / TDibEdit: a one-line text entry of the window's control
// tree whose text is drawn through its own text canvas (TDibCanvas), so that
// it can use the program's bitmap fonts and colours. It is a rectangle shape
// (fill, stroke, radii, corners, sides) that renders its border and text into
// a private bitmap at ScaleFactor times its size and stretches that bitmap on
// every paint; the text is drawn again only when it changes (UpdateContent).
//
// Text model (dib_edit.cpp): a UTF-16 buffer, the caret index (characters
// before the caret, 0..length), a selection (anchor and end; the selected
// characters are min..max-1), typing and the key table, the clipboard (plain
// text through the platform), filters (FilterChar, MaxLength, CharCase), and
// input-method composition: text composed by an input method (Vietnamese
// typing) is shown in the buffer while it is composed and stays when it is
// committed.
//
// Geometry and touch (dib_edit_draw.cpp): where the text starts for each
// alignment, the caret's pixel place and back, horizontal scrolling of long
// left-aligned text, drawing, mouse and touch (a drag on scrollable text
// scrolls it first and selects only at the scroll limit), the two selection
// handles and the long-press magnifier.
//
// Widths are the text canvas's TextWidth in local units; positions are local
// units of the control. All indices count UTF-16 code units.
//
// User-interface thread only.

#include "base/general_types.h"
#include "platform/font.h"
#include "platform/shapes.h"
#include "platform/text_input.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo {

class TDibCanvas;
class TSelectionControl;
class TTimer;
class TMagnifierGlass;

enum class TEditCharCase : uint8_t { Normal, Lower, Upper };
// The hint an on-screen keyboard gets (stored only).
enum class TVirtualKeyboardType : uint8_t { Default, NumbersAndPunctuation, NumberPad, PhonePad, Alphabet };
enum class TReturnKeyType : uint8_t { Default, Done, Go, Next, Search, Send };

// A typed character before it is taken; the handler may change it or clear it (0).
using TEditKeyPressEvent = std::function<void(TObject* Sender, QChar& ch)>;

// The input method's view of the control's text: the text as committed, the
// caret (where a composition begins), the text being composed there, and the
// combined text the control shows while composing.
class TEditTextService {
public:
    const QString& Text() const { return FText; }
    void SetText(const QString& value) { FText = value; }
    int32_t CaretPosition() const { return FCaret; }
    void SetCaretPosition(int32_t value) { FCaret = value; }
    const QString& MarkedText() const { return FMarked; }
    void SetMarkedText(const QString& value) { FMarked = value; }
    // Text with the composition inserted at the caret.
    QString CombinedText() const;
    // Where the composition's clause begins: the caret.
    int32_t TargetClausePosition() const { return FCaret; }
    bool Composing() const { return FComposing; }
    void SetComposing(bool value) { FComposing = value; }
    // Selections the control reports while the learner selects.
    bool Selecting() const { return FSelecting; }
    void BeginSelection() { FSelecting = true; }
    void EndSelection() { FSelecting = false; }

private:
    QString FText;
    int32_t FCaret = 0;
    QString FMarked;
    bool FComposing = false;
    bool FSelecting = false;
};

class TCustomDibEdit : public TRectangle, public IDibCanvasControl, public ITextInput {
public:
    static constexpr float kDefaultWidth = 100;
    static constexpr float kDefaultHeight = 25;
    // Milliseconds between the caret's blinks.
    static constexpr uint32_t kCaretBlink = 500;

    explicit TCustomDibEdit(TComponent* AOwner = nullptr);
    ~TCustomDibEdit() override;

    // --- properties -----------------------------------------------------------------

    const QString& Text() const { return FBuffer; }
    // A different text is sanitised, the caret goes to the end (0 when
    // ReadOnly), the selection is cleared, then OnChange. (Also the
    // IDibCanvasControl setter.)
    void SetText(const QString& AValue) override;
    // A change reaches the text canvas; the width of "W" is measured again.
    TFont& Font() { return FFont; }
    void SetFont(const TFont& AValue) { FFont.Assign(AValue); }
    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor AValue);
    bool UseDibFont() const { return FUseDibFont; }
    void SetUseDibFont(bool AValue);
    // Shown in PromptColor while the text is empty.
    const QString& PromptText() const { return FPromptText; }
    void SetPromptText(const QString& AValue);
    TColor PromptColor() const { return FPromptColor; }
    void SetPromptColor(TColor AValue);
    TEditCharCase CharCase() const { return FCharCase; }
    // Lower or Upper change the letters A to Z of the text (no others).
    void SetCharCase(TEditCharCase AValue);
    // When not empty, only its characters may be typed or set.
    const QString& FilterChar() const { return FFilterChar; }
    void SetFilterChar(const QString& AValue) { FFilterChar = AValue; }
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor AValue) { FHighlightColor = AValue; }
    // 0: no limit.
    int32_t MaxLength() const { return FMaxLength; }
    void SetMaxLength(int32_t AValue) { FMaxLength = AValue < 0 ? 0 : AValue; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }
    TTextAlign Alignment() const { return FAlignment; }
    void SetAlignment(TTextAlign AValue);
    TTextAlign VertAlignment() const { return FVertAlignment; }
    void SetVertAlignment(TTextAlign AValue);
    // One character shown centred; typing replaces it.
    bool OneChar() const { return FOneChar; }
    void SetOneChar(bool AValue);
    // Pixels (local units) before and after the text.
    int32_t Margin() const { return FMargin; }
    void SetMargin(int32_t AValue);
    // A dotted rule three units under the text's baseline.
    bool DrawDots() const { return FDrawDots; }
    void SetDrawDots(bool AValue);
    TColor DotsColor() const { return FDotsColor; }
    void SetDotsColor(TColor AValue);
    TVirtualKeyboardType KeyboardType() const { return FKeyboardType; }
    void SetKeyboardType(TVirtualKeyboardType AValue) { FKeyboardType = AValue; }
    TReturnKeyType ReturnKeyType() const { return FReturnKeyType; }
    void SetReturnKeyType(TReturnKeyType AValue) { FReturnKeyType = AValue; }
    TAlphaColor CaretColor() const { return FCaretColor; }
    void SetCaretColor(TAlphaColor AValue);
    // Editing sets the width to the text's width (at least 20) + 2 x Margin + 4.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool AValue) { FAutoSize = AValue; }
    // Taking the focus selects the whole text.
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool AValue) { FAutoSelect = AValue; }
    // The anchor while selecting, else the caret; setting moves the caret.
    int32_t SelStart() const;
    void SetSelStart(int32_t AValue);
    int32_t SelLength() const;
    void SetSelLength(int32_t AValue);
    TDibCanvas& DibCanvas() const { return *FDibCanvas; }
    // Canvas pixels per local unit of the text canvas.
    float ScaleFactor() const;

    // --- state the geometry reads (for hosts and tests) --------------------------------

    int32_t CaretIndex() const { return FCharPos; }
    bool Selecting() const { return FSelecting; }
    // Anchor and end of the selection (caret indices).
    TPoint Selection() const { return FSelected; }
    QString SelText() const;
    int32_t XPos() const { return XPosition; }
    int32_t XOrg() const { return XOrigin; }
    int32_t ScrollRange() const { return FScrollRange; }
    int32_t MaxCharWidth() const { return FMaxCharWidth; }
    // The caret: its place (local units), its height, whether it is shown.
    TPointF CaretPos() const { return FCaretPos; }
    float CaretHeight() const { return FCaretHeight; }
    bool CaretShown() const;
    TEditTextService* TextService() const { return FTextService.get(); }
    TSelectionControl* StartSelector() const { return FStartSelector; }
    TSelectionControl* EndSelector() const { return FEndSelector; }
    TMagnifierGlass* Magnifier() const { return FGlass; }

    TNotifyEvent OnChange;
    TEditKeyPressEvent OnKeyPressed;
    TNotifyEvent OnDblClick;

    // --- text actions --------------------------------------------------------------

    // Inserts st at the caret unfiltered; the caret stays; no redraw, no OnChange.
    void AddText(const QString& st);
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void SelectAll();
    void SelectWord();
    void ResetSelection();
    void GoToTextEnd();
    void GoToTextBegin();
    // Deletes ALength characters at AStartPos, inserts AStr there, the caret
    // one past the inserted text (at most the length), the selection cleared;
    // no OnChange.
    void Replace(int32_t AStartPos, int32_t ALength, const QString& AStr);
    void DeleteSelection();
    // The end of an update block draws what the block held back.
    void EndUpdate();

    // --- IDibCanvasControl ----------------------------------------------------------

    TBitmap* GetBitmap() override;
    QString GetText() override { return FBuffer; }

    // --- ITextInput (the on-screen keyboard) -----------------------------------------

    QString InputText() const override { return FBuffer; }
    int32_t InputCaret() const override { return FCharPos; }
    int32_t InputSelStart() const override { return SelStart(); }
    int32_t InputSelLength() const override { return SelLength(); }
    QString InputFilterChar() const override { return FFilterChar; }
    void SetInputText(const QString& text, int32_t caret) override;

    // --- input method ----------------------------------------------------------------

    // The composition begins: the service takes the text and the caret.
    void StartIMEInput();
    // The composition ends: the combined text (filtered, cut to MaxLength)
    // becomes the text and the caret stays where the composition ended.
    void EndIMEInput();
    // The composition changed: the combined text is shown, the caret after it.
    void IMEStateUpdated();
    // Where an input method shows its candidates: after the composed clause,
    // under the text (window coordinates).
    TPointF GetTargetClausePointF() const;
    QString GetSelection() const { return SelText(); }
    TRectF GetSelectionRect() const;
    TRect GetSelectionBounds() const;
    bool HasText() const { return !FBuffer.isEmpty(); }

    // --- control overrides -------------------------------------------------------------

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled) override;
    // See the key table of dib_edit.cpp.
    void KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift) override;
    // Committed text and the text still composed, from the input method.
    void InputMethodText(const QString& commit, const QString& preedit) override;
    void DoEnter() override;
    void DoExit() override;
    // A double click: OnDblClick, then the word at the caret is selected.
    virtual void DblClick();

    // --- geometry (dib_edit_draw.cpp) ----------------------------------------------------

    // The x where a text of width w starts before the margin and the scroll
    // offset; ForCaret gives the caret's variant (2 further left when trailing).
    float TextOffset(float w, bool ForCaret) const;
    // The caret's pixel offset before character i.
    int32_t CharOffset(int32_t i);
    // The caret index for a local x.
    int32_t CharIndexAt(float x);

protected:
    // A typed character (or Backspace, Enter); see dib_edit.cpp.
    virtual void DoKeyPress(QChar ch, TShiftState Shift);
    // Raises OnChange.
    virtual void DoChange();

    void Paint(TCanvas& canvas) override;
    // The text canvas is the whole drawing: OnPainting and OnPaint are not raised.
    void DoPaint(TCanvas& canvas) override { Paint(canvas); }
    void Resize() override;
    void FillChanged() override;
    void StrokeChanged() override;
    void ShapeChanged() override;
    void Loaded() override;

private:
    friend class TMagnifierGlass;

    // dib_edit.cpp
    QString SanitizeText(const QString& s);
    QString FilterAndCut(const QString& s) const;
    void AddChar(QChar ch);
    bool CanAddText(const QString& s);
    void InsertCharAtCaret(QChar ch);
    void UpdateAutoSize();
    void DeleteBackward();
    void DeleteForward();
    void DeleteRange(int32_t a, int32_t b);
    void DeleteKeyAction(bool Shift);
    void MoveCaretLeft(bool extend, bool byWord);
    void MoveCaretRight(bool extend, bool byWord);
    void MoveCaretHome(bool extend);
    void MoveCaretEnd(bool extend);
    int32_t PrevWordStart() const;
    int32_t NextWordStart() const;
    void ExtendSelection(int32_t a, int32_t b);
    void SelectWordAtCaret();
    void SyncTextService();
    void SyncServiceSelection();
    void FontChanged();
    void ShowCaret();
    void HideCaret();
    void SetCaretTemporarilyHidden(bool AValue);
    void CaretBlink();
    QString ApplyCharCase(QString s) const;

    // dib_edit_draw.cpp
    void UpdateCaretPosition();
    void PlaceCaret();
    void UpdateContent();
    void MoveCaretTo(float x);
    void UpdateScrollRange();
    void ResizeCanvas();
    void ScrollBy(int32_t d);
    void PanBy(int32_t d);
    void StartDragSelection(float x);
    void DragSelectionTo(float x);
    void DrawContent();
    void DrawBackground();
    void CreateHandles();
    void UpdateHandleBounds();
    void PositionHandles();
    void ShowMagnifier();
    void HandleStartMoving(TObject* Sender, float X, float Y, bool& ContinueMove);
    void StartHandleTracked();
    void EndHandleTracked();
    void HandlesChanged();
    float StrokeThickness() const;

    QString FBuffer;
    int32_t FCharPos = 0;
    TPoint FSelected;
    bool FSelecting = false;
    int32_t XPosition = 0;
    int32_t XOrigin = 0;
    int32_t FScrollRange = 0;
    int32_t FMaxCharWidth = 16;
    bool FIsLeftDown = false;
    float FOldMouseX = 0;
    bool FPanning = false;
    bool FNeedUpdate = false;
    std::unique_ptr<TDibCanvas> FDibCanvas;
    std::unique_ptr<TEditTextService> FTextService;
    TSelectionControl* FStartSelector = nullptr;
    TSelectionControl* FEndSelector = nullptr;
    TMagnifierGlass* FGlass = nullptr;

    TFont FFont;
    TColor FTextColor = 0;
    bool FUseDibFont = false;
    QString FPromptText;
    TColor FPromptColor = 0xC0C0C0;
    TEditCharCase FCharCase = TEditCharCase::Normal;
    QString FFilterChar;
    TColor FHighlightColor = 0x805000;
    int32_t FMaxLength = 0;
    bool FReadOnly = false;
    TTextAlign FAlignment = TTextAlign::Leading;
    TTextAlign FVertAlignment = TTextAlign::Center;
    bool FOneChar = false;
    int32_t FMargin = 4;
    bool FDrawDots = false;
    TColor FDotsColor = 0xBE8634;
    TVirtualKeyboardType FKeyboardType = TVirtualKeyboardType::Alphabet;
    TReturnKeyType FReturnKeyType = TReturnKeyType::Default;
    bool FAutoSize = false;
    bool FAutoSelect = true;

    // The caret (drawn by the control over its text).
    TAlphaColor FCaretColor = 0xFF000000u;
    TPointF FCaretPos;
    float FCaretHeight = 0;
    bool FCaretVisible = false; // shown (focused and not read-only)
    bool FCaretHidden = false; // hidden for a while (selecting)
    bool FCaretBlinkOn = true;
    std::unique_ptr<TTimer> FCaretTimer;
    // The focus came with the press now being handled.
    bool FFocusedByPress = false;
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

// The published edit control; it adds no behaviour.
class TDibEdit : public TCustomDibEdit {
public:
    using TCustomDibEdit::TCustomDibEdit;
};

// The loupe an edit shows on a long press: the text under it, magnified.
class TMagnifierGlass : public TControl {
public:
    explicit TMagnifierGlass(TCustomDibEdit* AEdit);

    // Magnification of the text under the glass.
    float LoupeScale() const { return FLoupeScale; }
    void SetLoupeScale(float AValue) { FLoupeScale = AValue; }
    // The point of the edit shown in the middle, relative to the glass's centre
    // (x) and to the edit's top (y).
    TPointF ZoomRegionCenter() const { return FZoomCenter; }
    void SetZoomRegionCenter(TPointF AValue);

protected:
    void Paint(TCanvas& canvas) override;

private:
    TCustomDibEdit* FEdit;
    float FLoupeScale = 1.5f;
    TPointF FZoomCenter { 0, 36 };
};

} // namespace mirelo
