#pragma once

// The on-screen keyboard: a control of the control tree that slides in at the
// bottom of a window (a tree's root, "the form") and types into whatever
// control of that window has the keyboard focus.
//
// Five pages: letters (with a top strip of editing keys, or of Vietnamese
// accent keys after a base letter was typed), numbers and symbols (both reached
// from the letters page and sharing its top strip), a compact numbers keyboard
// and a phone pad. The keyboard never takes the focus itself.
//
// Geometry: the keyboard is as wide as the form and Round(GetKeyboardHeight()
// x KeyScale()) high. Everything inside lies in the child LayoutScale(), whose
// scale is KeyScale(), so key positions and sizes are in unscaled units; with
// W the unscaled width, u = (W - 8) / 10, gap g = 2 when u < 48 else 4, key
// width w = u - g, key height h (44, or 40 on forms under 400 high) and row gap
// v (4 or 2); the rows of a page lie at y 4, 4 + (h + v), ... The top strip is
// 2v + h high, its keys v below its top.
//
// Typing: a key's click delivers its character with SendKey. A focused
// control that implements ITextInput (platform/text_input.h) is edited
// directly: a selection is replaced, an accent key replaces the character
// before the caret, and an edit whose text the control's filter characters
// would change is dropped. Any other focused control (the scene viewer) gets a
// key-down and then a key-up of the key through the window's host: an accent
// key first sends Backspace (8, no character), then its character.
//
// Keys that repeat (characters, Space, Backspace, the editing keys, the phone
// pad's Enter) click again RepeatDelay ms after the press and every
// RepeatInterval ms after that while the pointer stays on them; a press that
// repeated does not click again on its release.
//
// Showing and hiding slide the keyboard in and out over SlideDuration ms on a
// UI timer. Each show and hide tells the form through the default message
// manager (TVKStateChangeMessage): the viewer listens there to keep the focused
// scene object above the keyboard.
//
// Pictures of the keys (Shift, Backspace, Home, End, the arrows, the five
// Enter pictures) are drawn by our own code.
//
// User-interface thread only.

#include "platform/control.h"
#include "platform/messages.h"
#include "platform/types.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class ITextInput;
class TControlHost;
class TRectangle;
class TTextLayout;
class TTimer;

// Pictures a key shows in place of a caption.
enum class TKRVKeyGlyph : uint8_t { None, Shift, Home, End, Left, Right, Back, Enter, HideExtend };

// Return-key types of a text field: they choose the picture of the Enter keys.
enum class TReturnKeyType : uint8_t { Default, Done, Go, Next, Search, Send };

// The Enter keys' pictures, in this order.
enum class TEnterPicture : uint8_t { Enter = 0, Done = 1, Search = 2, Next = 3, Send = 4 };

// One key: a self-drawn speed button with a caption or a picture.
class TKRVKey final : public TControl {
public:
    // Colours of the key faces (opaque).
    static constexpr TAlphaColor FaceColor = 0xFF34414Eu; // character keys
    static constexpr TAlphaColor FunctionFaceColor = 0xFF1F2A35u; // page, Shift, Enter, editing keys
    static constexpr TAlphaColor PressedFaceColor = 0xFF2F7FD8u; // held down, or Shift latched
    static constexpr TAlphaColor CaptionColor = 0xFFFFFFFFu;
    static constexpr float CornerRadius = 5;
    static constexpr uint32_t RepeatDelay = 500; // ms from the press to the first repeat
    static constexpr uint32_t RepeatInterval = 100; // ms between repeats

    explicit TKRVKey(TComponent* owner = nullptr);
    ~TKRVKey() override;

    const QString& Text() const { return FText; }
    void SetText(const QString& text);
    TKRVKeyGlyph Glyph() const { return FGlyph; }
    void SetGlyph(TKRVKeyGlyph glyph);
    // The picture of an Enter key.
    TEnterPicture EnterPicture() const { return FEnterPicture; }
    void SetEnterPicture(TEnterPicture picture);
    // Drawn in the function colour.
    bool FunctionKey() const { return FFunctionKey; }
    void SetFunctionKey(bool value);

    bool RepeatClick = false;
    // A click toggles IsDown (the Shift key).
    bool StaysPressed = false;
    bool IsDown() const { return FDown; }
    void SetIsDown(bool value);

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void Click() override;
    void SetPressed(bool pressed) override;

protected:
    void Paint(TCanvas& canvas) override;

private:
    void RepeatTimer();
    void PaintGlyph(TCanvas& canvas, const TRectF& box);

    QString FText;
    TKRVKeyGlyph FGlyph = TKRVKeyGlyph::None;
    TEnterPicture FEnterPicture = TEnterPicture::Enter;
    bool FFunctionKey = false;
    bool FDown = false;
    bool FRepeated = false; // this press has repeated
    std::unique_ptr<TTimer> FRepeatTimer;
    std::unique_ptr<TTextLayout> FLayout;
};

// Sent through TMessageManager::DefaultManager() with the keyboard as Sender
// when the keyboard is shown on (or taken away from) Form.
class TVKStateChangeMessage final : public TMessageBase {
public:
    TVKStateChangeMessage(TControl* form, bool shown, const TRect& bounds)
        : Form(form)
        , KeyboardShown(shown)
        , Bounds(bounds)
    {
    }
    TControl* Form;
    bool KeyboardShown;
    // The keyboard's rectangle in the window's coordinates (where it is once
    // it has slid in).
    TRect Bounds;
};

class TKRVKeyboardControl final : public TControl {
public:
    static constexpr TAlphaColor DefaultColor = 0xFF000A14u;
    static constexpr uint32_t SlideDuration = 200; // ms
    static constexpr uint32_t PlaceInterval = 1000; // ms between width checks while visible

    // Keyboard types (CurrentType).
    static constexpr int32_t TypeNone = -1, TypeLetters = 0, TypeNumbers = 1, TypePhone = 2;

    // scale: the screen scale the keys are drawn at; 0 or less takes
    // ScreenScale().
    explicit TKRVKeyboardControl(TComponent* owner = nullptr, float scale = 0);
    ~TKRVKeyboardControl() override;

    // The window (a tree's root) the keyboard is shown on and types into; not
    // owned, forgotten when freed. ShowVirtualKeyboard sets it.
    TControl* Form() const { return FForm; }
    void SetForm(TControl* form);

    void ShowNormalKeyboard() { ShowKeyboard(TypeLetters); }
    void ShowNumbersKeyboard() { ShowKeyboard(TypeNumbers); }
    void ShowPhoneKeyboard() { ShowKeyboard(TypePhone); }
    void HideKeyboard();
    // The background colour.
    void SetColor(TAlphaColor color);
    void SetReturnKeyType(TReturnKeyType value);
    // True: the quote key of the letters page types "@" (e-mail fields).
    void SetABCType(bool email);

    // Visible and not sliding out.
    bool IsVisible() const { return Visible() && !FHidingAnimation; }
    bool HidingAnimation() const { return FHidingAnimation; }
    bool Sliding() const { return FSlide.Running; }
    int32_t CurrentType() const { return FCurrentType; }
    float KeyScale() const { return FScale; }
    int32_t ButtonHeight() const { return FButtonHeight; }
    int32_t VSpace() const { return FVSpace; }

    // h 44 and v 4 for a client height of at least 400, else 40 and 2.
    void SetKeyMetrics(float clientHeight);
    // In unscaled units: numbers 3v + 3h + 8, phone 196, letters
    // (2v + h) + 4(h + v) + 8.
    float GetKeyboardHeight() const;
    // The keyboard's place on the form once slid in, in window coordinates;
    // empty without a form.
    TRect GetScreenBounds() const;
    // Tells the form that the keyboard was shown (or hidden).
    void NotifyForm(bool shown);
    // Places the keyboard at the form's bottom at once, sized to the form.
    void PlaceKeyboard();

    // The controls inside, by name ("keyQ", "keyNum_20", "ltAlphabet",
    // "layoutTop", "ltExtended", ...); null for an unknown name.
    TControl* FindPart(const QString& name) const;
    TKRVKey* FindKey(const QString& name) const;
    TRectangle* LayoutScale() const { return FLayoutScale; }
    // The accent keys shown now (0 when the accent row is closed).
    int32_t ExtensionCount() const { return FExtensionCount; }
    const std::vector<TKRVKey*>& ExtButtons() const { return FExtButtons; }

    // Typing: delivers one key to the form's focused control (see the top of
    // this file). key is 8 for Backspace, 13 for Enter, else 0.
    void SendKey(uint16_t key, QChar ch, bool replace);
    // Chooses the accent row for text, then sends its first character.
    void KeyTyped(const QString& text);

protected:
    void Resize() override;
    // The form was resized: a keyboard that shows goes to its new bottom at
    // once, sized to it (and the form hears of its new place); one sliding in
    // or out slides on, on time, between the places of the new size.
    void ParentResized() override;
    void VisibleChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    struct TPageKeys; // the keys of a page that the layout moves
    struct TSlide {
        bool Running = false;
        float From = 0;
        float To = 0;
        int64_t Start = 0;
    };

    void BuildControls();
    TKRVKey* AddKey(TControl* parent, const QString& name, const QString& caption);
    TControl* AddLayout(TControl* parent, const QString& name);
    void ShowKeyboard(int32_t type);
    void ShowPage(TControl* page);
    void ShowExtension(const QString& accents);
    void HideExtension();
    void UpdateLetterCase();
    // Places the containers and lays every page out for the current size.
    void Realign();
    void LayoutPage(const TPageKeys& keys, float w, float g);
    void LayoutSmallNums(float w, float g);
    void LayoutControlRow(float w, float g);
    void StartSlide(float from, float to);
    void StopSlide() { FSlide.Running = false; }
    void SlideStep();
    void SlideFinished();
    void PressKey(TControlHost& host, uint16_t key, QChar ch);
    void EditText(ITextInput& input, QChar ch, bool replace);

    // Key handlers.
    void KeyClick(TKRVKey* key);
    void ExtentKeyClicked(TKRVKey* key);
    void MovingKeyClicked(TKRVKey* key);

    TControl* FForm = nullptr;
    float FScale = 1;
    int32_t FButtonHeight = 44;
    int32_t FVSpace = 4;
    int32_t FCurrentType = TypeNone;
    bool FHidingAnimation = false;
    bool FFreeing = false;
    int32_t FExtensionCount = 0;
    TSlide FSlide;

    TRectangle* FLayoutScale = nullptr;
    TControl* FLine2 = nullptr;
    TControl* FLayoutTop = nullptr;
    TControl* FLine1 = nullptr;
    TControl* FControls = nullptr; // ltControls
    TControl* FExtended = nullptr; // ltExtended
    TKRVKey* FHideExtend = nullptr;
    TControl* FAlphabet = nullptr;
    TControl* FNumerics = nullptr;
    TControl* FSymbols = nullptr;
    TControl* FSmallNums = nullptr;
    TControl* FPhone = nullptr;
    TKRVKey* FShift = nullptr;
    TKRVKey* FABCQuote = nullptr;
    std::array<TKRVKey*, 5> FEnterKeys {};

    std::vector<TKRVKey*> FABCRow1, FABCRow2, FABCRow3, FABCRow4;
    std::vector<TKRVKey*> FExtButtons;
    std::vector<TKRVKey*> FMovingKeys; // Home, End, Left, Right, Back
    std::unique_ptr<TPageKeys> FAlphabetKeys, FNumericKeys, FSymbolKeys;
    std::vector<TKRVKey*> FSmallNumRows[3];
    std::unique_ptr<TTimer> FPlaceTimer; // Timer1
    std::unique_ptr<TTimer> FSlideTimer;
};

// ---- the process's keyboard ---------------------------------------------------

// Set by a host to want the keyboard whatever the device.
extern bool ForceVirtualKeyboard;

// The built-in keyboard is wanted: the device reports touch tracking, or
// ForceVirtualKeyboard is set.
bool VirtualKeyboardWanted();
// The one keyboard, or null before it was first wanted.
TKRVKeyboardControl* VirtualKeyboard();
// Makes the keyboard on first use; with a requester, the requester's window
// becomes the keyboard's form. Mode 0 hides, 2 shows numbers, 3 the phone pad,
// any other the letters.
void ShowVirtualKeyboard(int32_t mode, TControl* requester = nullptr);
void HideVirtualKeyboard();
bool VirtualKeyboardVisible();
// Tells the form again whether the keyboard is visible.
void RenotifyVirtualKeyboard();
// The keyboard's GetScreenBounds, or the empty rectangle.
TRect VirtualKeyboardBounds();
// Frees the keyboard (tests; the program's end frees it otherwise).
void FreeVirtualKeyboard();

} // namespace mirelo
