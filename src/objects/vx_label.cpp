// The label's settings, its per-frame motion, hit tests and pointer handling.
// Its text layout and drawing are in vx_label_draw.cpp.

#include "objects/vx_label.h"

#include "base/general_types.h"
#include "engine/property_codes.h"
#include "engine/transform_geometry.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_dib_obj.h"
#include "objects/drawn_controls.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// These serve script reads of TextWidth and TextHeight, both read-only entries in the table.
TValueKind GetTextWidth(TVXObjLabel& label, TVXGetArgs& out)
{
    out.Number = label.LabelTextWidth();
    return TValueKind::Number;
}

TValueKind GetTextHeight(TVXObjLabel& label, TVXGetArgs& out)
{
    out.Number = label.LabelTextHeight();
    return TValueKind::Number;
}

} // namespace

TVXObjLabel::TVXObjLabel()
    : FDibCanvas(std::make_unique<TDibCanvas>(TCanvasQuality::HighQuality))
{
    // The label owns its picture: BuildBuffer makes the buffer here, so it exists before any
    // property is read.
    FStyle = kind::Label;
    FID = -1;
    FDibStyle = 0;
    FBrush = {TBrushKind::Solid, 0xFF000000u};
    FStroke.Kind = TBrushKind::Solid;
    FStroke.Color = 0xFFFFFFFFu;
    FStroke.Thickness = 1;
    FStroke.Join = TStrokeJoin::Miter;
    FStroke.Cap = TStrokeCap::Round;
    FStroke.SetDash(TStrokeDash::Solid);
    BuildBuffer();
}

TVXObjLabel::~TVXObjLabel()
{
    // The buffer is the label's own, not a scene picture.
    FDib = nullptr;
}

// ---- Settings ----

const TVXPropertyTable& TVXObjLabel::PropertyTable() const
{
    using K = TVXObjLabel;
    // Lines read are stored as they are (no script clamps); FontColor and
    // RoundSize go through their setters. Text that does not convert reads as
    // the defaults given here, which differ from a new label's in places.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FAlphaSensitive>(0, u"AlphaSens"),
        Prop<&K::FValue>(pcValue, u"Value").Set<&K::SetLabelValue>(),
        Prop<&K::FUseDibFont>(pcUseDibFont, u"UseDibFont").Set<&K::SetUseDibFont>(),
        Prop<&K::FUseValue>(pcUseValue, u"UseValue").Set<&K::SetUseValue>(),
        Prop<&K::FFontName>(pcFontName, u"Fontname").Set<&K::SetFontName>(),
        Prop<&K::FFontSize>(pcSize, u"FontSize").Default(10).Set<&K::SetFontSize>(),
        Prop<&K::FFontBold>(pcBold, u"Bold").Set<&K::SetFontBold>(),
        Prop<&K::FFontItalic>(pcItalic, u"Italic").Set<&K::SetFontItalic>(),
        Prop<&K::FFontUnderline>(pcUnderline, u"Underline").Set<&K::SetFontUnderline>(),
        Prop<&K::FFontColor>(pcFontColor, u"FontColor").Color().Set<&K::SetFontColor>().ReadBy<&K::SetFontColor>(),
        Prop<&K::FSelColor>(pcSelFontColor, u"SelColor").Color(),
        Prop<&K::FOutline>(pcOutline, u"Outline").Set<&K::SetOutline>(),
        Prop<&K::FOutColor>(pcOutlineColor, u"OColor").Color().Set<&K::SetOutlineColor>(),
        Prop<&K::FShadow>(pcShadow, u"Shadow").Set<&K::SetShadow>(),
        Prop<&K::FShadColor>(pcShadowColor, u"SColor").Color().Set<&K::SetShadowColor>(),
        Prop<&K::FShadOffs>(pcShadowOffset, u"SOffset").Default(2).Set<&K::SetShadowOffset>(),
        Prop<&K::FShadOpacity>(pcShadowOpacity, u"SOpacity").Default(75).Set<&K::SetShadowOpacity>(),
        Prop<&K::FAlign>(pcAlignment, u"Align").Set<&K::SetAlign>(),
        Prop<&K::FVAlign>(pcVerticalAlign, u"VAlign").Set<&K::SetVAlign>(),
        Prop<&K::FDecimalSepChar>(pcDecimalSepChar, u"DecimalSepChar").Set<&K::SetDecimalSepChar>(),
        Prop<&K::FDx>(pcDX, u"DX"),
        Prop<&K::FDy>(pcDY, u"DY"),
        Prop<&K::FRegion>(0, u"Region"),
        Prop<&K::FCenter, &TPointF::X>(pcCenterX, u"CenterX").Default(0.5).Set<&K::SetCenterX>(),
        Prop<&K::FCenter, &TPointF::Y>(pcCenterY, u"CenterY").Default(0.5).Set<&K::SetCenterY>(),
        Prop<&K::FAngle>(pcAngle, u"Angle").Default(1).Set<&K::SetAngle>(),
        Prop<&K::FDelta>(pcDAngle, u"DAngle").Default(1),
        Prop<&K::FRocking>(pcRocking, u"Rocking"),
        Prop<&K::FMinAngle>(pcMinAngle, u"MinAngle"),
        Prop<&K::FMaxAngle>(pcMaxAngle, u"MaxAngle"),
        Prop<&K::FScaleX>(pcScaleX, u"ScaleX").Default(1).Set<&K::SetScaleX>(),
        Prop<&K::FScaleY>(pcScaleY, u"ScaleY").Default(1).Set<&K::SetScaleY>(),
        Prop<&K::FProportional>(pcProportional, u"Proportional"),
        Prop<&K::FSkew>(pcSkew, u"Skew").Set<&K::SetSkew>(),
        Prop<&K::FSkewOrient>(pcOrientation, u"Orient").Set<&K::SetOrientation>(),
        Prop<&K::FSkewDistance>(pcSkewDistance, u"SkewDis").Set<&K::SetSkewDistance>(),
        Prop<&K::FAutoSize>(pcAutoSize, u"AutoSize").Set<&K::SetAutoSize>(),
        Prop<&K::FWrapText>(pcWrapText, u"WrapText").Set<&K::SetWrapText>(),
        Prop<&K::FFill>(pcFill, u"Fill").Set<&K::SetFill>(),
        Prop<&K::FFillColor>(pcColor, u"FillColor").Color().Set<&K::SetFillColor>(),
        Prop<&K::FBorderSize>(pcBorderSize, u"BorderSize").Set<&K::SetBorderSize>(),
        Prop<&K::FBorderColor>(pcBorderColor, u"BorderColor").Color().Set<&K::SetBorderColor>(),
        Prop<&K::FRoundSize>(pcRoundSize, u"RoundSize").Set<&K::SetRoundSize>().ReadBy<&K::SetRoundSize>(),
        Prop<&K::FAutoScale>(pcAutoScale, u"AutoScale").Default(1),
        Prop<&K::FUseFraction>(pcUseFraction, u"UseFraction").Set<&K::SetUseFraction>(),
        Prop<&K::FLineWidth>(pcLineWidth, u"LineWidth").Default(2).Set<&K::SetLineWidth>(),
        // Codes without a line of their own.
        Prop<&K::FDelta>(pcAngleIncrease).NoCopy(),
        Prop<&K::FRegion, &TRectF::Left>(pcRegionLeft).NoCopy(),
        Prop<&K::FRegion, &TRectF::Top>(pcRegionTop).NoCopy(),
        Prop<&K::FRegion, &TRectF::Right>(pcRegionRight).NoCopy(),
        Prop<&K::FRegion, &TRectF::Bottom>(pcRegionBottom).NoCopy(),
        Prop<&TVXObjBase::FTextID>(pcText).Set<&K::SetInfo>().NoCopy(),
        Prop(pcTextWidth).OnGet<GetTextWidth>().ReadOnly(),
        Prop(pcTextHeight).OnGet<GetTextHeight>().ReadOnly(),
        // Listed, but neither read nor written by code.
        Prop(pcAlphaSensitive),
    }, {
        // AlphaSensitive is listed though no code reaches it; SelFontColor is
        // answered though not listed.
        pcFontName, pcBold, pcItalic, pcUnderline, pcSize, pcValue, pcUseDibFont, pcUseValue, pcFontColor,
        pcOutlineColor, pcShadowColor, pcShadow, pcShadowOffset, pcShadowOpacity, pcOutline, pcText, pcAlignment,
        pcTextWidth, pcTextHeight, pcVerticalAlign, pcDX, pcDY, pcRegionLeft, pcRegionTop, pcRegionRight,
        pcRegionBottom, pcDAngle, pcAngleIncrease, pcCenterX, pcCenterY, pcAngle, pcRocking, pcMinAngle,
        pcMaxAngle, pcScaleX, pcScaleY, pcProportional, pcDecimalSepChar, pcSkew, pcSkewDistance, pcAutoSize,
        pcWrapText, pcFill, pcColor, pcBorderSize, pcBorderColor, pcRoundSize, pcAlphaSensitive, pcAutoScale,
        pcUseFraction, pcLineWidth,
    });
    return table;
}

void TVXObjLabel::SetBrushColors()
{
    // Brush and stroke keep their own copies of the fill and border colours, so they are refreshed
    // here from the fields.
    FBrush.Color = ColorToAlphaColor(FFillColor);
    FStroke.Color = ColorToAlphaColor(FBorderColor);
}

void TVXObjLabel::SetPropertyFromText(const QString& key, const QString& value)
{
    TVXObjBase::SetPropertyFromText(key, value);
    // Text lines store colours straight into the fields, so brush and stroke are brought back in
    // step after each line.
    SetBrushColors();
}

void TVXObjLabel::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    // The label is rebuilt at once after reading only in design mode; for play, BeforePlay builds
    // it.
    if (FParent && FParent->Designing)
        Rebuild();
}

void TVXObjLabel::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    // Font, text picture, buffer and sensitive region are cleared and rebuilt for this label,
    // which starts in its normal font colour.
    FCurrentColor = FFontColor;
    FFont = nullptr;
    FFontSource.Reset();
    FSceneFont = false;
    FDibText.Reset();
    FDib = nullptr;
    FSensRegion = {};
    SetBrushColors();
    FDibCanvas = std::make_unique<TDibCanvas>(TCanvasQuality::HighQuality);
    FDibCanvas->SetScaleFactor(1);
    BuildBuffer();
    Changed();
}

// ---- Setters ----

void TVXObjLabel::Rerender()
{
    RenderText();
}

void TVXObjLabel::SetInfo(const QString& value)
{
    if (value == FTextID)
        return;
    FTextID = value;
    Changed();
}

void TVXObjLabel::SetFontName(const QString& value)
{
    if (value == FFontName)
        return;
    FFontName = value;
    DibFontChanged();
}

void TVXObjLabel::SetFontBold(bool value)
{
    if (value == FFontBold)
        return;
    FFontBold = value;
    Changed();
}

void TVXObjLabel::SetFontItalic(bool value)
{
    if (value == FFontItalic)
        return;
    FFontItalic = value;
    Changed();
}

void TVXObjLabel::SetFontUnderline(bool value)
{
    if (value == FFontUnderline)
        return;
    FFontUnderline = value;
    Changed();
}

void TVXObjLabel::SetFontSize(int32_t value)
{
    // The value is wrapped to 16 bits: for example, 70000 becomes 4464 and -1 stays -1.
    const auto size = int16_t(uint16_t(uint32_t(value)));
    if (size == FFontSize)
        return;
    FFontSize = size;
    Changed();
}

void TVXObjLabel::SetLabelValue(double value)
{
    if (value == FValue)
        return;
    FValue = value;
    // The number shows only with UseValue, so otherwise no rerender is needed.
    if (FUseValue)
        Changed();
}

void TVXObjLabel::SetUseDibFont(bool value)
{
    if (value == FUseDibFont)
        return;
    FUseDibFont = value;
    // The buffer is built again before the text is laid out anew.
    BuildBuffer();
    Changed();
}

void TVXObjLabel::SetUseValue(bool value)
{
    if (value == FUseValue)
        return;
    FUseValue = value;
    Changed();
}

void TVXObjLabel::SetAngle(float value)
{
    if (value == FAngle)
        return;
    FAngle = value;
    UpdateLocalRect();
    // The angle changes only the bounds and the buffer, not the text layout, so Changed is not
    // called.
    EnsureBuffer();
}

void TVXObjLabel::SetFillColor(uint32_t value)
{
    if (value == FFillColor)
        return;
    FFillColor = value;
    // The brush follows at once, but the label rerenders only when Fill is on.
    FBrush.Color = ColorToAlphaColor(value);
    if (FFill)
        Changed();
}

void TVXObjLabel::SetFontColor(uint32_t value)
{
    if (value == FFontColor)
        return;
    FFontColor = value;
    FCurrentColor = value;
    Changed();
}

void TVXObjLabel::SetOutlineColor(uint32_t value)
{
    if (value == FOutColor)
        return;
    FOutColor = value;
    // The outline colour shows only with Outline on, so otherwise it is just stored.
    if (FOutline)
        Changed();
}

void TVXObjLabel::SetShadowColor(uint32_t value)
{
    if (value == FShadColor)
        return;
    FShadColor = value;
    // The shadow colour shows only with Shadow on, so otherwise it is just stored.
    if (FShadow)
        Changed();
}

void TVXObjLabel::SetBorderColor(uint32_t value)
{
    if (value == FBorderColor)
        return;
    FBorderColor = value;
    // The stroke colour follows at once, and a rerender is needed only when a border is drawn.
    FStroke.Color = ColorToAlphaColor(value);
    if (FBorderSize > 0)
        Changed();
}

void TVXObjLabel::SetBorderSize(int32_t value)
{
    // For example, 15 stores 10 and -2 stores 0.
    value = std::clamp(value, 0, 10);
    if (value == FBorderSize)
        return;
    FBorderSize = value;
    Changed();
}

void TVXObjLabel::SetAlign(int32_t value)
{
    const auto align = int16_t(uint16_t(uint32_t(value)));
    if (align == FAlign)
        return;
    FAlign = align;
    Changed();
}

void TVXObjLabel::SetShadow(bool value)
{
    if (value == FShadow)
        return;
    FShadow = value;
    Changed();
}

void TVXObjLabel::SetOutline(bool value)
{
    if (value == FOutline)
        return;
    FOutline = value;
    Changed();
}

void TVXObjLabel::SetFill(bool value)
{
    if (value == FFill)
        return;
    FFill = value;
    Changed();
}

void TVXObjLabel::SetDecimalSepChar(const QString& value)
{
    if (value.isEmpty())
        return;
    // Only the first character is kept, so ", " stores ","; empty text leaves the separator as it
    // was.
    FDecimalSepChar = value.left(1);
    if (FUseValue)
        Changed();
}

void TVXObjLabel::SetOrientation(int32_t value)
{
    // Only the low 8 bits are kept, and the geometry treats any nonzero orientation as the other
    // orientation.
    const auto orient = uint8_t(uint32_t(value));
    if (orient == FSkewOrient)
        return;
    FSkewOrient = orient;
    UpdateLocalRect();
    // The skewed buffer matters only while Skew is on.
    if (FSkew)
        EnsureBuffer();
}

void TVXObjLabel::SetScaleX(float value)
{
    // NaN is caught first because std::clamp gives no usable result for it; otherwise the value
    // stays within 0.01 to 5, so 0 stores 0.01 and the label never reaches zero scale.
    value = std::isnan(value) ? 0.01f : std::clamp(value, 0.01f, 5.0f);
    if (value == FScaleX)
        return;
    FScaleX = value;
    if (FProportional)
        FScaleY = value;
    UpdateLocalRect();
    EnsureBuffer();
}

void TVXObjLabel::SetScaleY(float value)
{
    value = std::isnan(value) ? 0.01f : std::clamp(value, 0.01f, 5.0f);
    if (value == FScaleY)
        return;
    FScaleY = value;
    if (FProportional)
        FScaleX = value;
    UpdateLocalRect();
    EnsureBuffer();
}

void TVXObjLabel::SetVAlign(int32_t value)
{
    const auto align = int16_t(uint16_t(uint32_t(value)));
    if (align == FVAlign)
        return;
    FVAlign = align;
    Changed();
}

void TVXObjLabel::SetSkew(bool value)
{
    if (value == FSkew)
        return;
    FSkew = value;
    // Skew changes the bounds and the buffer but not the text layout.
    UpdateLocalRect();
    EnsureBuffer();
}

void TVXObjLabel::SetSkewDistance(float value)
{
    // NaN becomes 0, and other values stay within -89 to 89, so 120 stores 89.
    value = std::isnan(value) ? 0.0f : std::clamp(value, -89.0f, 89.0f);
    if (value == FSkewDistance)
        return;
    FSkewDistance = value;
    UpdateLocalRect();
    if (FSkew)
        EnsureBuffer();
}

void TVXObjLabel::SetCenterX(float value)
{
    // There is no equality check, so the bounds are recomputed on every call.
    FCenter.X = value;
    UpdateLocalRect();
}

void TVXObjLabel::SetCenterY(float value)
{
    FCenter.Y = value;
    UpdateLocalRect();
}

void TVXObjLabel::SetAutoSize(bool value)
{
    if (value == FAutoSize)
        return;
    FAutoSize = value;
    Changed();
}

void TVXObjLabel::SetWrapText(bool value)
{
    if (value == FWrapText)
        return;
    FWrapText = value;
    Changed();
}

void TVXObjLabel::SetShadowOffset(int32_t value)
{
    if (value == FShadOffs)
        return;
    FShadOffs = value;
    // The offset is drawn only with Shadow on and UseDibFont off, so otherwise it is stored
    // without a rerender.
    if (FShadow && !FUseDibFont)
        Changed();
}

void TVXObjLabel::SetShadowOpacity(int32_t value)
{
    if (value == FShadOpacity)
        return;
    // The value is stored clamped to 0 to 100, so 150 stores 100.
    FShadOpacity = std::clamp(value, 0, 100);
    if (FShadow && !FUseDibFont)
        Changed();
}

void TVXObjLabel::SetUseFraction(bool value)
{
    if (value == FUseFraction)
        return;
    FUseFraction = value;
    Changed();
}

void TVXObjLabel::SetLineWidth(int32_t value)
{
    // Widths of 1 or below are ignored rather than raised.
    if (value <= 1 || value == FLineWidth)
        return;
    FLineWidth = value;
    Changed();
}

void TVXObjLabel::SetRoundSize(int32_t value)
{
    if (value == FRoundSize)
        return;
    // A negative radius stores 0.
    FRoundSize = std::max(value, 0);
    Changed();
}

// ---- Other setters ----

void TVXObjLabel::SetVisible(bool value)
{
    // The old state is read before the base call, so a change from hidden to shown can be
    // detected.
    const bool was = FEnabled;
    TVXObjBase::SetVisible(value);
    // Any hover highlight is dropped whenever visibility is set.
    SetMouseIn(false);
    if (!was && FEnabled)
        Rerender();
}

void TVXObjLabel::SetSensitive(bool value)
{
    TVXObjBase::SetSensitive(value);
    // Turning sensitivity off drops a selection colour left over from hovering.
    if (!FSensitive && FCurrentColor != FFontColor) {
        FCurrentColor = FFontColor;
        Rerender();
    }
}

void TVXObjLabel::SetIgnoreClick(bool value)
{
    TVXObjBase::SetIgnoreClick(value);
    // While the label is sensitive, setting IgnoreClick brings the text back to the normal colour.
    if (FSensitive) {
        FCurrentColor = FFontColor;
        Rerender();
    }
}

void TVXObjLabel::SizeChanged()
{
    TVXObjBase::SizeChanged();
    BuildBuffer();
    RenderText();
    // With AutoSize on, a size change lays the text out again, except while FChanging is set.
    if (FAutoSize && !FChanging)
        Changed();
}

void TVXObjLabel::BeforePlay()
{
    TVXObjBase::BeforePlay();
    // The buffer is built once before the font is resolved and again after it, then the text is
    // rendered; with AutoSize on, the layout is then redone.
    BuildBuffer();
    DibFontChanged();
    ResolveFont();
    BuildBuffer();
    RenderText();
    if (FAutoSize)
        Changed();
}

void TVXObjLabel::DibFontChanged()
{
    // The cached font and its source are cleared, so ResolveFont looks the font up again from the
    // current settings.
    FFont = nullptr;
    FFontSource.Reset();
    FSceneFont = false;
    ResolveFont();
    Changed();
}

// ---- Geometry and hit tests ----

TPointF TVXObjLabel::AbsolutePoint(float x, float y) const
{
    // Centre, angle, scale and skew are undone to reach the label's untransformed pixels, the
    // inverse of the mapping that UpdateLocalRect bounds.
    return UnscaleRotateSkewPoint(x, y, TransformFrameOf(*this), FAngle, {FScaleX, FScaleY}, FSkew,
        FSkewOrient != 0, GeometrySkew(), CentrePoint);
}

void TVXObjLabel::UpdateLocalRect()
{
    FLocalRect = ScaleRotateSkewBounds(TransformFrameOf(*this), FAngle, {FScaleX, FScaleY}, FSkew, FSkewOrient != 0,
        GeometrySkew(), CentrePoint);
}

bool TVXObjLabel::PtInObject(float x, float y)
{
    // Only FSensRegion counts, not the whole label, and after CopyFrom that region is empty.
    return InRect(FSensRegion, AbsolutePoint(x, y));
}

bool TVXObjLabel::IsSolidAt(float x, float y)
{
    return PtInObject(x + Fx, y + Fy);
}

void TVXObjLabel::ChangePosition(TPointF offset)
{
    const bool locked = FLocked;
    TVXObjBase::ChangePosition(offset);
    // FLocked is read before the base call, and the region moves only for a label that was
    // unlocked.
    if (!locked)
        FRegion.Offset(offset.X, offset.Y);
}

// ---- Motion ----

void TVXObjLabel::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled || !FActive)
        return;
    // Rotation runs on every enabled frame, apart from DX/DY; rocking with MinAngle >= MaxAngle is
    // switched off and stays off.
    if (FDelta != 0) {
        if (FRocking && FMinAngle >= FMaxAngle)
            FRocking = false;
        FAngle += FDelta;
        if (!FRocking) {
            // Free rotation wraps to 0 just before a full turn: with Delta 5, 356 exceeds 355 and
            // becomes 0.
            if (FAngle > 360 - FDelta || FAngle < -(360 - FDelta))
                FAngle = 0;
        } else if ((FDelta > 0 && FAngle >= FMaxAngle) || (FDelta < 0 && FAngle <= FMinAngle)) {
            FDelta = -FDelta;
        }
    }
    // Rotation still happens on a frame where the parent set the position; only movement is
    // skipped.
    if (FParentSetPos) {
        FParentSetPos = false;
        return;
    }
    const float oldX = Fx;
    const float oldY = Fy;
    // A path move replaces DX/DY motion and its collision tests.
    if (FPathMoving) {
        PathStep();
    } else if (FDx != 0 || FDy != 0) {
        TCollideEdges edges = 0;
        TVXObjBase* hit = nullptr;
        if (FCollide && FParent && !FParent->Designing) {
            // With FNegCollide on, only the object in FWillCollideObj is checked; otherwise
            // Collide looks for any hit and reports it in hit.
            if (FNegCollide) {
                if (TVXObjBase* target = FWillCollideObj.Get()) {
                    edges = CheckCollideWith(target, FDx, FDy);
                    hit = target;
                }
            } else {
                edges = Collide(FDx, FDy, hit);
            }
        }
        // The step is applied even on a hit, and CollideAction then reverses the direction for the
        // next frame.
        Fx += FDx;
        Fy += FDy;
        // Region edges are tested only when no object was hit, and hit is cleared so the event
        // names no object.
        if (edges == 0) {
            hit = nullptr;
            if (Fx < FRegion.Left)
                edges = ceLeft;
            if (Fx > FRegion.Right)
                edges = ceRight;
            if (Fy < FRegion.Top)
                edges |= ceTop;
            if (Fy > FRegion.Bottom)
                edges |= ceBottom;
        }
        if (edges != 0) {
            // The Collide event may delete the label; the reference detects this and stops before
            // any field is touched.
            TVXObjRef self(this);
            CollideAction(hit, edges);
            if (!self.Get())
                return;
        }
    }
    // Moved is reported only when the position actually changed.
    if (Fx != oldX || Fy != oldY)
        Moved(oldX, oldY, Fx, Fy);
}

void TVXObjLabel::CollideAction(TVXObjBase* other, TCollideEdges edges)
{
    if (edges & (ceLeft | ceRight)) {
        FDx = -FDx;
        // A horizontal bounce also reverses the direction of rotation.
        FDelta = -FDelta;
    }
    if (edges & (ceTop | ceBottom))
        FDy = -FDy;
    FHasCollided = true;
    DoOnCollide(other, edges);
}

// ---- Pointer ----

void TVXObjLabel::SetMouseIn(bool value)
{
    // Only a sensitive label switches to the selection colour on hover and back when the pointer
    // leaves.
    if (FSensitive && value != FMouseIn) {
        FCurrentColor = value ? FSelColor : FFontColor;
        Rerender();
    }
    TVXObjBase::SetMouseIn(value);
}

bool TVXObjLabel::MouseDown(float x, float y)
{
    const bool handled = TVXObjBase::MouseDown(x, y);
    // With AutoScale other than 1, a press scales the label and MouseUp sets the scale back to 1;
    // with Proportional on, both axes follow.
    if (handled && FAutoScale != 1)
        SetScaleX(FAutoScale);
    return handled;
}

bool TVXObjLabel::MouseUp(float x, float y, TMouseGestureInfo& gesture)
{
    // The base MouseUp may remove the label, so the reference is checked before the scale is set
    // back.
    TVXObjRef self(this);
    const bool result = TVXObjBase::MouseUp(x, y, gesture);
    if (self.Get() && FAutoScale != 1)
        SetScaleX(1);
    return result;
}

TVXKindInfo TVXObjLabel::KindInfo()
{
    // NoScenePicture: the label draws from its own buffer, not from a scene picture.
    return VXKinds::KindOf<TVXObjLabel>(kind::Label, QStringLiteral("TVXObjLabel"), {.NoScenePicture = true});
}

} // namespace mirelo
