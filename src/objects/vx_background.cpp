/*
 * Draws a filled, optionally bordered and rounded rectangle that is turned about a centre point
 * and optionally sheared, either as vectors straight onto the scene canvas or from a bitmap canvas
 * of its own. Setters keep the fill and stroke brushes in step with the colour fields and
 * recompute the local bounds after every geometry change. With UseBitmap on, EnsureBitmap and
 * RepaintBitmap paint the frame into the own bitmap, and the script pen commands (LineTo, BarTo,
 * ElippseTo, DrawObject) paint on top of it. Draw then shows that bitmap. AbsolutePoint undoes the
 * turn, shear and scale, and it serves hit tests, mouse events and pen positions alike.
 */
#include "objects/vx_background.h"

#include "base/data_string_list.h"
#include "base/general_types.h"
#include "engine/property_codes.h"
#include "engine/transform_geometry.h"
#include "engine/vx_factory.h"
#include "engine/vx_group.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "engine/vx_types.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_commons.h"
#include "graphics/vx_context.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/matrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirelo {

namespace {

// Scale factor from degrees to radians, used for the angles of the rotation and shear matrices.
constexpr float kDegToRad = float(std::numbers::pi / 180.0);

// Orders two corner points into a rectangle, so that a drag in any direction gives the same box.
// For example, (30, 10) and (5, 40) give (5, 10, 30, 40).
TRectF Normalized(TPointF a, TPointF b)
{
    return { std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y) };
}

// Builds a shear matrix with the translation in m31/m32, applied to row vectors. Points on the
// line y = origin.Y keep their x, and points on x = origin.X keep their y. For example,
// horizontalDeg 45 with origin.Y 50 has tan 1, so (10, 80) maps to (40, 80) and (10, 50) stays
// where it is.
TMatrix Shear(float horizontalDeg, float verticalDeg, TPointF origin)
{
    // (x, y) -> (x + tan(h) (y - oy), y + tan(v) (x - ox))
    const float th = std::tan(horizontalDeg * kDegToRad);
    const float tv = std::tan(verticalDeg * kDegToRad);
    TMatrix m;
    m.m21 = th;
    m.m12 = tv;
    m.m31 = -th * origin.Y;
    m.m32 = -tv * origin.X;
    return m;
}

} // namespace

// The fill colour 0 and stroke colour 0x00FFFFFF match the field defaults FColor and FBorderColor,
// so the brushes agree with the settings before any setter runs.
TVXObjBackground::TVXObjBackground()
{
    FStyle = kind::Background;
    FID = -1;
    FDib = nullptr;
    FDibStyle = 0;
    FFill = { TBrushKind::Solid, ColorToAlphaColor(0) };
    FStroke.Kind = TBrushKind::Solid;
    FStroke.Color = ColorToAlphaColor(0x00FFFFFF);
    FStroke.Thickness = 1;
    FStroke.Join = TStrokeJoin::Miter;
    FStroke.Cap = TStrokeCap::Round;
}

TVXObjBackground::~TVXObjBackground() = default;

// ---- Corners and the own bitmap ----

void TVXObjBackground::UpdateCorners()
{
    // Packs the four corner flags into the mask that DrawFrame passes on. Each flag that is set
    // contributes its own corner bit.
    FCorners = uint8_t((FLeftTop ? crTopLeft : 0) | (FRightTop ? crTopRight : 0) |
                       (FLeftBottom ? crBottomLeft : 0) | (FRightBottom ? crBottomRight : 0));
}

void TVXObjBackground::EnsureBitmap()
{
    // The canvas is created only once and then reused. Later calls only resize it and repaint it.
    if (!FDibCanvas)
        FDibCanvas = std::make_unique<TDibCanvas>(TCanvasQuality::HighQuality);
    // Scale 1 makes one bitmap pixel equal one object unit, which the bitmap-space arithmetic in
    // Draw and in the pen commands relies on.
    FDibCanvas->SetScaleFactor(1);
    // With a zero width or height the canvas stays unsized and unpainted, and ScriptCanvas then
    // reports no canvas.
    if (FWidth > 0 && FHeight > 0) {
        FDibCanvas->SetCanvasSize(FWidth, FHeight);
        RepaintBitmap();
    }
}

void TVXObjBackground::DrawFrame(TCanvas& canvas, float opacity)
{
    // FBorderSize is the border width, and the Fill flag decides whether the inside is filled.
    DrawFramedRect(canvas, { 0, 0, float(FWidth), float(FHeight) }, FFill, FStroke, Fill, FBorderSize,
                   float(FRoundSize), FCorners, opacity);
}

void TVXObjBackground::RepaintBitmap()
{
    // If the scene cannot be begun, the bitmap keeps its old content.
    if (!FDibCanvas || !FDibCanvas->BeginScene())
        return;
    // Clearing wipes every earlier script drawing before the frame is painted again.
    FDibCanvas->Clear();
    if (TCanvas* canvas = FDibCanvas->Canvas()) {
        // The identity matrix puts the frame at (0, 0) in bitmap space, whatever matrix the canvas
        // last held.
        canvas->SetMatrix(TMatrix {});
        // FTrans is a percentage, so 75 gives an opacity of 0.75.
        DrawFrame(*canvas, float(FTrans) / 100.0f);
    }
    FDibCanvas->EndScene();
}

// ---- Setters ----

void TVXObjBackground::SetUseBitmap(bool value)
{
    if (value == FUseBitmap)
        return;
    // Turning the bitmap off destroys the canvas, together with everything the scripts drew into
    // it.
    FUseBitmap = value;
    if (value)
        EnsureBitmap();
    else
        FDibCanvas.reset();
}

void TVXObjBackground::SetColor(uint32_t value)
{
    if (value == FColor)
        return;
    FColor = value;
    FFill.Color = ColorToAlphaColor(value);
    // Repainting applies the new fill but also erases any script drawing.
    if (FUseBitmap)
        RepaintBitmap();
}

void TVXObjBackground::SetBorderColor(uint32_t value)
{
    if (value == FBorderColor)
        return;
    FBorderColor = value;
    FStroke.Color = ColorToAlphaColor(value);
    // When the border size is 0 the border is not painted, so its colour change would not show and
    // no repaint is done.
    if (FUseBitmap && FBorderSize > 0)
        RepaintBitmap();
}

void TVXObjBackground::SetBorderSize(int32_t value)
{
    // Only the low 16 bits of the value are kept before clamping. So 65537 becomes 1 (kept), 70000
    // becomes 4464 and is clamped to 20, and -1 becomes 0.
    const int16_t n = std::clamp<int16_t>(int16_t(uint16_t(uint32_t(value))), 0, 20);
    if (n == FBorderSize)
        return;
    FBorderSize = n;
    FStroke.Thickness = 1;
    if (FUseBitmap)
        RepaintBitmap();
}

void TVXObjBackground::SetRoundSize(int32_t value)
{
    // Only stored: the own bitmap is not repainted here.
    FRoundSize = std::max(value, 0);
}

void TVXObjBackground::SetLeftTop(bool value)
{
    FLeftTop = value;
    UpdateCorners();
}

void TVXObjBackground::SetRightTop(bool value)
{
    FRightTop = value;
    UpdateCorners();
}

void TVXObjBackground::SetLeftBottom(bool value)
{
    FLeftBottom = value;
    UpdateCorners();
}

void TVXObjBackground::SetRightBottom(bool value)
{
    FRightBottom = value;
    UpdateCorners();
}

void TVXObjBackground::SetAngle(float value)
{
    if (value == FAngle)
        return;
    FAngle = value;
    UpdateLocalRect();
}

void TVXObjBackground::SetScaleX(float value)
{
    // NaN fails both comparisons of clamp's contract: take the lower limit.
    FScaleX = std::isnan(value) ? 0.05f : std::clamp(value, 0.05f, 5.0f);
    // In proportional mode both scales take the clamped value. For example, 7 becomes 5 for ScaleX
    // and ScaleY alike.
    if (FProportional)
        FScaleY = FScaleX;
    UpdateLocalRect();
}

void TVXObjBackground::SetScaleY(float value)
{
    FScaleY = std::isnan(value) ? 0.05f : std::clamp(value, 0.05f, 5.0f);
    if (FProportional)
        FScaleX = FScaleY;
    UpdateLocalRect();
}

void TVXObjBackground::SetCenterX(float value)
{
    FCenterPos.X = value;
    UpdateLocalRect();
}

void TVXObjBackground::SetCenterY(float value)
{
    FCenterPos.Y = value;
    UpdateLocalRect();
}

void TVXObjBackground::SetSkew(bool value)
{
    FSkew = value;
    UpdateLocalRect();
}

void TVXObjBackground::SetSkewOrientation(uint8_t value)
{
    FSkewOrient = value;
    UpdateLocalRect();
}

void TVXObjBackground::SetSkewDistance(float value)
{
    // Keeping the angle short of ±90 keeps the tangent in Shear finite.
    FSkewDistance = std::isnan(value) ? 0.0f : std::clamp(value, -89.0f, 89.0f);
    UpdateLocalRect();
}

// ---- Settings ----

const TVXPropertyTable& TVXObjBackground::PropertyTable() const
{
    using K = TVXObjBackground;
    // Read values are stored as they are, without the setters' limits, but
    // for the colours (their brushes follow) and the round size (never below 0).
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FColor>(pcColor, u"Color").Color().Set<&K::SetColor>().ReadBy<&K::SetColor>(),
        Prop<&K::FBorderSize>(pcBorderSize, u"BorderSize").Set<&K::SetBorderSize>(),
        Prop<&K::FBorderColor>(pcBorderColor, u"BorderColor").Color().Set<&K::SetBorderColor>().ReadBy<&K::SetBorderColor>(),
        Prop<&K::FRoundSize>(pcRoundSize, u"RoundSize").Set<&K::SetRoundSize>().ReadBy<&K::SetRoundSize>(),
        Prop<&K::FLeftTop>(pcLeftTop, u"LeftTop").Set<&K::SetLeftTop>(),
        Prop<&K::FRightTop>(pcRightTop, u"RightTop").Set<&K::SetRightTop>(),
        Prop<&K::FLeftBottom>(pcLeftBottom, u"LeftBottom").Set<&K::SetLeftBottom>(),
        Prop<&K::FRightBottom>(pcRightBottom, u"RightBottom").Set<&K::SetRightBottom>(),
        Prop<&K::Fill>(pcFill, u"Fill"),
        Prop<&K::FUseBitmap>(pcUseAsBitmap, u"AsBitmap").Set<&K::SetUseBitmap>(),
        Prop<&K::FAngle>(pcAngle, u"Angle").Set<&K::SetAngle>(),
        Prop<&K::FScaleX>(pcScaleX, u"ScaleX").Default(1).Set<&K::SetScaleX>(),
        Prop<&K::FScaleY>(pcScaleY, u"ScaleY").Default(1).Set<&K::SetScaleY>(),
        Prop<&K::FProportional>(pcProportional, u"Proportional"),
        Prop<&K::FCenterPos, &TPointF::X>(pcCenterX, u"CenterX").Default(0.5).Set<&K::SetCenterX>(),
        Prop<&K::FCenterPos, &TPointF::Y>(pcCenterY, u"CenterY").Default(0.5).Set<&K::SetCenterY>(),
        Prop<&K::FSkew>(pcSkew, u"Skew").Set<&K::SetSkew>(),
        Prop<&K::FSkewOrient>(pcOrientation, u"Orient").Set<&K::SetSkewOrientation>(),
        Prop<&K::FSkewDistance>(pcSkewDistance, u"SkewDis").Set<&K::SetSkewDistance>(),
    }, {
        // Angle, Orientation, Skew and SkewDistance are answered but not listed.
        pcColor, pcFill, pcBorderSize, pcBorderColor, pcRoundSize, pcLeftTop, pcRightTop, pcLeftBottom,
        pcRightBottom, pcUseAsBitmap, pcScaleX, pcScaleY, pcProportional, pcCenterX, pcCenterY,
    });
    // The table is built once, on the first call, and shared by every background. Codes not found
    // here fall back to the base table.
    return table;
}

void TVXObjBackground::SetPropertyFromText(const QString& key, const QString& value)
{
    TVXObjBase::SetPropertyFromText(key, value);
    // After every line, whichever it was.
    UpdateCorners();
    // Text lines can store FUseBitmap directly, so the own canvas is made or dropped here to match
    // the field. With the bitmap on, this also repaints it, erasing script drawings.
    if (FUseBitmap)
        EnsureBitmap();
    else
        FDibCanvas.reset();
}

void TVXObjBackground::CopyFrom(const TVXObjBase& source)
{
    // The base copies the settings; the brushes follow them, and the clone
    // makes its own bitmap.
    TVXObjBase::CopyFrom(source);
    // If the source is not a background, the mask is not copied and keeps its current value.
    if (const auto* src = dynamic_cast<const TVXObjBackground*>(&source))
        FCorners = src->FCorners;
    // The brushes are rebuilt from the copied colours rather than copied. As a result, a
    // SetGraphAttr colour or width on the source does not carry over.
    FFill = TBrush { TBrushKind::Solid, ColorToAlphaColor(FColor) };
    FStroke = TStrokeBrush {};
    FStroke.Color = ColorToAlphaColor(FBorderColor);
    FStroke.Join = TStrokeJoin::Miter;
    FStroke.Cap = TStrokeCap::Round;
    // The pen of the clone starts at the origin of its bitmap.
    FGraphPos = {};
    FDibCanvas.reset();
    // FUseBitmap is cleared before the call so that SetUseBitmap does not return early on an
    // unchanged value. The clone then gets a fresh, painted canvas when bitmap mode is on.
    const bool useBitmap = FUseBitmap;
    FUseBitmap = false;
    SetUseBitmap(useBitmap);
}

// ---- Geometry ----

TPointF TVXObjBackground::AbsolutePoint(float x, float y) const
{
    const TTransformFrame frame = TransformFrameOf(*this);
    // This choice matches Draw: scale applies only when the own bitmap is shown without shear, and
    // every other case turns and shears about the centre.
    if (FSkew || !FUseBitmap)
        return UnrotateSkewPointCentered(x, y, frame, FAngle, FSkew, FSkewOrient != 0, FSkewDistance);
    return UnscaleRotatePoint(x, y, frame, FCenterPos, FAngle, FScaleX, FScaleY);
}

void TVXObjBackground::UpdateLocalRect()
{
    const TTransformFrame frame = TransformFrameOf(*this);
    // Same choice as AbsolutePoint, so that the bounds cover what Draw actually paints.
    if (FSkew || !FUseBitmap)
        FLocalRect = RotateSkewBoundsCentered(frame, FAngle, FSkew, FSkewOrient != 0, FSkewDistance);
    else
        FLocalRect = ScaleRotateBounds(frame, FCenterPos, FAngle, FScaleX, FScaleY);
}

bool TVXObjBackground::PtInObject(float x, float y)
{
    const TPointF p = AbsolutePoint(x, y);
    // The test is half-open. With a width of 100, x = 99.5 is inside and x = 100 is outside.
    return p.X >= 0 && p.Y >= 0 && p.X < float(FWidth) && p.Y < float(FHeight);
}

bool TVXObjBackground::IsSolidAt(float x, float y)
{
    // The point arrives relative to the object, and adding Fx/Fy turns it into the scene point
    // that AbsolutePoint expects.
    return PtInObject(x + Fx, y + Fy);
}

void TVXObjBackground::SizeChanged()
{
    TVXObjBase::SizeChanged();
    UpdateLocalRect();
    if (FUseBitmap)
        EnsureBitmap();
}

void TVXObjBackground::BeforePlay()
{
    TVXObjBase::BeforePlay();
    if (FUseBitmap)
        EnsureBitmap();
}

// ---- Frame work ----

void TVXObjBackground::Action(TVXDibContext& context)
{
    (void)context;
    // When the parent has set the position this frame, this frame's path step is skipped and the
    // flag is consumed.
    if (FParentSetPos) {
        FParentSetPos = false;
        return;
    }
    const float oldX = Fx;
    const float oldY = Fy;
    if (FPathMoving)
        PathStep();
    // Moved is reported only when the path step actually changed the position.
    if (oldX != Fx || oldY != Fy)
        Moved(oldX, oldY, Fx, Fy);
}

void TVXObjBackground::DoOnMouseDown(float x, float y)
{
    // The point arrives relative to the object. Adding Fx/Fy turns it into a scene point, which is
    // then taken into unturned background coordinates before the base handles it.
    const TPointF p = AbsolutePoint(x + Fx, y + Fy);
    TVXObjBase::DoOnMouseDown(p.X, p.Y);
}

void TVXObjBackground::Draw(TVXDibContext& context)
{
    // FDrawingInto stops an object that DrawObject is painting into the own bitmap from drawing
    // this background into itself.
    if (!FEnabled || FDrawingInto)
        return;
    TCanvas* canvas = context.Canvas();
    if (!canvas)
        return;
    const float w = float(FWidth);
    const float h = float(FHeight);
    const float opacity = float(FTrans) / 100.0f;
    TBitmap* own = FDibCanvas ? FDibCanvas->Bitmap() : nullptr;
    // An empty bitmap counts as no bitmap, so Draw falls back to the vector frame.
    if (own && own->IsEmpty())
        own = nullptr;

    if (FSkew || !FUseBitmap || !own) {
        const float cx = w * FCenterPos.X;
        const float cy = h * FCenterPos.Y;
        // The matrix shifts the pivot to the origin, turns about it and moves it to its scene
        // place. For example, with a 200×100 object, centre (0.5, 0.5) and Fx = 10, Fy = 10, the
        // frame turns about the scene point (110, 60).
        canvas->SetMatrix(TMatrix::CreateTranslation(-cx, -cy) * TMatrix::CreateRotation(FAngle * kDegToRad) *
                          TMatrix::CreateTranslation(Fx + cx, Fy + cy));
    }
    if (FSkew) {
        TSizeF angles;
        TPointF origin;
        // A non-zero orientation shears vertically about the middle column. Zero shears
        // horizontally about the middle row.
        if (FSkewOrient != 0) {
            angles = { 0, FSkewDistance };
            origin = { float(FWidth / 2), 0 };
        } else {
            angles = { FSkewDistance, 0 };
            origin = { 0, float(FHeight / 2) };
        }
        if (own && FUseBitmap) {
            // The opacity percentage is clamped to 0..100 for the bitmap skew call.
            context.DrawSkewMultiply(own, { 0, 0 }, origin, angles, uint16_t(std::clamp<int16_t>(FTrans, 0, 100)));
        } else {
            // The shear is applied first to the frame's points, and the turn and placement set
            // above follow it.
            canvas->MultiplyMatrix(Shear(angles.Width, angles.Height, origin));
            DrawFrame(*canvas, opacity);
        }
    } else if (own && FUseBitmap) {
        const float bw = float(own->Width());
        const float bh = float(own->Height());
        // The matrix moves the bitmap's pivot (a fraction of its size) to the origin, optionally
        // flips it, and turns it about that pivot.
        TMatrix m = TMatrix::CreateTranslation(-bw * FCenterPos.X, -bh * FCenterPos.Y);
        if (FFlipX != 1 || FFlipY != 1)
            m = m * TMatrix::CreateScaling(float(FFlipX), float(FFlipY));
        m = m * TMatrix::CreateRotation(FAngle * kDegToRad);
        // The translation is overwritten rather than multiplied, which places the pivot at (Fx,
        // Fy) plus its offset inside the bitmap.
        m.m31 = Fx + bw * FCenterPos.X;
        m.m32 = Fy + bh * FCenterPos.Y;
        canvas->SetMatrix(m);
        // The destination is scaled about the pivot. For example, with bw = 200, FScaleX = 2 and
        // centre 0.5, it runs from -200 to 200 around the pivot.
        const TRectF dst { -bw * FScaleX * FCenterPos.X, -bh * FScaleY * FCenterPos.Y, 0, 0 };
        canvas->DrawBitmap(*own, { 0, 0, bw, bh },
                           { dst.Left, dst.Top, dst.Left + bw * FScaleX, dst.Top + bh * FScaleY }, opacity, false);
    } else {
        DrawFrame(*canvas, opacity);
    }
    // The matrix is reset so that later objects drawn on the shared canvas start untransformed.
    canvas->SetMatrix(TMatrix {});
}

// ---- Script drawing ----

float TVXObjBackground::PenOpacity() const
{
    // GraphOpacity is a percentage. Without a scene, the pen is fully opaque.
    return FParent ? float(FParent->GraphOpacity) / 100.0f : 1.0f;
}

TCanvas* TVXObjBackground::ScriptCanvas()
{
    // The canvas counts as missing when UseBitmap is off or the size is zero, and every pen
    // command then does nothing.
    if (!FDibCanvas || !FDibCanvas->Bitmap() || FDibCanvas->Bitmap()->IsEmpty())
        return nullptr;
    return FDibCanvas->Canvas();
}

void TVXObjBackground::SetGraphAttr(uint32_t color, int32_t width)
{
    // The fill and the stroke both take the pen colour, so bars and ellipses use the same colour
    // as lines.
    FFill.Color = ColorToAlphaColor(color);
    FStroke.Color = ColorToAlphaColor(color);
    // The scene passes at least 1; a direct caller's 0 or less draws one pixel
    // wide rather than with an empty pen.
    FStroke.Thickness = float(std::max(width, 1));
}

void TVXObjBackground::MoveTo(float x, float y)
{
    // The point is stored as given, in bitmap coordinates, without any conversion.
    FGraphPos = { x, y };
}

void TVXObjBackground::LineTo(float x, float y)
{
    TCanvas* canvas = ScriptCanvas();
    if (!canvas)
        return;
    const TPointF p = FGraphPos;
    // The end point comes relative to the object and is mapped into bitmap coordinates. It also
    // becomes the start of the next segment.
    const TPointF q = AbsolutePoint(x + Fx, y + Fy);
    const float w = FStroke.Thickness;
    const float dx = q.X - p.X;
    const float dy = q.Y - p.Y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (FDibCanvas->BeginScene()) {
        canvas->SaveState();
        if (w > distance) {
            // A short stroke of a wide pen: a square of the pen's width, turned
            // along the segment, keeps it visible.
            canvas->Fill() = FFill;
            canvas->SetMatrix(TMatrix::CreateRotation(std::atan2(dy, dx)) *
                              TMatrix::CreateTranslation((p.X + q.X) / 2, (p.Y + q.Y) / 2));
            // For example, a 5-wide pen over a 2-pixel segment fills a 5×5 square centred on the
            // segment's midpoint and turned to its direction.
            canvas->FillRect({ -w / 2, -w / 2, w / 2, w / 2 }, 0, 0, crAll, PenOpacity());
        } else {
            canvas->Stroke() = FStroke;
            canvas->SetMatrix(TMatrix {});
            canvas->DrawLine(p, q, PenOpacity());
        }
        canvas->RestoreState();
        FDibCanvas->EndScene();
    }
    // The pen moves even if the scene could not be begun.
    FGraphPos = q;
}

void TVXObjBackground::BarTo(float x, float y)
{
    TCanvas* canvas = ScriptCanvas();
    if (!canvas)
        return;
    if (FDibCanvas->BeginScene()) {
        canvas->SaveState();
        canvas->Fill() = FFill;
        canvas->SetMatrix(TMatrix {});
        // The two corners are used as given, in bitmap coordinates, and Normalized orders them so
        // any drag direction works.
        canvas->FillRect(Normalized(FGraphPos, { x, y }), 0, 0, crAll, PenOpacity());
        canvas->RestoreState();
        FDibCanvas->EndScene();
    }
    FGraphPos = { x, y };
}

void TVXObjBackground::ElippseTo(float x, float y)
{
    TCanvas* canvas = ScriptCanvas();
    if (!canvas)
        return;
    if (FDibCanvas->BeginScene()) {
        canvas->SaveState();
        canvas->Fill() = FFill;
        canvas->SetMatrix(TMatrix {});
        // The ellipse fills the box that runs from the pen position to (x, y).
        canvas->FillEllipse(Normalized(FGraphPos, { x, y }), PenOpacity());
        canvas->RestoreState();
        FDibCanvas->EndScene();
    }
    FGraphPos = { x, y };
}

void TVXObjBackground::Clear()
{
    // Clearing wipes the painted frame together with the script drawings. The frame comes back
    // only on a repaint.
    if (FDibCanvas && ScriptCanvas())
        FDibCanvas->Clear();
}

void TVXObjBackground::DrawObject(TVXObjBase* obj, bool useLocal)
{
    // Drawing the background into itself is refused, and so is drawing when there is no usable own
    // bitmap.
    if (!obj || obj == this || !ScriptCanvas())
        return;
    TVXDibContext* context = FDibCanvas->Context();
    TCanvas* canvas = ScriptCanvas();
    if (!context || !canvas)
        return;
    // With useLocal, the pen position is treated as relative to the object and mapped through the
    // turn, shear and scale. Otherwise it is used as a bitmap position directly.
    const TPointF pos = useLocal ? AbsolutePoint(FGraphPos.X + Fx, FGraphPos.Y + Fy) : FGraphPos;
    if (!FDibCanvas->BeginScene())
        return;
    canvas->SaveState();
    // This blocks this background's own Draw while the other object paints into its bitmap.
    FDrawingInto = true;
    if (auto* group = dynamic_cast<TVXObjGroup*>(obj)) {
        // A group is asked to draw itself at the position. Any other object is drawn directly, as
        // below.
        group->DrawGroup(*context, pos.X, pos.Y);
    } else {
        const float oldX = obj->Fx;
        const float oldY = obj->Fy;
        const bool oldVisible = obj->FEnabled;
        // The object is moved and forced visible only for this one Draw, and its position and
        // visibility are restored straight afterwards.
        obj->Fx = pos.X;
        obj->Fy = pos.Y;
        obj->FEnabled = true;
        obj->Draw(*context);
        obj->FEnabled = oldVisible;
        obj->Fx = oldX;
        obj->Fy = oldY;
    }
    FDrawingInto = false;
    canvas->RestoreState();
    FDibCanvas->EndScene();
}

TVXKindInfo TVXObjBackground::KindInfo()
{
    // Backgrounds are flagged as having no scene picture.
    return VXKinds::KindOf<TVXObjBackground>(kind::Background, QStringLiteral("TVXObjBackground"),
                                             {.NoScenePicture = true});
}

} // namespace mirelo
