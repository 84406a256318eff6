#include "objects/vx_background.h"

#include "base/data_string_list.h"
#include "base/general_types.h"
#include "engine/property_codes.h"
#include "engine/transform_geometry.h"
#include "engine/vx_factory.h"
#include "engine/vx_group.h"
#include "engine/vx_scene.h"
#include "engine/vx_types.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_commons.h"
#include "graphics/vx_context.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/matrix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace mirelo {

namespace {

constexpr float kDegToRad = float(std::numbers::pi / 180.0);

// The codes GetPropsToList adds after the base's, in this order.
constexpr std::array<uint16_t, 15> ListedCodes = {
    pcColor, pcFill, pcBorderSize, pcBorderColor, pcRoundSize, pcLeftTop, pcRightTop, pcLeftBottom,
    pcRightBottom, pcUseAsBitmap, pcScaleX, pcScaleY, pcProportional, pcCenterX, pcCenterY,
};

void AddLine(QString& text, const char* key, const QString& value)
{
    text += QLatin1String(key);
    text += u':';
    text += value;
    text += QChar(13);
}

QString Bool(bool value)
{
    return BoolToPropStr(value);
}

// A rounded script number as a 32-bit colour (the low 32 bits).
uint32_t ColorOf(double number)
{
    return uint32_t(uint64_t(Round64(number)));
}

TRectF Normalized(TPointF a, TPointF b)
{
    return { std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y) };
}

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
    FCorners = uint8_t((FLeftTop ? crTopLeft : 0) | (FRightTop ? crTopRight : 0) |
                       (FLeftBottom ? crBottomLeft : 0) | (FRightBottom ? crBottomRight : 0));
}

void TVXObjBackground::EnsureBitmap()
{
    if (!FDibCanvas)
        FDibCanvas = std::make_unique<TDibCanvas>(TCanvasQuality::HighQuality);
    FDibCanvas->SetScaleFactor(1);
    if (FWidth > 0 && FHeight > 0) {
        FDibCanvas->SetCanvasSize(FWidth, FHeight);
        RepaintBitmap();
    }
}

void TVXObjBackground::DrawFrame(TCanvas& canvas, float opacity)
{
    DrawFramedRect(canvas, { 0, 0, float(FWidth), float(FHeight) }, FFill, FStroke, Fill, FBorderSize,
                   float(FRoundSize), FCorners, opacity);
}

void TVXObjBackground::RepaintBitmap()
{
    if (!FDibCanvas || !FDibCanvas->BeginScene())
        return;
    FDibCanvas->Clear();
    if (TCanvas* canvas = FDibCanvas->Canvas()) {
        canvas->SetMatrix(TMatrix {});
        DrawFrame(*canvas, float(FTrans) / 100.0f);
    }
    FDibCanvas->EndScene();
}

// ---- Setters ----

void TVXObjBackground::SetUseBitmap(bool value)
{
    if (value == FUseBitmap)
        return;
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
    if (FUseBitmap)
        RepaintBitmap();
}

void TVXObjBackground::SetBorderColor(uint32_t value)
{
    if (value == FBorderColor)
        return;
    FBorderColor = value;
    FStroke.Color = ColorToAlphaColor(value);
    if (FUseBitmap && FBorderSize > 0)
        RepaintBitmap();
}

void TVXObjBackground::SetBorderSize(int32_t value)
{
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
    FSkewDistance = std::isnan(value) ? 0.0f : std::clamp(value, -89.0f, 89.0f);
    UpdateLocalRect();
}

// ---- Copy ----

void TVXObjBackground::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = kind::Background;
    FFill = TBrush { TBrushKind::Solid, ColorToAlphaColor(FColor) };
    FStroke = TStrokeBrush {};
    FStroke.Color = ColorToAlphaColor(FBorderColor);
    FStroke.Join = TStrokeJoin::Miter;
    FStroke.Cap = TStrokeCap::Round;
    FGraphPos = {};
    FDibCanvas.reset();
    FUseBitmap = false;
    const auto* src = dynamic_cast<const TVXObjBackground*>(&source);
    if (!src)
        return;
    SetColor(src->FColor);
    SetBorderColor(src->FBorderColor);
    FBorderSize = src->FBorderSize;
    FRoundSize = src->FRoundSize;
    FLeftTop = src->FLeftTop;
    FRightTop = src->FRightTop;
    FLeftBottom = src->FLeftBottom;
    FRightBottom = src->FRightBottom;
    FCorners = src->FCorners;
    Fill = src->Fill;
    FAngle = src->FAngle;
    FScaleX = src->FScaleX;
    FScaleY = src->FScaleY;
    FProportional = src->FProportional;
    FCenterPos = src->FCenterPos;
    FSkew = src->FSkew;
    FSkewOrient = src->FSkewOrient;
    FSkewDistance = src->FSkewDistance;
    SetUseBitmap(src->FUseBitmap);
}

// ---- Property text ----

QString TVXObjBackground::PropertiesToText() const
{
    QString t = TVXObjBase::PropertiesToText();
    AddLine(t, "Color", ColorToPropStr(FColor));
    AddLine(t, "BorderSize", QString::number(FBorderSize));
    AddLine(t, "BorderColor", ColorToPropStr(FBorderColor));
    AddLine(t, "RoundSize", QString::number(FRoundSize));
    AddLine(t, "LeftTop", Bool(FLeftTop));
    AddLine(t, "RightTop", Bool(FRightTop));
    AddLine(t, "LeftBottom", Bool(FLeftBottom));
    AddLine(t, "RightBottom", Bool(FRightBottom));
    AddLine(t, "Fill", Bool(Fill));
    AddLine(t, "AsBitmap", Bool(FUseBitmap));
    AddLine(t, "Angle", FloatToPropStr(FAngle));
    AddLine(t, "ScaleX", FloatToPropStr(FScaleX));
    AddLine(t, "ScaleY", FloatToPropStr(FScaleY));
    AddLine(t, "Proportional", Bool(FProportional));
    AddLine(t, "CenterX", FloatToPropStr(FCenterPos.X));
    AddLine(t, "CenterY", FloatToPropStr(FCenterPos.Y));
    AddLine(t, "Skew", Bool(FSkew));
    AddLine(t, "Orient", QString::number(FSkewOrient));
    AddLine(t, "SkewDis", FloatToPropStr(FSkewDistance));
    return t;
}

void TVXObjBackground::SetPropertyFromText(const QString& key, const QString& value)
{
    // Read values are stored as they are, without the setters' limits.
    if (key == u"Color")
        SetColor(PropStrToColor(value));
    else if (key == u"BorderColor")
        SetBorderColor(PropStrToColor(value));
    else if (key == u"BorderSize")
        FBorderSize = int16_t(uint16_t(uint32_t(PropStrToInt(value, 0))));
    else if (key == u"RoundSize")
        SetRoundSize(PropStrToInt(value, 0));
    else if (key == u"LeftTop")
        FLeftTop = PropStrToBool(value);
    else if (key == u"RightTop")
        FRightTop = PropStrToBool(value);
    else if (key == u"LeftBottom")
        FLeftBottom = PropStrToBool(value);
    else if (key == u"RightBottom")
        FRightBottom = PropStrToBool(value);
    else if (key == u"Fill")
        Fill = PropStrToBool(value);
    else if (key == u"AsBitmap")
        FUseBitmap = PropStrToBool(value);
    else if (key == u"Proportional")
        FProportional = PropStrToBool(value);
    else if (key == u"Skew")
        FSkew = PropStrToBool(value);
    else if (key == u"Angle")
        FAngle = PropStrToSingleDef(value, 0);
    else if (key == u"ScaleX")
        FScaleX = PropStrToSingleDef(value, 1);
    else if (key == u"ScaleY")
        FScaleY = PropStrToSingleDef(value, 1);
    else if (key == u"CenterX")
        FCenterPos.X = PropStrToSingleDef(value, 0.5f);
    else if (key == u"CenterY")
        FCenterPos.Y = PropStrToSingleDef(value, 0.5f);
    else if (key == u"SkewDis")
        FSkewDistance = PropStrToSingleDef(value, 0);
    else if (key == u"Orient")
        FSkewOrient = uint8_t(uint32_t(PropStrToInt(value, 0)));
    else
        TVXObjBase::SetPropertyFromText(key, value);

    // After every line, whichever it was.
    UpdateCorners();
    if (FUseBitmap)
        EnsureBitmap();
    else
        FDibCanvas.reset();
}

// ---- Property codes ----

void TVXObjBackground::SetValue(uint16_t code, double number, const QString& text, TVXObjBase* object)
{
    const bool truth = number != 0;
    switch (code) {
    case pcAngle: SetAngle(float(number)); break;
    case pcColor: SetColor(ColorOf(number)); break;
    case pcBorderColor: SetBorderColor(ColorOf(number)); break;
    case pcBorderSize: SetBorderSize(Round(number)); break;
    case pcFill: Fill = truth; break;
    case pcOrientation: SetSkewOrientation(uint8_t(uint64_t(Round64(number)))); break;
    case pcScaleX: SetScaleX(float(number)); break;
    case pcScaleY: SetScaleY(float(number)); break;
    case pcSkew: SetSkew(truth); break;
    case pcSkewDistance: SetSkewDistance(float(number)); break;
    case pcUseAsBitmap: SetUseBitmap(truth); break;
    case pcCenterX: SetCenterX(float(number)); break;
    case pcCenterY: SetCenterY(float(number)); break;
    case pcProportional: FProportional = truth; break;
    case pcRoundSize: SetRoundSize(Round(number)); break;
    case pcLeftTop: SetLeftTop(truth); break;
    case pcRightTop: SetRightTop(truth); break;
    case pcLeftBottom: SetLeftBottom(truth); break;
    case pcRightBottom: SetRightBottom(truth); break;
    default: TVXObjBase::SetValue(code, number, text, object); break;
    }
}

TValueKind TVXObjBackground::GetValue(uint16_t code, double& number, QString& text, TVXObjBase*& object)
{
    switch (code) {
    case pcAngle: number = FAngle; break;
    case pcColor: number = FColor; break;
    case pcBorderColor: number = FBorderColor; break;
    case pcBorderSize: number = FBorderSize; break;
    case pcFill: number = Fill ? 1 : 0; break;
    case pcOrientation: number = FSkewOrient; break;
    case pcScaleX: number = FScaleX; break;
    case pcScaleY: number = FScaleY; break;
    case pcSkew: number = FSkew ? 1 : 0; break;
    case pcSkewDistance: number = FSkewDistance; break;
    case pcUseAsBitmap: number = FUseBitmap ? 1 : 0; break;
    case pcCenterX: number = FCenterPos.X; break;
    case pcCenterY: number = FCenterPos.Y; break;
    case pcProportional: number = FProportional ? 1 : 0; break;
    case pcRoundSize: number = FRoundSize; break;
    case pcLeftTop: number = FLeftTop ? 1 : 0; break;
    case pcRightTop: number = FRightTop ? 1 : 0; break;
    case pcLeftBottom: number = FLeftBottom ? 1 : 0; break;
    case pcRightBottom: number = FRightBottom ? 1 : 0; break;
    default: return TVXObjBase::GetValue(code, number, text, object);
    }
    text.clear();
    return TValueKind::Number;
}

void TVXObjBackground::GetPropsToList(TDataStringList& list) const
{
    TVXObjBase::GetPropsToList(list);
    for (uint16_t code : ListedCodes)
        AddPropertyName(list, code);
}

// ---- Geometry ----

TPointF TVXObjBackground::AbsolutePoint(float x, float y) const
{
    const TTransformFrame frame = TransformFrameOf(*this);
    if (FSkew || !FUseBitmap)
        return UnrotateSkewPointCentered(x, y, frame, FAngle, FSkew, FSkewOrient != 0, FSkewDistance);
    return UnscaleRotatePoint(x, y, frame, FCenterPos, FAngle, FScaleX, FScaleY);
}

void TVXObjBackground::UpdateLocalRect()
{
    const TTransformFrame frame = TransformFrameOf(*this);
    if (FSkew || !FUseBitmap)
        FLocalRect = RotateSkewBoundsCentered(frame, FAngle, FSkew, FSkewOrient != 0, FSkewDistance);
    else
        FLocalRect = ScaleRotateBounds(frame, FCenterPos, FAngle, FScaleX, FScaleY);
}

bool TVXObjBackground::PtInObject(float x, float y)
{
    const TPointF p = AbsolutePoint(x, y);
    return p.X >= 0 && p.Y >= 0 && p.X < float(FWidth) && p.Y < float(FHeight);
}

bool TVXObjBackground::IsSolidAt(float x, float y)
{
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
    if (FParentSetPos) {
        FParentSetPos = false;
        return;
    }
    const float oldX = Fx;
    const float oldY = Fy;
    if (FPathMoving)
        PathStep();
    if (oldX != Fx || oldY != Fy)
        Moved(oldX, oldY, Fx, Fy);
}

void TVXObjBackground::DoOnMouseDown(float x, float y)
{
    const TPointF p = AbsolutePoint(x + Fx, y + Fy);
    TVXObjBase::DoOnMouseDown(p.X, p.Y);
}

void TVXObjBackground::Draw(TVXDibContext& context)
{
    if (!FEnabled || FDrawingInto)
        return;
    TCanvas* canvas = context.Canvas();
    if (!canvas)
        return;
    const float w = float(FWidth);
    const float h = float(FHeight);
    const float opacity = float(FTrans) / 100.0f;
    TBitmap* own = FDibCanvas ? FDibCanvas->Bitmap() : nullptr;
    if (own && own->IsEmpty())
        own = nullptr;

    if (FSkew || !FUseBitmap || !own) {
        const float cx = w * FCenterPos.X;
        const float cy = h * FCenterPos.Y;
        canvas->SetMatrix(TMatrix::CreateTranslation(-cx, -cy) * TMatrix::CreateRotation(FAngle * kDegToRad) *
                          TMatrix::CreateTranslation(Fx + cx, Fy + cy));
    }
    if (FSkew) {
        TSizeF angles;
        TPointF origin;
        if (FSkewOrient != 0) {
            angles = { 0, FSkewDistance };
            origin = { float(FWidth / 2), 0 };
        } else {
            angles = { FSkewDistance, 0 };
            origin = { 0, float(FHeight / 2) };
        }
        if (own && FUseBitmap) {
            context.DrawSkewMultiply(own, { 0, 0 }, origin, angles, uint16_t(std::clamp<int16_t>(FTrans, 0, 100)));
        } else {
            canvas->MultiplyMatrix(Shear(angles.Width, angles.Height, origin));
            DrawFrame(*canvas, opacity);
        }
    } else if (own && FUseBitmap) {
        const float bw = float(own->Width());
        const float bh = float(own->Height());
        TMatrix m = TMatrix::CreateTranslation(-bw * FCenterPos.X, -bh * FCenterPos.Y);
        if (FFlipX != 1 || FFlipY != 1)
            m = m * TMatrix::CreateScaling(float(FFlipX), float(FFlipY));
        m = m * TMatrix::CreateRotation(FAngle * kDegToRad);
        m.m31 = Fx + bw * FCenterPos.X;
        m.m32 = Fy + bh * FCenterPos.Y;
        canvas->SetMatrix(m);
        const TRectF dst { -bw * FScaleX * FCenterPos.X, -bh * FScaleY * FCenterPos.Y, 0, 0 };
        canvas->DrawBitmap(*own, { 0, 0, bw, bh },
                           { dst.Left, dst.Top, dst.Left + bw * FScaleX, dst.Top + bh * FScaleY }, opacity, false);
    } else {
        DrawFrame(*canvas, opacity);
    }
    canvas->SetMatrix(TMatrix {});
}

// ---- Script drawing ----

float TVXObjBackground::PenOpacity() const
{
    return FParent ? float(FParent->GraphOpacity) / 100.0f : 1.0f;
}

TCanvas* TVXObjBackground::ScriptCanvas()
{
    if (!FDibCanvas || !FDibCanvas->Bitmap() || FDibCanvas->Bitmap()->IsEmpty())
        return nullptr;
    return FDibCanvas->Canvas();
}

void TVXObjBackground::SetGraphAttr(uint32_t color, int32_t width)
{
    FFill.Color = ColorToAlphaColor(color);
    FStroke.Color = ColorToAlphaColor(color);
    FStroke.Thickness = float(width);
}

void TVXObjBackground::MoveTo(float x, float y)
{
    FGraphPos = { x, y };
}

void TVXObjBackground::LineTo(float x, float y)
{
    TCanvas* canvas = ScriptCanvas();
    if (!canvas)
        return;
    const TPointF p = FGraphPos;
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
            canvas->FillRect({ -w / 2, -w / 2, w / 2, w / 2 }, 0, 0, crAll, PenOpacity());
        } else {
            canvas->Stroke() = FStroke;
            canvas->SetMatrix(TMatrix {});
            canvas->DrawLine(p, q, PenOpacity());
        }
        canvas->RestoreState();
        FDibCanvas->EndScene();
    }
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
        canvas->FillEllipse(Normalized(FGraphPos, { x, y }), PenOpacity());
        canvas->RestoreState();
        FDibCanvas->EndScene();
    }
    FGraphPos = { x, y };
}

void TVXObjBackground::Clear()
{
    if (FDibCanvas && ScriptCanvas())
        FDibCanvas->Clear();
}

void TVXObjBackground::DrawObject(TVXObjBase* obj, bool useLocal)
{
    if (!obj || obj == this || !ScriptCanvas())
        return;
    TVXDibContext* context = FDibCanvas->Context();
    TCanvas* canvas = ScriptCanvas();
    if (!context || !canvas)
        return;
    const TPointF pos = useLocal ? AbsolutePoint(FGraphPos.X + Fx, FGraphPos.Y + Fy) : FGraphPos;
    if (!FDibCanvas->BeginScene())
        return;
    canvas->SaveState();
    FDrawingInto = true;
    if (auto* group = dynamic_cast<TVXObjGroup*>(obj)) {
        group->DrawGroup(*context, pos.X, pos.Y);
    } else {
        const float oldX = obj->Fx;
        const float oldY = obj->Fy;
        const bool oldVisible = obj->FEnabled;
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

void RegisterBackgroundKind()
{
    VXKinds::Register(VXKinds::KindOf<TVXObjBackground>(kind::Background, QStringLiteral("TVXObjBackground")));
}

} // namespace mirelo
