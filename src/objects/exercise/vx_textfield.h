#pragma once

// TVXObjTextfield (kind 31): a box in a scene into which the learner types an
// answer. It renders its border or underline, fill and text into a picture of
// its own (the object's picture) whenever something changes, and each frame
// draws that picture scaled, turned and sheared about its centre point, with
// the scene's caret in the box's own frame. Scripts read whether the typed
// text is the expected one (Equal, code 113) - the expected answer is the
// object's Info text.
//
// Typing: characters arrive from the keyboard, from the system's input
// method (Vietnamese typing) and from the on-screen keyboard, whose accent
// keys send Backspace and then the accented letter. A key may be changed or
// dropped by the program (OnKeyPressed) and by the OnKeyPress script ($Key);
// NumberInput, ValidChars (stored with "&#n#" escapes) and a 255-character
// limit filter it. A line break is the pair CR LF, which the caret keys,
// Backspace and Delete treat as one. Text that does not fit is cut: wrapped
// mode keeps the lines that fit the height, single-line mode the characters
// that fit the width. OnChanged (custom script 1, event 100) runs whenever
// the text changed. In one-character mode the box holds a single character
// and shows a pulsing frame or a blinking underline while it has the focus.
//
// Units: W and H are the object's size in pixels, B its BorderSize (below 0:
// an underline |B| wide instead of a frame). Texts are measured with the
// box's own text canvas: a bitmap font at scale 1 with UseDibFont (the
// bitmap-font object named by FontName, else the scene's font), otherwise the
// system text layout rendered at scale 2 and halved.
//
// The kind adds nothing to the object record: its settings travel in the
// property text after the base lines. The typed text, ReadOnly, the dotted
// rules, the line height and UseExternalDibFonts are not stored. The editing,
// layout and drawing half lives in vx_textfield_edit.cpp.
//
// The learner's keys are never written to the log outside debug builds.
// User-interface thread only.

#include "base/data_string_list.h"
#include "base/general_types.h"
#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_weak.h"
#include "objects/borrowed_font.h"
#include "objects/custom_macro_slot.h"
#include "objects/own_picture.h"
#include "platform/canvas.h"
#include "platform/types.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TDibCanvas;
class TDibFont;
class TMacroList;
class TVXObjTextfield;

// The program's key filter: may change the key or clear it (0).
using TTextfieldKeyPressedEvent = std::function<void(TVXObjTextfield* Sender, QChar& ch)>;

class TVXObjTextfield : public TVXObjBase, public IVXFontKind, public IDibCanvasControl {
public:
    // The longest text typing makes.
    static constexpr int32_t MaxTypedLength = 255;
    static constexpr float MaxSkewDistance = 89;
    static constexpr float MinScale = 0.01f;
    static constexpr float MaxScale = 5;

    TVXObjTextfield();
    ~TVXObjTextfield() override;
    // The descriptor of kind 31 for the kind table.
    static TVXKindInfo KindInfo();

    // ---- Overridden operations ----
    void SizeChanged() override;
    void UpdateLocalRect() override;
    // Hidden or inactive, the box gives up the scene's focus.
    void SetActive(bool value) override;
    void SetVisible(bool value) override;
    const TVXPropertyTable& PropertyTable() const override;
    // After every line the brushes take the fill, border and blink colours.
    void SetPropertyFromText(const QString& key, const QString& value) override;
    bool GetKeyNeeded() const override { return !FReadOnly; }
    bool GetControlKeysNeeded() const override { return !FReadOnly && !FOneChar; }
    bool GetKeyNumbers() const override { return FNumberInput; }
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void BeforePlay() override;
    // Lays the text out again.
    void Changed() override;
    void SetFocus() override;
    // The scene's caret came with the focus: shown at the field's own height
    // (a line when wrapping, else the box), where FCharPos stands; a
    // one-character box shows none.
    void TakeCaret() override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    bool MouseDown(float x, float y) override;
    void KeyDown(uint16_t key, TShiftState shift) override;
    void KeyPress(QChar key) override;
    void DibFontChanged() override;
    void ClearMacros() override;
    uint16_t GetCustomMacroCount() const override { return 1; }
    TMacroList* GetCustomMacroIndex(int32_t index) const override;
    QString GetCustomMacroName(int32_t index) const override;
    QString GetCustomMacroPrototype(int32_t index) const override;
    bool SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list) override;

    // ---- IVXFontKind, IDibCanvasControl ----
    TVXKindFont KindFont() const override;
    TBitmap* GetBitmap() override;
    QString GetText() override { return FBuffer; }
    void SetText(const QString& value) override;

    // ---- The answer ----
    // Whether the typed text is the expected answer (Info).
    bool Equal() const;
    // The English form of an answer: line breaks as blanks, ! , . : ; dropped
    // (a blank in their place between words), apostrophes made "'", " 's" joined.
    static QString CleanEnglishAnswer(const QString& s);
    // The text without blanks, read as a number ("." or ","); 0 when not one.
    double NumberValue() const;
    void SetNumberValue(double value);

    // ---- Setters with their side effects ----
    void SetFontName(const QString& value);
    void SetFontSize(int32_t value);
    void SetFontBold(bool value);
    void SetFontItalic(bool value);
    void SetFontColor(uint32_t value);
    void SetUseDibFont(bool value);
    void SetBorderSize(int32_t value);
    void SetBorderColor(uint32_t value);
    // Below 0 becomes 0.
    void SetRoundSize(int32_t value);
    void SetFill(bool value);
    void SetFillColor(uint32_t value);
    void SetAlignment(int32_t value);
    void SetOutline(bool value);
    void SetOutlineColor(uint32_t value);
    void SetShadow(bool value);
    void SetShadowColor(uint32_t value);
    void SetOneChar(bool value);
    void SetWrapText(bool value);
    void SetDrawDots(bool value);
    void SetDotsColor(uint32_t value);
    void SetBlinkColor(uint32_t value);
    // Keeps the stored form and its unescaped characters.
    void SetValidChars(const QString& value);
    const QString& ValidChars() const { return FValidChars; }
    // Keeps the first character only.
    void SetDecimalSepChar(const QString& value);
    void SetAngle(float value);
    void SetCenterX(float value);
    void SetCenterY(float value);
    void SetSkew(bool value);
    void SetSkewOrientation(int32_t value);
    // Kept within -89 .. 89.
    void SetSkewDistance(float value);
    // Kept within 0.01 .. 5; with Proportional the other scale follows.
    void SetScaleX(float value);
    void SetScaleY(float value);

    // ---- Editing, layout and drawing (vx_textfield_edit.cpp) ----
    // The bitmap font named by FontName (or the scene's), and its ascent.
    void ResolveFont();
    void ApplyFont();
    // Breaks the text into lines; cuts what does not fit; renders.
    void Layout();
    void Render();
    void DrawContent();
    void DrawTextLine(float y, const QString& s);
    void DrawOneChar(const QString& s);
    void DrawDotRules();
    // The line holding a caret index.
    int32_t LineOfChar(int32_t p) const;
    void UpdateCaret();
    void PlaceCaret();
    // A point of the text area (pixels from the box's corner).
    void CaretToPoint(int32_t x, int32_t y);
    bool ValidKey(QChar ch) const;
    void DeleteBackward();
    void DeleteForward();
    // The line height in pixels.
    float LineHeight() const;
    // The caret's height: one line of text (no taller than the box).
    int32_t CaretLineHeight() const;
    // The top of the one line of a box without wrapping (the text is
    // centred in the box's height).
    float SingleLineTop() const;
    // The width of a text in the box's current font.
    float TextWidthOf(const QString& s) const;
    // The bitmap font in use (borrowed), or none.
    TDibFont* CurrentFont() const;
    // The offset of a line's text inside the text area for the alignment.
    float AlignOffset(const QString& line) const;
    // A scene point in the box's own unscaled, unturned, unsheared frame.
    TPointF AbsolutePoint(float x, float y) const;
    TDibCanvas& DibCanvas() const { return *FDibCanvas; }
    TDibObject* Picture() const { return FDibText.Get(); }
    const TDataStringList& Lines() const { return FLines; }
    const QString& Buffer() const { return FBuffer; }
    int32_t CharPos() const { return FCharPos; }
    void SetCharPos(int32_t value) { FCharPos = value; }
    TPoint CaretPosition() const { return FCaretPos; }

    // ---- Fields, named as the data model names them ----
    QString FBuffer;
    int32_t FCharPos = 0;
    TPoint FCaretPos;
    TDataStringList FLines;
    QString FFontName = QStringLiteral("Times New Roman");
    int16_t FSize = 14;
    bool FBold = true;
    bool FItalic = false;
    uint32_t FColor = 0;
    bool FOutline = false;
    uint32_t FOutColor = 0x00FFFFFF;
    bool FShadow = false;
    uint32_t FShadColor = 0;
    bool FUseDibFont = false;
    bool FExternalDibFont = false;
    int32_t FAscent = 0;
    int16_t FBorderSize = 1;
    uint32_t FBorderColor = 0;
    int32_t FRoundSize = 0;
    bool FFill = true;
    uint32_t FFillColor = 0x00FFFFFF;
    int16_t FAlign = 0;
    bool FOneChar = false;
    bool FWrapText = true;
    bool FUpperCase = false;
    bool FCaseSensitive = false;
    bool FIgnoreSigns = true;
    bool FEnglish = false;
    bool FEnableEnterKey = false;
    bool FReadOnly = false;
    QString FValidChars;
    QString FTempValidChars;
    bool FNumberInput = false;
    QString FDecimalSepChar;
    uint32_t FBlinkColor = 255;
    bool FLineBlink = false;
    int32_t FBlinkCount = 0;
    int32_t FBlinkDelta = 1;
    bool FDrawDots = false;
    uint32_t FDotColor = 0xBE8634;
    int32_t FLineHeight = 0;
    bool FByPixel = false;
    TPointF FCenter {0.5f, 0.5f};
    float FAngle = 0;
    float FScaleX = 1;
    float FScaleY = 1;
    bool FProportional = false;
    bool FSkew = false;
    uint8_t FSkewOrient = 0;
    float FSkewDistance = 0;
    TBrush FBrush;
    TStrokeBrush FBorderStroke;
    TStrokeBrush FStroke;
    TTextfieldKeyPressedEvent FOnKeyPressed;

private:
    void MakeStrokes(bool dottedFocus);
    void Recolor();
    // Sizes the picture to W x H when both are above 0 (none otherwise).
    void SizePicture();
    // Runs OnChanged when the text differs from old.
    void TextChangedFrom(const QString& old);
    // Runs the OnKeyPress script with the key in $Key; answers the key it left.
    QChar RunKeyScript(QChar key);
    // Keeps the caret inside the text and off the middle of a CR LF.
    void ClampCharPos();

    std::unique_ptr<TDibCanvas> FDibCanvas;
    TOwnPicture FDibText;
    TCustomMacroSlot macroChanged;
    // The bitmap font in use: borrowed from a font object, or the scene's.
    TBorrowedFont FFont;
};

} // namespace mirelo
