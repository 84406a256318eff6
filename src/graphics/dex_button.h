#pragma once

// Picture buttons and panels.
//
// TDexButton is a self-drawn push button: a background (a rounded rectangle or
// a circle, filled and outlined in per-state colours), a picture from its own
// DEX glyph or from a TDEXImage component (one picture for every state or one
// per state), and a caption in a bitmap font or the system's text layout. The
// four looks (normal, pressed, hot, disabled) are rendered once into cached
// bitmaps at twice the display size (the content scale) and drawn scaled into
// the control. A button without caption whose picture fills it (blTwoPic)
// draws its picture directly instead.
//
// TAdvPanel is a rectangle shape whose bitmap fill is tiled at the bitmap's own
// size, and whose OnPaint handler, when set, replaces all of its painting.

#include "platform/control.h"
#include "platform/font.h"
#include "platform/shapes.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo {

class TBitmap;
class TCanvas;
class TDEXBitmap;
class TDEXImage;
class TDibFont;

// The eight colours of a picture button, in the TColor form (red in the low
// byte). Every setter stores a different value and then calls OnChanged.
class TDexButtonColorSettings : public TObject {
public:
    TColor BackColor() const { return FBackColor; }
    TColor OutlineColor() const { return FOutlineColor; }
    TColor HighlightColor() const { return FHighlightColor; }
    TColor HighOutlineColor() const { return FHighOutlineColor; }
    TColor TextNormal() const { return FNormalColor; }
    TColor TextPressed() const { return FPressedColor; }
    TColor TextHot() const { return FHotColor; }
    TColor TextDisabled() const { return FDisableColor; }
    void SetBackColor(TColor value) { Set(FBackColor, value); }
    void SetOutlineColor(TColor value) { Set(FOutlineColor, value); }
    void SetHighlightColor(TColor value) { Set(FHighlightColor, value); }
    void SetHighOutlineColor(TColor value) { Set(FHighOutlineColor, value); }
    void SetTextNormal(TColor value) { Set(FNormalColor, value); }
    void SetTextPressed(TColor value) { Set(FPressedColor, value); }
    void SetTextHot(TColor value) { Set(FHotColor, value); }
    void SetTextDisabled(TColor value) { Set(FDisableColor, value); }

    std::function<void()> OnChanged;

private:
    void Set(TColor& field, TColor value)
    {
        if (field == value)
            return;
        field = value;
        if (OnChanged)
            OnChanged();
    }

    TColor FBackColor = 0xFFFFFF;
    TColor FOutlineColor = 0x000000;
    TColor FHighlightColor = 0xC00000;
    TColor FHighOutlineColor = 0xC00000;
    TColor FNormalColor = 0x000000;
    TColor FPressedColor = 0xFFFFFF;
    TColor FHotColor = 0xE00000;
    TColor FDisableColor = 0xC0C0C0;
};

enum class TButtonTextAlign : uint8_t { baLeft, baCenter, baRight, baTop, baBottom };

// blTwoPic: the picture fills the button, the caption lies over it; the others
// put the picture beside the caption (the wrap layouts word-wrap it).
enum class TPicButtonLayout : uint8_t { blTwoPic, blLeft, blRight, blTop, blBottom, blWrapLeft, blWrapRight };

// Button states, also the state byte handed to OnDrawItem.
enum TDexButtonState : uint8_t { bsNormal = 0, bsPressed = 1, bsDisabled = 2, bsHot = 3 };

// Draws one state's look into the canvas of its cached bitmap (pixels at the
// content scale).
using TDexButtonDrawItem = std::function<void(TObject* Sender, TCanvas& ACanvas, uint8_t state)>;

class TDexButton : public TControl {
public:
    explicit TDexButton(TComponent* AOwner = nullptr);
    ~TDexButton() override;

    // The state picture index for state s (TDexButtonState) with n pictures.
    static int32_t StateIndex(uint8_t s, int32_t n);

    // Frees the cached looks and repaints (not while loading).
    void Refresh();
    // Empties the own glyph and frees the cached looks without running the
    // picture handler.
    void ReleaseResources();
    void SetSensitiveRegion(const TRect& Rt) { FSensitiveRegion = Rt; }
    TRect SensitiveRegion() const { return FSensitiveRegion; }

    // While the button is read from a form (IsLoading) it neither refreshes
    // nor handles glyph changes; once read, it runs the picture handler.

    // The state the button shows now: disabled, else pressed, else hot (the
    // pointer over it), else normal.
    uint8_t CurrentState() const;

    // --- caption ------------------------------------------------------------
    const QString& Text() const { return FText; }
    void SetText(const QString& text);
    // The caption font (size 12 at creation); a change refreshes.
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }

    // --- properties -----------------------------------------------------------
    bool DisableNeeded() const { return FDisableNeeded; }
    void SetDisableNeeded(bool value) { FDisableNeeded = value; }
    float XRadius() const { return FXRadius; }
    void SetXRadius(float value);
    float YRadius() const { return FYRadius; }
    void SetYRadius(float value);
    uint8_t Corners() const { return FCorners; }
    void SetCorners(uint8_t value);
    TCornerType CornerType() const { return FCornerType; }
    void SetCornerType(TCornerType value);
    // Not owned; the button forgets it when it is freed.
    TDEXImage* Image() const { return FImage; }
    void SetImage(TDEXImage* value);
    TPicButtonLayout GlyphLayout() const { return FLayout; }
    void SetGlyphLayout(TPicButtonLayout value);
    // The own picture.
    TDEXBitmap& Glyph() { return *FBitmap; }
    const TDEXBitmap& Glyph() const { return *FBitmap; }
    // The own picture becomes a copy of value's.
    void SetGlyph(const TDEXBitmap& value);
    // At least 1.
    int32_t GlyphCount() const { return FNumGlyph; }
    void SetGlyphCount(int32_t value);
    int32_t GlyphMargin() const { return FMargin; }
    void SetGlyphMargin(int32_t value);
    // Pixels of the picture per display unit, 1..5.
    float GlyphScale() const { return FDexScale; }
    void SetGlyphScale(float value);
    TButtonTextAlign Alignment() const { return FAlign; }
    void SetAlignment(TButtonTextAlign value);
    bool Outline() const { return FHasOutline; }
    void SetOutline(bool value);
    // 1..6 display units.
    int32_t OutlineWidth() const { return FLineWidth; }
    void SetOutlineWidth(int32_t value);
    bool AlphaSensitive() const { return FAlphaSensitive; }
    void SetAlphaSensitive(bool value) { FAlphaSensitive = value; }
    bool UseDibFont() const { return FUseDibFont; }
    void SetUseDibFont(bool value);
    // Fill the background in every state (pressed and hot are always filled).
    bool Fill() const { return FFill; }
    void SetFill(bool value);
    bool CircleShape() const { return FCircle; }
    void SetCircleShape(bool value);
    // 0..1.
    float TextOpacity() const { return FFontOpacity; }
    void SetTextOpacity(float value);
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool value);
    TDexButtonColorSettings& Colors() { return *FColors; }
    const TDexButtonColorSettings& Colors() const { return *FColors; }
    // The opacity of the disabled look when no disabled bitmap exists, and of
    // the glyph in the disabled look; 0..1.
    float DisabledOpacity() const { return FDisabledOpacity; }
    void SetDisabledOpacity(float value);
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool value) { FHotTrack = value; }
    float ContentScale() const { return FContentScale; }

    TDexButtonDrawItem OnDrawItem;

    // The glyph size in display units (see the picture sources above).
    TSizeF GlyphSize() const;
    // The cached look of a state; null before the first paint and after a refresh.
    const TBitmap* StateBitmap(uint8_t state) const;

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;

protected:
    void Paint(TCanvas& canvas) override;
    void Resize() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;
    void EnabledChanged() override;

private:
    // The holder pictures come from when rendering: the image's, else the own glyph.
    const TDEXBitmap* RenderSource() const;
    // The holder a directly drawn button shows: the own glyph, else the image's.
    const TDEXBitmap* DirectSource() const;
    void PictureChanged();
    void RenderStateBitmaps();
    void RenderState(TCanvas& canvas, uint8_t s, const TDEXBitmap* source);
    void DrawBackground(TCanvas& canvas, uint8_t s);
    void DrawGlyph(TCanvas& canvas, const TDEXBitmap& holder, float x, float y, int32_t k, float o);
    void PlaceGlyph(TCanvas& canvas, const TDEXBitmap& holder, float x, float y, int p, float o);
    void DrawStateGlyph(TCanvas& canvas, const TDEXBitmap& holder, uint8_t s);
    void DrawCaption(TCanvas& canvas, uint8_t s);
    float WriteCaption(TCanvas& canvas, TColor color, TRectF rect, uint16_t options);
    void DrawDirect(TCanvas& canvas, uint8_t s);
    void ReleaseDibFont();
    void FreeStateBitmaps();

    TDibFont* FDibFont = nullptr;
    float FDexScale = 1;
    float FContentScale;
    std::unique_ptr<TDexButtonColorSettings> FColors;
    int32_t FLineWidth = 1;
    bool FFill = false;
    bool FHasOutline = true;
    bool FCircle = false;
    float FYRadius = 0;
    float FXRadius = 0;
    uint8_t FCorners = crAll;
    TCornerType FCornerType = TCornerType::Round;
    std::unique_ptr<TDEXBitmap> FBitmap;
    TDEXImage* FImage = nullptr;
    // The same object as FImage, kept as its bases for comparisons while it is
    // being destroyed.
    TComponent* FImageComponent = nullptr;
    TObject* FImageObject = nullptr;
    int32_t FNumGlyph = 1;
    bool FHotTrack = true;
    TButtonTextAlign FAlign = TButtonTextAlign::baCenter;
    int32_t FMargin = 4;
    TPicButtonLayout FLayout = TPicButtonLayout::blTwoPic;
    bool FAlphaSensitive = true;
    TRect FSensitiveRegion;
    bool FOwnerDraw = false;
    bool FUseDibFont = false;
    float FFontOpacity = 1;
    float FDisabledOpacity = 1;
    bool FLeftDown = false;
    // bmNormal, bmPressed, bmDisabled, bmHot, indexed by state.
    std::array<std::unique_ptr<TBitmap>, 4> FStateBitmaps;
    bool FDisableNeeded = false;
    bool FEnableBitmapChanged = true;
    bool FDestroying = false;
    QString FText;
    TFont FFont;
    int32_t FSubscription = 0;
    // Expires with the button: event handlers called from the mouse handlers
    // may free it.
    std::shared_ptr<int> FLife = std::make_shared<int>(0);
};

class TAdvPanel : public TRectangle {
public:
    explicit TAdvPanel(TComponent* owner = nullptr);

    // The rectangle's painting with the bitmap fill tiled at the bitmap's own
    // size: round(width / bitmap width) + 1 columns by round(height / bitmap
    // height) + 1 rows from the panel's origin, clipped to the fill rectangle.
    void DoDefaultPaint(TCanvas& canvas);
    bool Preparing() const { return FPreparing; }

protected:
    // An OnPaint handler replaces all painting and runs once per paint.
    void DoPaint(TCanvas& canvas) override;
    void Paint(TCanvas& canvas) override;
    void FillChanged() override;
    void StrokeChanged() override;

private:
    bool FPreparing = false;
};

} // namespace mirelo
