/*
 * Implements a picture button and a rectangle panel that can tile a bitmap fill. The button draws
 * each of its four looks (normal, pressed, hot, disabled) once into an off-screen bitmap at the
 * content scale, then paints the look of the current state. Property setters store a value and
 * call Refresh, which drops the cached looks. The next Paint then rebuilds them through
 * RenderStateBitmaps, RenderState, DrawBackground, DrawStateGlyph or DrawGlyph, and DrawCaption.
 * The glyph comes from the button's own bitmap or from a linked image component. PictureChanged
 * works out the cell count again and, in the two-picture layout, the button size.
 */
#include "graphics/dex_button.h"

#include "base/general_types.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dex_frame_list.h"
#include "graphics/dib_font.h"
#include "graphics/dib_font_manager.h"
#include "graphics/graphics_log.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace mirelo {

namespace {

TRectF Inset(const TRectF& r, float d) { return { r.Left + d, r.Top + d, r.Right - d, r.Bottom - d }; }
TRectF Scaled(const TRectF& r, float k) { return { r.Left * k, r.Top * k, r.Right * k, r.Bottom * k }; }

// The order the looks are rendered in.
constexpr uint8_t kRenderOrder[4] = { bsNormal, bsPressed, bsHot, bsDisabled };

} // namespace

// TDexButton

TDexButton::TDexButton(TComponent* AOwner)
    : TControl(AOwner)
    , FContentScale(DefaultCanvasScale)
    , FColors(std::make_unique<TDexButtonColorSettings>())
    , FBitmap(std::make_unique<TDEXBitmap>())
{
    // The button captures the mouse and never takes keyboard focus.
    SetAutoCapture(true);
    SetCanFocus(false);
    FFont.SetSize(12);
    // Font changes made while loading are left to Loaded, which runs PictureChanged and so Refresh
    // once.
    FFont.OnChanged = [this] {
        if (!IsLoading())
            Refresh();
    };
    FColors->OnChanged = [this] { Refresh(); };
    FBitmap->OnChanged = [this](TObject*) {
        if (!IsLoading())
            PictureChanged();
    };
    // A picture message counts only when its sender is the linked image component.
    FSubscription = TMessageManager::DefaultManager().SubscribeToMessage<TDexImageMessage>(
        [this](TObject* Sender, const TMessageBase&) {
            if (Sender && Sender == FImageObject)
                PictureChanged();
        });
    SetSize(64, 25);
}

TDexButton::~TDexButton()
{
    // FDestroying stops PictureChanged and MouseUp from working on a button that is going away.
    // The subscription and the change callbacks are dropped so nothing calls back into it.
    FDestroying = true;
    TMessageManager::DefaultManager().Unsubscribe(FSubscription);
    ReleaseDibFont();
    FBitmap->OnChanged = nullptr;
    FFont.OnChanged = nullptr;
    FColors->OnChanged = nullptr;
}

// Maps a state to a cell for n cells. With 4 or more cells, a state not past bsHot is its own
// cell, and any other state uses cell 0. With 3 cells, pressed is cell 1 and disabled is cell 2.
// With 2 cells, pressed and disabled share cell 1. One cell serves every state.
int32_t TDexButton::StateIndex(uint8_t s, int32_t n)
{
    if (n >= 4)
        return s <= bsHot ? s : 0;
    if (n == 3)
        return s == bsPressed ? 1 : s == bsDisabled ? 2 : 0;
    if (n == 2)
        return (s == bsPressed || s == bsDisabled) ? 1 : 0;
    return 0;
}

uint8_t TDexButton::CurrentState() const
{
    // Disabled wins over pressed, and pressed wins over hot.
    if (!AbsoluteEnabled())
        return bsDisabled;
    if (IsPressed())
        return bsPressed;
    if (IsMouseOver())
        return bsHot;
    return bsNormal;
}

void TDexButton::FreeStateBitmaps()
{
    for (auto& bm : FStateBitmaps)
        bm.reset();
}

void TDexButton::Refresh()
{
    if (IsLoading())
        return;
    // Dropping the cached looks makes the next Paint render all four again.
    FreeStateBitmaps();
    Repaint();
}

void TDexButton::ReleaseResources()
{
    // The handler flag is off while the own glyph is cleared, so PictureChanged does not run
    // during the release.
    FEnableBitmapChanged = false;
    FBitmap->Clear();
    FreeStateBitmaps();
    FEnableBitmapChanged = true;
}

void TDexButton::Loaded()
{
    TControl::Loaded();
    PictureChanged();
}

const TBitmap* TDexButton::StateBitmap(uint8_t state) const
{
    // A state outside the cache answers null instead of indexing past it.
    return state < FStateBitmaps.size() ? FStateBitmaps[state].get() : nullptr;
}

// --- properties ---------------------------------------------------------------

void TDexButton::SetText(const QString& text)
{
    if (text == FText)
        return;
    FText = text;
    if (!IsLoading())
        Refresh();
}

void TDexButton::SetXRadius(float value)
{
    // Non-finite radii are ignored, and a change smaller than 0.0001 does not count.
    if (!std::isfinite(value) || std::fabs(value - FXRadius) < 0.0001f)
        return;
    FXRadius = value;
    Refresh();
}

void TDexButton::SetYRadius(float value)
{
    if (!std::isfinite(value) || std::fabs(value - FYRadius) < 0.0001f)
        return;
    FYRadius = value;
    Refresh();
}

void TDexButton::SetCorners(uint8_t value)
{
    // Bits outside crAll are cleared before the comparison.
    value &= crAll;
    if (value == FCorners)
        return;
    FCorners = value;
    Refresh();
}

void TDexButton::SetCornerType(TCornerType value)
{
    if (value == FCornerType)
        return;
    FCornerType = value;
    Refresh();
}

void TDexButton::SetImage(TDEXImage* value)
{
    if (value != FImage) {
        // The free-notification links to the old component are removed in both directions before
        // the new one is linked.
        if (FImageComponent) {
            FImageComponent->RemoveFreeNotification(this);
            RemoveFreeNotification(FImageComponent);
        }
        FImage = value;
        FImageComponent = value;
        FImageObject = value;
        if (value)
            value->FreeNotification(this);
    }
    // The own glyph goes without a run of the picture handler of its own.
    FEnableBitmapChanged = false;
    FBitmap->Clear();
    FEnableBitmapChanged = true;
    if (FImage) {
        // An image component gives at least one cell, and a component scale other than 1 becomes
        // the glyph scale.
        FNumGlyph = std::max(1, FImage->Count());
        if (FImage->Scale() != 1)
            SetGlyphScale(FImage->Scale());
    }
    PictureChanged();
}

void TDexButton::SetGlyphLayout(TPicButtonLayout value)
{
    if (value == FLayout)
        return;
    FLayout = value;
    Refresh();
}

void TDexButton::SetGlyph(const TDEXBitmap& value)
{
    if (&value == FBitmap.get())
        return;
    FBitmap->Assign(&value); // its change event runs the picture handler
}

void TDexButton::SetGlyphCount(int32_t value)
{
    // When the own glyph has a frame table, its frame count fixes the cell count and the requested
    // value is ignored.
    if (FBitmap->FrameCount() > 0) {
        FNumGlyph = FBitmap->FrameCount();
        return;
    }
    value = std::max(1, value);
    if (value == FNumGlyph)
        return;
    FNumGlyph = value;
    PictureChanged();
}

void TDexButton::SetGlyphMargin(int32_t value)
{
    value = std::max(0, value);
    if (value == FMargin)
        return;
    FMargin = value;
    Refresh();
}

void TDexButton::SetGlyphScale(float value)
{
    if (std::isnan(value))
        return;
    // The glyph scale is kept within 1 to 5 and passed on to the own bitmap.
    value = EnsureRange(value, 1.0f, 5.0f);
    if (value == FDexScale)
        return;
    FDexScale = value;
    FBitmap->SetScale(value);
    PictureChanged();
}

void TDexButton::SetAlignment(TButtonTextAlign value)
{
    if (value == FAlign)
        return;
    FAlign = value;
    Refresh();
}

void TDexButton::SetOutline(bool value)
{
    if (value == FHasOutline)
        return;
    FHasOutline = value;
    Refresh();
}

void TDexButton::SetOutlineWidth(int32_t value)
{
    // The outline width is kept within 1 to 6.
    value = EnsureRange(value, 1, 6);
    if (value == FLineWidth)
        return;
    FLineWidth = value;
    Refresh();
}

void TDexButton::SetUseDibFont(bool value)
{
    if (value == FUseDibFont)
        return;
    FUseDibFont = value;
    // Changing the font kind drops the bitmap font, so RenderStateBitmaps builds the matching one.
    ReleaseDibFont();
    Refresh();
}

void TDexButton::SetFill(bool value)
{
    if (value == FFill)
        return;
    FFill = value;
    Refresh();
}

void TDexButton::SetCircleShape(bool value)
{
    if (value == FCircle)
        return;
    if (value) {
        // Turning the circle on squares the control to its shorter side; turning it off leaves the
        // size as it is.
        const float side = std::min(Width(), Height());
        SetSize(side, side);
    }
    FCircle = value;
    Refresh();
}

void TDexButton::SetTextOpacity(float value)
{
    if (std::isnan(value))
        return;
    value = EnsureRange(value, 0.0f, 1.0f);
    if (value == FFontOpacity)
        return;
    FFontOpacity = value;
    Refresh();
}

void TDexButton::SetOwnerDraw(bool value)
{
    if (value == FOwnerDraw)
        return;
    FOwnerDraw = value;
    Refresh();
}

void TDexButton::SetDisabledOpacity(float value)
{
    if (std::isnan(value))
        return;
    value = EnsureRange(value, 0.0f, 1.0f);
    if (value == FDisabledOpacity)
        return;
    FDisabledOpacity = value;
    Refresh();
}

// --- pictures -------------------------------------------------------------------

const TDEXBitmap* TDexButton::RenderSource() const
{
    // Rendering prefers the linked image component, while DirectSource below prefers the own
    // glyph.
    if (FImage && !FImage->IsEmpty())
        return &FImage->DEXBitmap();
    if (!FBitmap->Empty())
        return FBitmap.get();
    return nullptr;
}

const TDEXBitmap* TDexButton::DirectSource() const
{
    if (!FBitmap->Empty())
        return FBitmap.get();
    if (FImage && !FImage->IsEmpty())
        return &FImage->DEXBitmap();
    return nullptr;
}

TSizeF TDexButton::GlyphSize() const
{
    if (FBitmap->Empty()) {
        if (!FImage)
            return {};
        return { float(FImage->Width()), float(FImage->Height()) };
    }
    // Frame sizes are divided by the glyph scale. A plain strip is split into FNumGlyph equal
    // cells of whole pixels, so 100 wide with 3 cells gives cells of 33.
    if (FBitmap->FrameCount() > 0)
        return { float(FBitmap->FrameWidth()) / FDexScale, float(FBitmap->FrameHeight()) / FDexScale };
    return { float(FBitmap->Width() / std::max(1, FNumGlyph)), float(FBitmap->Height()) };
}

void TDexButton::PictureChanged()
{
    if (!FEnableBitmapChanged || FDestroying)
        return;
    // BeginUpdate keeps the SetSize below from refreshing through Resize, so Refresh runs once
    // before EndUpdate.
    BeginUpdate();
    bool hasPicture = false;
    if (!FBitmap->Empty()) {
        // The own glyph takes precedence: its frame count, or 1 for a strip, becomes the cell
        // count.
        FNumGlyph = FBitmap->FrameCount() > 0 ? FBitmap->FrameCount() : 1;
        hasPicture = true;
    } else if (FImage && !FImage->IsEmpty()) {
        FNumGlyph = std::max(1, FImage->Count());
        hasPicture = true;
    }
    // In the two-picture layout the button takes the size of one cell.
    if (hasPicture && FLayout == TPicButtonLayout::blTwoPic) {
        const TSizeF size = GlyphSize();
        SetSize(size.Width, size.Height);
    }
    Refresh();
    EndUpdate();
}

// --- input ------------------------------------------------------------------------

void TDexButton::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // A second press while the left button is still down is ignored.
    if (FLeftDown)
        return;
    if (Button == TMouseButton::Left)
        FLeftDown = true;
    // The base handler can run user handlers. The weak copy of FLife is checked afterwards, and
    // once it has expired the button is left alone.
    const std::weak_ptr<int> life = FLife;
    TControl::MouseDown(Button, Shift, X, Y);
    if (!life.expired())
        Repaint();
}

void TDexButton::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    const std::weak_ptr<int> life = FLife;
    TControl::MouseUp(Button, Shift, X, Y);
    // FLeftDown is cleared only on a left release, and only after the base handler has run.
    if (life.expired() || FDestroying)
        return;
    if (Button == TMouseButton::Left)
        FLeftDown = false;
    Repaint();
}

void TDexButton::DoMouseEnter()
{
    TControl::DoMouseEnter();
    Repaint();
}

void TDexButton::DoMouseLeave()
{
    TControl::DoMouseLeave();
    Repaint();
}

void TDexButton::EnabledChanged()
{
    TControl::EnabledChanged();
    Repaint();
}

void TDexButton::Resize()
{
    TControl::Resize();
    // A resize made between BeginUpdate and EndUpdate does not rebuild the looks.
    if (!IsUpdating())
        Refresh();
}

// A freed picture component is forgotten; the looks drawn from it go too.
void TDexButton::Notification(TComponent* component, TOperation operation)
{
    TControl::Notification(component, operation);
    if (operation == TOperation::Remove && component && component == FImageComponent) {
        FImage = nullptr;
        FImageComponent = nullptr;
        FImageObject = nullptr;
        Refresh();
    }
}

// --- painting ---------------------------------------------------------------------

void TDexButton::Paint(TCanvas& canvas)
{
    // When an OnPainting handler is set, the button paints nothing itself.
    if (OnPainting)
        return;
    const uint8_t s = CurrentState();
    // Without a caption, the two-picture layout bypasses the cached looks.
    if (FText.isEmpty() && FLayout == TPicButtonLayout::blTwoPic) {
        DrawDirect(canvas, s);
        return;
    }
    // The normal look stands for the whole cache: if it is missing, all four looks are rendered
    // again. If rendering still gives none, nothing is painted.
    if (!FStateBitmaps[bsNormal])
        RenderStateBitmaps();
    const TBitmap* normal = FStateBitmaps[bsNormal].get();
    if (!normal)
        return;
    const TBitmap* look = normal;
    float opacity = AbsoluteOpacity();
    switch (s) {
    case bsPressed:
        // A missing look falls back to the normal one at reduced opacity: 0.6 for pressed,
        // FDisabledOpacity for disabled.
        if (FStateBitmaps[bsPressed])
            look = FStateBitmaps[bsPressed].get();
        else
            opacity *= 0.6f;
        break;
    case bsDisabled:
        if (FStateBitmaps[bsDisabled])
            look = FStateBitmaps[bsDisabled].get();
        else
            opacity *= FDisabledOpacity;
        break;
    case bsHot:
        // With touch tracking the hot look is not used, so the normal look shows.
        if (!HasTouchTracking() && FStateBitmaps[bsHot])
            look = FStateBitmaps[bsHot].get();
        break;
    default:
        break;
    }
    // The look was rendered at the content scale; drawing it into the local rectangle brings it
    // back to display size.
    canvas.DrawBitmap(*look, { 0, 0, float(look->Width()), float(look->Height()) }, LocalRect(), opacity, false);
}

// Without caption, a button whose picture fills it shows the state's picture
// itself. A strip without frame table shows cell k of GlyphCount equal cells.
void TDexButton::DrawDirect(TCanvas& canvas, uint8_t s)
{
    const TDEXBitmap* holder = DirectSource();
    if (!holder)
        return;
    const int32_t n = std::max(1, FNumGlyph);
    const int32_t k = StateIndex(s, n);
    // A single picture has no pressed or disabled cell, so in those states it is dimmed to 0.6
    // instead.
    const float opacity = AbsoluteOpacity() * ((n == 1 && (s == bsPressed || s == bsDisabled)) ? 0.6f : 1.0f);
    const TDibObject* dib = holder->DEX();
    // Frame tables, single pictures and holders without a DEX are all drawn through the holder's
    // DrawFrame.
    if (holder->FrameCount() > 0 || n == 1 || !dib) {
        holder->DrawFrame(canvas, 0, 0, k, opacity, 1);
        return;
    }
    const TBitmap* image = dib->Image();
    // Example: a strip 120 wide with 3 cells gives c = 40. Pressed is then k = 1, so the source
    // runs from x 40 to 80 and is drawn 40 / scale wide.
    const int32_t c = dib->Width() / n;
    const int32_t h = dib->Height();
    if (!image || c <= 0 || h <= 0 || !(holder->Scale() > 0))
        return;
    const float scale = holder->Scale();
    canvas.DrawBitmap(*image, { float(k * c), 0, float(k * c + c), float(h) },
        { 0, 0, float(c) / scale, float(h) / scale }, opacity, false);
}

void TDexButton::ReleaseDibFont()
{
    if (!FDibFont)
        return;
    DibFontManager()->DeleteFont(FDibFont);
    FDibFont = nullptr;
}

void TDexButton::RenderStateBitmaps()
{
    if (!FColors)
        return;
    // The caption's bitmap font is made at the content-scaled size, so 12 at scale 2 asks for 24.
    // If it fails, the failure is only logged, FDibFont stays null, and WriteCaption uses its
    // text-layout path.
    if (!FText.isEmpty() && FUseDibFont) {
        ReleaseDibFont();
        try {
            const TFontStyles style = FFont.Style();
            FDibFont = DibFontManager()->CreateFont(
                FFont.Family(), Round(FFont.Size() * FContentScale), (style & fsBold) != 0, (style & fsItalic) != 0);
        } catch (const std::exception& e) {
            qCWarning(lcGraphics) << "picture button: bitmap font" << FFont.Family() << "not loaded:" << e.what();
            FDibFont = nullptr;
        }
    }
    // With an OnPainting handler nothing is cached, and the bitmap font is released at once.
    if (OnPainting) {
        FreeStateBitmaps();
        ReleaseDibFont();
        return;
    }
    const int32_t w = Round(double(Width()) * FContentScale);
    const int32_t h = Round(double(Height()) * FContentScale);
    // An empty or oversized bitmap leaves the cache empty, so Paint draws nothing.
    if (w <= 0 || h <= 0 || !TBitmap::SizeAllowed(w, h)) {
        FreeStateBitmaps();
        ReleaseDibFont();
        return;
    }
    const TDEXBitmap* source = RenderSource();
    // All four looks use the same source and font. Each canvas is closed before its bitmap goes
    // into the cache.
    for (uint8_t s : kRenderOrder) {
        auto bm = std::make_unique<TBitmap>(w, h);
        {
            TBitmapCanvas canvas(*bm, TCanvasQuality::HighQuality);
            RenderState(canvas, s, source);
        }
        FStateBitmaps[s] = std::move(bm);
    }
    // The bitmap font lives only while the looks are being rendered.
    ReleaseDibFont();
}

void TDexButton::RenderState(TCanvas& canvas, uint8_t s, const TDEXBitmap* source)
{
    if (!canvas.BeginScene())
        return;
    canvas.Clear(0);
    // An owner-draw handler replaces the whole look, caption included.
    if (FOwnerDraw && OnDrawItem) {
        OnDrawItem(this, canvas, s);
    } else {
        if (!source) {
            DrawBackground(canvas, s);
        } else if (FLayout != TPicButtonLayout::blTwoPic) {
            DrawBackground(canvas, s);
            DrawStateGlyph(canvas, *source, s);
        } else {
            // In the two-picture layout the picture is the whole look, one cell per state.
            DrawGlyph(canvas, *source, 0, 0, StateIndex(s, FNumGlyph), 1);
        }
        if (!FText.isEmpty())
            DrawCaption(canvas, s);
    }
    canvas.EndScene();
}

void TDexButton::DrawBackground(TCanvas& canvas, uint8_t s)
{
    // Pressed and hot use the highlight colours and are always filled; other states are filled
    // only when FFill is set.
    const bool high = s == bsPressed || s == bsHot;
    const TAlphaColor fillColor = ColorToAlphaColor(high ? FColors->HighlightColor() : FColors->BackColor());
    const TAlphaColor lineColor = ColorToAlphaColor(high ? FColors->HighOutlineColor() : FColors->OutlineColor());
    const float cs = FContentScale;
    // The outline width scales with the content: width 3 at scale 2 is 6 pixels.
    const float thickness = float(FLineWidth) * cs;
    canvas.Fill().Kind = TBrushKind::Solid;
    canvas.Fill().Color = fillColor;
    TStrokeBrush& stroke = canvas.Stroke();
    stroke.Kind = TBrushKind::Solid;
    stroke.Color = lineColor;
    stroke.Thickness = thickness;
    stroke.SetDash(TStrokeDash::Solid);
    stroke.Cap = TStrokeCap::Flat;
    stroke.Join = TStrokeJoin::Miter;
    const bool filled = FFill || high;
    if (FCircle) {
        const float side = std::min(Width(), Height()) * cs;
        const TRectF square { 0, 0, side, side };
        if (filled)
            canvas.FillEllipse(square, 1);
        // The outline is inset by half its thickness so the whole stroke lies inside the shape; a
        // thickness of 6 gives an inset of 3.
        if (FHasOutline)
            canvas.DrawEllipse(Inset(square, thickness / 2), 1);
        return;
    }
    TRectF r = Scaled(LocalRect(), cs);
    if (FHasOutline)
        r = Inset(r, thickness / 2);
    if (filled)
        platform::FillShapeRect(canvas, r, FXRadius * cs, FYRadius * cs, FCorners, FCornerType, 1);
    if (FHasOutline)
        platform::StrokeShapeRect(canvas, r, FXRadius * cs, FYRadius * cs, FCorners, FCornerType, sdAll, 1);
}

// Picture k of the holder at display point (x, y), drawn at the content scale.
// A frame is placed as the holder's DrawFrame places it with the holder's
// scale taken as GlyphScale (the holder itself is not changed: an image
// component's holder is shared). A strip cell is drawn one pixel short of the
// cell on the right and at the bottom.
void TDexButton::DrawGlyph(TCanvas& canvas, const TDEXBitmap& holder, float x, float y, int32_t k, float o)
{
    const TDibObject* dib = holder.DEX();
    if (holder.Empty() || !dib || !dib->Image())
        return;
    const TBitmap& image = *dib->Image();
    const float cs = FContentScale;
    if (dib->FrameCount() > 0) {
        // A frame index out of range falls back to frame 0.
        const int32_t index = (k < 0 || k >= dib->FrameCount()) ? 0 : k;
        const TDexFrameItem* e = dib->GetFrameInfo(index);
        if (!e)
            return;
        // Frame offsets and sizes are in glyph pixels, and f turns them into content pixels:
        // content scale 2 with glyph scale 2 gives f = 1.
        const float f = cs / FDexScale;
        const float left = float(e->Offset.X) * f + x * cs;
        const float top = float(e->Offset.Y) * f + y * cs;
        canvas.DrawBitmap(image,
            { float(e->Position.X), float(e->Position.Y), float(e->Position.X + e->Size.cx),
                float(e->Position.Y + e->Size.cy) },
            { left, top, left + float(e->Size.cx) * f, top + float(e->Size.cy) * f }, o, false);
        return;
    }
    const int32_t n = std::max(1, FNumGlyph);
    const int32_t c = dib->Width() / n;
    const int32_t h = dib->Height();
    // Cells one pixel wide or high, and indexes outside the cells, draw nothing.
    if (c <= 1 || h <= 1 || k < 0 || k >= n)
        return;
    const float g = cs / FDexScale;
    const float left = x * cs;
    const float top = y * cs;
    canvas.DrawBitmap(image, { float(k * c), 0, float(k * c + c - 1), float(h - 1) },
        { left, top, left + float(c - 1) * g, top + float(h - 1) * g }, o, false);
}

void TDexButton::PlaceGlyph(TCanvas& canvas, const TDEXBitmap& holder, float x, float y, int p, float o)
{
    // With several cells, the pressed shift p picks the cell (1 when pressed). A single picture is
    // moved by p pixels instead.
    if (FNumGlyph > 1)
        DrawGlyph(canvas, holder, float(Round(x)), float(Round(y)), p, o);
    else
        DrawGlyph(canvas, holder, float(Round(x) + p), float(Round(y) + p), 0, o);
}

void TDexButton::DrawStateGlyph(TCanvas& canvas, const TDEXBitmap& holder, uint8_t s)
{
    // Pressing moves the glyph one unit right and down; the disabled state draws it at
    // FDisabledOpacity.
    const int p = s == bsPressed ? 1 : 0;
    const TSizeF glyph = GlyphSize();
    const float a = glyph.Width, b = glyph.Height;
    const float w = Width(), h = Height();
    const float m = float(FMargin);
    const float o = s == bsDisabled ? FDisabledOpacity : 1.0f;
    if (FText.isEmpty()) {
        // Without a caption the glyph is centred, and with several cells the state's cell is drawn
        // at full opacity.
        if (FNumGlyph > 1)
            DrawGlyph(canvas, holder, (w - a) / 2, (h - b) / 2, StateIndex(s, FNumGlyph), 1);
        else
            DrawGlyph(canvas, holder, (w - a) / 2 + p, (h - b) / 2 + p, 0, o);
        return;
    }
    float x = 0, y = 0;
    switch (FLayout) {
    case TPicButtonLayout::blLeft:
    case TPicButtonLayout::blWrapLeft:
        x = p + m + 2;
        y = (h - b) / 2 + p;
        break;
    case TPicButtonLayout::blRight:
    case TPicButtonLayout::blWrapRight:
        // Example: width 64, glyph 16, margin 0, not pressed gives x = 64 - 16 - 2 = 46, two units
        // in from the right edge.
        x = w - a - 2 + p - m;
        y = (h - b) / 2 + p;
        break;
    case TPicButtonLayout::blTop:
        x = (w - a) / 2 + p;
        y = p + m + 2;
        break;
    case TPicButtonLayout::blBottom:
        x = (w - a) / 2 + p;
        y = h - b - 2 + p - m;
        break;
    case TPicButtonLayout::blTwoPic:
        // The two-picture layout drew its picture in RenderState already.
        return;
    }
    PlaceGlyph(canvas, holder, x, y, p, o);
}

void TDexButton::DrawCaption(TCanvas& canvas, uint8_t s)
{
    TColor color = FColors->TextNormal();
    if (s == bsPressed)
        color = FColors->TextPressed();
    else if (s == bsDisabled)
        color = FColors->TextDisabled();
    else if (s == bsHot)
        color = FColors->TextHot();
    const bool pressed = s == bsPressed;
    if (FCircle) {
        const float side = std::min(Width(), Height());
        TRectF r { 0, 0, side, side };
        // A pressed circle moves its caption by 2; a pressed rectangle moves it by 1 further down.
        if (pressed)
            r.Offset(2, 2);
        WriteCaption(canvas, color, r, dtoCenter | dtoVCenter);
        return;
    }
    const TSizeF glyph = GlyphSize();
    const float m = float(FMargin);
    TRectF r = LocalRect();
    uint16_t options = dtoLeft | dtoVCenter;
    bool measure = false;
    switch (FLayout) {
    // In the two-picture layout the caption lies over the picture, and only the alignment choice
    // places it.
    case TPicButtonLayout::blTwoPic:
        switch (FAlign) {
        case TButtonTextAlign::baLeft:
            options = dtoLeft | dtoVCenter;
            break;
        case TButtonTextAlign::baRight:
            options = dtoRight | dtoVCenter;
            break;
        case TButtonTextAlign::baBottom:
            options = dtoCenter | dtoBottom;
            break;
        case TButtonTextAlign::baCenter:
        case TButtonTextAlign::baTop:
            options = dtoCenter | dtoVCenter;
            break;
        }
        break;
    case TPicButtonLayout::blLeft:
        r.Left += glyph.Width + m;
        options = dtoLeft | dtoVCenter;
        break;
    case TPicButtonLayout::blRight:
        r.Right -= glyph.Width + m;
        options = dtoLeft | dtoVCenter;
        break;
    case TPicButtonLayout::blWrapLeft:
        r.Left += glyph.Width + m;
        options = dtoLeft | dtoWordBreak;
        measure = true;
        break;
    case TPicButtonLayout::blWrapRight:
        r.Right -= glyph.Width + m;
        options = dtoLeft | dtoWordBreak;
        measure = true;
        break;
    case TPicButtonLayout::blTop:
        r.Top += glyph.Height + m;
        options = dtoCenter | dtoWordBreak;
        // The top and bottom layouts centre the text vertically only when there is no glyph.
        measure = glyph.Height == 0;
        break;
    case TPicButtonLayout::blBottom:
        r.Bottom -= glyph.Height + m;
        options = dtoCenter | dtoWordBreak;
        measure = glyph.Height == 0;
        break;
    }
    r = Inset(r, 2);
    if (pressed)
        r.Offset(1, 1);
    // Wrapped text is measured first, then its rectangle moves down by half the spare height: 40
    // high with 20 of text moves the top down by 10.
    if (measure) {
        const float textHeight = WriteCaption(canvas, color, r, options | dtoCalculate);
        r.Top += (r.Height() - textHeight) / 2;
    }
    WriteCaption(canvas, color, r, options);
}

// Answers the height the caption takes, in display units.
float TDexButton::WriteCaption(TCanvas& canvas, TColor color, TRectF rect, uint16_t options)
{
    const float cs = FContentScale;
    rect = Scaled(rect, cs);
    // The bitmap font draws at most TDibFont::kMaxCount characters. It answers the height it used
    // in content pixels, which is turned back into display units.
    if (FUseDibFont && FDibFont) {
        FDibFont->SetFontColor(color);
        // An opacity of 0.5 becomes 50 on the font's scale of 0 to 100.
        FDibFont->Opacity = uint16_t(EnsureRange(Round(FFontOpacity * 100), 0, 100));
        const int32_t len = int32_t(std::min<qsizetype>(FText.size(), TDibFont::kMaxCount));
        const float used
            = FDibFont->DrawText(&canvas, rect, reinterpret_cast<const char16_t*>(FText.utf16()), len, options);
        return used / cs;
    }
    TTextLayout layout;
    layout.BeginUpdate();
    layout.SetText(FText);
    layout.SetMaxSize({ std::max(0.0f, rect.Width()), std::max(0.0f, rect.Height()) });
    // The top-left is rounded to whole content pixels and then moved by half a pixel.
    layout.SetTopLeft({ float(Round(rect.Left)) + 0.5f, float(Round(rect.Top)) + 0.5f });
    layout.SetHorizontalAlign((options & dtoRight)  ? TTextAlign::Trailing
            : (options & dtoCenter)                 ? TTextAlign::Center
                                                    : TTextAlign::Leading);
    layout.SetVerticalAlign((options & dtoVCenter)  ? TTextAlign::Center
            : (options & dtoBottom)                 ? TTextAlign::Trailing
                                                    : TTextAlign::Leading);
    layout.SetWordWrap((options & dtoWordBreak) != 0);
    // When the bitmap-font option is on but no font loaded, the size is taken as points: 12
    // becomes 16 pixels, times the content scale.
    const float size = FUseDibFont ? FFont.Size() * 96 / 72 * cs : FFont.Size() * cs;
    layout.SetFont(FFont.Family(), size, FFont.Style());
    layout.SetColor(ColorToAlphaColor(color));
    layout.SetOpacity(FFontOpacity);
    layout.EndUpdate();
    // With dtoCalculate only the height is worked out, and nothing is drawn.
    if (!(options & dtoCalculate))
        canvas.DrawTextLayout(layout);
    return float(Round(layout.TextHeight())) / cs;
}

// TAdvPanel

TAdvPanel::TAdvPanel(TComponent* owner)
    : TRectangle(owner)
{
}

void TAdvPanel::DoPaint(TCanvas& canvas)
{
    // OnPainting runs before the painting, and OnPaint, when set, replaces the painting.
    if (OnPainting)
        OnPainting(this, canvas, LocalRect());
    if (OnPaint) {
        OnPaint(this, canvas, LocalRect());
        return;
    }
    Paint(canvas);
}

void TAdvPanel::Paint(TCanvas& canvas)
{
    // Only a non-empty bitmap fill goes through the tiled painting; every other fill is left to
    // the base rectangle.
    if (Fill().Kind == TFillKind::Bitmap && !Fill().Bitmap.IsEmpty())
        DoDefaultPaint(canvas);
    else
        TRectangle::Paint(canvas);
}

void TAdvPanel::DoDefaultPaint(TCanvas& canvas)
{
    // While FPreparing is set, FillChanged and StrokeChanged do not pass changes on to the base
    // rectangle.
    FPreparing = true;
    const TShapeFill& fill = Fill();
    const TRectF fillRect = FillRect();
    if (fill.Kind == TFillKind::Bitmap && !fill.Bitmap.IsEmpty() && !fillRect.IsEmpty()) {
        const float bw = float(fill.Bitmap.Width());
        const float bh = float(fill.Bitmap.Height());
        // At least one tile, and no more than cover the rectangle twice over.
        const int32_t columns = std::max(1, Round(double(fillRect.Width()) / bw) + 1);
        const int32_t rows = std::max(1, Round(double(fillRect.Height()) / bh) + 1);
        const TRectF src { 0, 0, bw, bh };
        canvas.SaveState();
        canvas.IntersectClipRect(fillRect);
        // Tiles the clip would cut away entirely are not handed to the canvas.
        for (int32_t r = 0; r < rows; ++r) {
            // Tiles are laid from the control's origin, not from the corner of the fill rectangle.
            const float y = float(r) * bh;
            if (y >= fillRect.Bottom || y + bh <= fillRect.Top)
                continue;
            for (int32_t c = 0; c < columns; ++c) {
                const float x = float(c) * bw;
                if (x >= fillRect.Right || x + bw <= fillRect.Left)
                    continue;
                canvas.DrawBitmap(fill.Bitmap, src, { x, y, x + bw, y + bh }, 1, false);
            }
        }
        canvas.RestoreState();
    } else if (fill.Kind == TFillKind::Solid) {
        canvas.Fill().Kind = TBrushKind::Solid;
        canvas.Fill().Color = fill.Color;
        // A solid fill follows the rectangle's radii, corners and corner type at the absolute
        // opacity.
        platform::FillShapeRect(canvas, fillRect, XRadius(), YRadius(), Corners(), CornerType(), AbsoluteOpacity());
    }
    // The stroke is painted over either kind of fill.
    PaintStroke(canvas, AbsoluteOpacity());
    FPreparing = false;
}

void TAdvPanel::FillChanged()
{
    if (!FPreparing)
        TRectangle::FillChanged();
}

void TAdvPanel::StrokeChanged()
{
    if (!FPreparing)
        TRectangle::StrokeChanged();
}

} // namespace mirelo
