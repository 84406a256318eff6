/*
 * Runs a scroll bar that draws its own track and thumb unless scene pictures replace them: FDib
 * (FID) for the track, and up, down and box button pictures looked up by id. FetchPictures is the
 * common refresh, called after reading, copying, reparenting, BeforePlay, Changed and picture-id
 * changes. It looks up the linked object by name and rebuilds the generated pictures and the local
 * rectangle. The pointer handlers turn a rotated scene point back into bar coordinates and find
 * the part under it. A box press is dragged in MouseMove, while a button or track press is
 * repeated by Action every frame. Both paths go through MoveBy, which clamps the position, scrolls
 * the linked object and fires the click event.
 */
#include "objects/vx_scrollbar.h"

#include "base/general_types.h"
#include "engine/property_codes.h"
#include "engine/transform_geometry.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/drawn_controls.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/matrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirelo {

namespace {

constexpr float kDegToRad = float(std::numbers::pi / 180.0);

void SetPositionRounded(TVXObjScrollbar& bar, const TVXSetArgs& a)
{
    // A position set by a script is rounded to a whole number before SetScrollPosition clamps it.
    bar.SetScrollPosition(float(Round(a.Number)));
}

// A negative index gives the picture back and lets the drawn track return;
// other values change nothing.
void SetDibID(TVXObjScrollbar& bar, const TVXSetArgs& a)
{
    if (a.Number < 0)
        bar.DropPicture();
}

TValueKind GetDibID(TVXObjScrollbar& bar, TVXGetArgs& out)
{
    // Reading this property returns FID, which is -1 while the drawn track is in use.
    out.Number = bar.FID;
    return TValueKind::Number;
}

} // namespace

TVXObjScrollbar::TVXObjScrollbar()
{
    FStyle = kind::Scrollbar;
    // FID -1 means no track picture, so the track is drawn. The track and thumb built here exist
    // before any scene is set; FetchPictures rebuilds them once a parent is assigned.
    FID = -1;
    FDibStyle = 0;
    FWidth = 12;
    FHeight = 150;
    UpdateTrackPicture();
    UpdateThumbSize();
}

TVXObjScrollbar::~TVXObjScrollbar() = default;

// ---- Settings ----

const TVXPropertyTable& TVXObjScrollbar::PropertyTable() const
{
    using K = TVXObjScrollbar;
    // Lines read store straight into the fields; the refresh at the end of
    // reading builds what they need.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FUpID>(pcUpButtonID, u"UpID").Default(-1).Set<&K::SetUpButtonID>(),
        Prop<&K::FDownID>(pcDownButtonID, u"DownID").Default(-1).Set<&K::SetDownButtonID>(),
        Prop<&K::FBoxID>(pcBoxButtonID, u"BoxID").Default(-1).Set<&K::SetBoxButtonID>(),
        Prop<&K::FMax>(pcMax, u"Max").Set<&K::SetMax>(),
        Prop<&K::FRelObjName>(pcAffectObject, u"RelObj").Set<&K::SetAffectObject>(),
        Prop<&K::FOrient>(pcOrientation, u"Orient").Default(1).Set<&K::SetOrientation>(),
        Prop<&K::FColor>(pcColor, u"Color").Color().Set<&K::SetColor>(),
        Prop<&K::FThumbColor>(pcBoxColor, u"BoxColor").Color().Set<&K::SetBoxColor>(),
        Prop<&K::FSmallStyle>(pcSmallStyle, u"Small").Set<&K::SetSmallStyle>(),
        Prop<&K::FAngle>(pcAngle, u"Angle").Set<&K::SetAngle>(),
        Prop<&K::FCenterPos, &TPointF::X>(pcCenterX, u"CenterX").Default(0.5).Set<&K::SetCenterX>(),
        Prop<&K::FCenterPos, &TPointF::Y>(pcCenterY, u"CenterY").Default(0.5).Set<&K::SetCenterY>(),
        // For scripts only; a clone starts at 0.
        Prop<&K::FPosition>(pcPosition).OnSet<SetPositionRounded>().NoCopy(),
        Prop(pcDibID).OnSet<SetDibID>().OnGet<GetDibID>(),
    }, {
        pcPosition, pcMax, pcAngle, pcCenterX, pcCenterY,
    });
    return table;
}

void TVXObjScrollbar::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    // The kind is set back to Scrollbar after the base read.
    FStyle = kind::Scrollbar;
    FetchPictures();
}

void TVXObjScrollbar::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    // A clone resets its runtime state. The linked object is then looked up again by name in
    // FetchPictures.
    FPosition = 0;
    FOffs = 0;
    FRelObj.Reset();
    FPressed = NoPart;
    FetchPictures();
}

void TVXObjScrollbar::SetParent(TVXScene* scene)
{
    TVXObjBase::SetParent(scene);
    FetchPictures();
}

void TVXObjScrollbar::BeforePlay()
{
    TVXObjBase::BeforePlay();
    FetchPictures();
}

void TVXObjScrollbar::Changed()
{
    FetchPictures();
}

// ---- Pictures ----

TDibObject* TVXObjScrollbar::ScenePicture(int32_t id) const
{
    // Callers treat an id out of range, a missing scene and an empty picture all as no picture.
    if (id < 0 || !FParent || id >= FParent->DibCount())
        return nullptr;
    TDibObject* dib = FParent->GetDib(id);
    return dib && !dib->IsEmpty() ? dib : nullptr;
}

TSizeF TVXObjScrollbar::FrameSize(const TDibObject* dib)
{
    if (!dib)
        return {0, 0};
    return {float(dib->FrameWidth()), float(dib->FrameHeight())};
}

void TVXObjScrollbar::FetchPictures()
{
    if (!FParent)
        return;
    // With an empty name, FRelObj keeps whatever it already held.
    if (!FRelObjName.isEmpty())
        FRelObj = FParent->GetObjectName(FRelObjName);
    if (FID < 0)
        UpdateTrackPicture();
    if (!BoxPicture())
        UpdateThumbSize();
    UpdateLocalRect();
}

bool TVXObjScrollbar::UseDib(const TDibObject* picture) const
{
    if (!picture)
        return false;
    // The bar uses a picture if it serves as the track or as any of the three button pictures.
    return FDib == picture || UpPicture() == picture || DownPicture() == picture || BoxPicture() == picture;
}

void TVXObjScrollbar::ValidateID(TDibObject* picture, uint16_t id)
{
    TVXObjBase::ValidateID(picture, id);
    FetchPictures();
}

void TVXObjScrollbar::ValidateDibID(TDibObject* picture, uint16_t id)
{
    TVXObjBase::ValidateDibID(picture, id);
    FetchPictures();
}

void TVXObjScrollbar::SetDibObject(TDibObject* picture)
{
    TVXObjBase::SetDibObject(picture);
    if (FDib) {
        // With a scene picture, the bar takes that picture's size and the generated track is
        // released. SetWidth and SetHeight then keep the size fixed to the picture.
        FWidth = FDib->Width();
        FHeight = FDib->Height();
        FDibBk.Reset();
    } else {
        UpdateTrackPicture();
    }
    UpdateLocalRect();
}

void TVXObjScrollbar::DropPicture()
{
    // The base picture is cleared and FID reset before the track is regenerated, so
    // UpdateTrackPicture sees no FDib and paints at the current size.
    Clean();
    TVXObjBase::SetDibObject(nullptr);
    FID = -1;
    FDib = nullptr;
    UpdateTrackPicture();
    UpdateLocalRect();
}

void TVXObjScrollbar::UpdateTrackPicture()
{
    // Nothing is painted when a track picture exists or the size is not positive. In the first
    // case the generated track is also released.
    if (FDib || FWidth <= 0 || FHeight <= 0) {
        if (FDib)
            FDibBk.Reset();
        return;
    }
    TDibObject* dib = FDibBk.Make(FParent, FWidth, FHeight, "scroll bar track");
    if (!dib)
        return;
    const TAlphaColor color = ColorToAlphaColor(FColor);
    const float w = float(FWidth);
    const float h = float(FHeight);
    PaintPicture(*dib, [&](TCanvas& canvas) {
        canvas.Fill() = {TBrushKind::Solid, color};
        if (FSmallStyle) {
            canvas.FillRect({0, 0, w, h}, 0, 0, crAll, 1);
            return;
        }
        // A groove 4 wide across the middle, 4 in from both ends.
        TRectF groove = Vertical() ? TRectF {w / 2 - 2, 4, w / 2 + 2, h - 4} : TRectF {4, h / 2 - 2, w - 4, h / 2 + 2};
        // Example, vertical 12 by 150: the groove is {4, 4, 8, 146}. The outline below is drawn
        // half a pixel outside it, 25 darker, with corners of radius 2.
        groove = {float(Round(groove.Left)), float(Round(groove.Top)), float(Round(groove.Right)),
            float(Round(groove.Bottom))};
        canvas.FillRect(groove, 0, 0, crAll, 1);
        TStrokeBrush& stroke = canvas.Stroke();
        stroke.Kind = TBrushKind::Solid;
        stroke.Color = ChangeLightness(color, -25);
        stroke.Thickness = 1;
        stroke.SetDash(TStrokeDash::Solid);
        stroke.Join = TStrokeJoin::Round;
        stroke.Cap = TStrokeCap::Round;
        canvas.DrawRect({groove.Left - 0.5f, groove.Top - 0.5f, groove.Right + 0.5f, groove.Bottom + 0.5f}, 2, 2,
            crAll, 1);
    });
}

void TVXObjScrollbar::UpdateThumbSize()
{
    // Example: with TrackLength 150 and FMax 100, 149 > 100, so the thumb is 50 long. With FMax
    // 200 it gets MinThumbSize. The max then keeps any result from falling below MinThumbSize.
    const int64_t length = TrackLength();
    FThumbSize = length - 1 > int64_t(FMax) ? length - FMax : MinThumbSize;
    FThumbSize = std::max<int64_t>(FThumbSize, MinThumbSize);
    UpdateThumbPicture();
}

void TVXObjScrollbar::UpdateThumbPicture()
{
    FDibThumb.Reset();
    const TRectF r = ThumbRect();
    const double w = double(r.Right) - double(r.Left);
    const double h = double(r.Bottom) - double(r.Top);
    // An empty or oversized thumb rectangle leaves FDibThumb reset, so Draw shows no thumb.
    if (!(w > 0 && h > 0) || w > TBitmap::kMaxDimension || h > TBitmap::kMaxDimension)
        return;
    TDibObject* dib = FDibThumb.Make(FParent, int32_t(w), int32_t(h), "scroll bar thumb");
    // With FMax below 1, the picture is made but left unpainted.
    if (!dib || FMax < 1)
        return;
    PaintPicture(*dib, [&](TCanvas& canvas) {
        TRectF box {0, 0, float(w), float(h)};
        if (!FSmallStyle)
            box = {box.Left + 2, box.Top + 2, box.Right - 2, box.Bottom - 2};
        // The radius is half the bar's cross size, giving rounded ends. The small style uses
        // square corners and no inset.
        const float radius = FSmallStyle ? 0 : (Vertical() ? float(w) / 2 : float(h) / 2);
        canvas.Fill() = {TBrushKind::Solid, ColorToAlphaColor(FThumbColor)};
        canvas.FillRect(box, radius, radius, crAll, 1);
        TStrokeBrush& stroke = canvas.Stroke();
        stroke.Kind = TBrushKind::Solid;
        stroke.Color = ColorToAlphaColor(FColor);
        stroke.Thickness = 1;
        stroke.SetDash(TStrokeDash::Solid);
        stroke.Join = TStrokeJoin::Miter;
        stroke.Cap = TStrokeCap::Flat;
        canvas.DrawRect(box, radius, radius, crAll, 1);
    });
}

// ---- Setters ----

void TVXObjScrollbar::SetScrollPosition(float value)
{
    // The equality test runs before clamping. This path does not go through MoveBy, so the linked
    // object is not scrolled and no click event fires; only a redraw is requested.
    if (value == FPosition)
        return;
    FPosition = ClampBarPosition(value, FMax);
    if (FParent)
        FParent->NeedDrawNow = true;
}

void TVXObjScrollbar::SetMax(int32_t value)
{
    if (value == FMax)
        return;
    // The thumb length depends on FMax, so the drawn thumb is rebuilt. A box picture keeps its own
    // size.
    FMax = value;
    if (!BoxPicture())
        UpdateThumbSize();
}

void TVXObjScrollbar::SetColor(uint32_t value)
{
    if (value == FColor)
        return;
    FColor = value;
    if (!FDib)
        UpdateTrackPicture();
}

void TVXObjScrollbar::SetBoxColor(uint32_t value)
{
    if (value == FThumbColor)
        return;
    FThumbColor = value;
    if (!BoxPicture())
        UpdateThumbPicture();
}

void TVXObjScrollbar::SetOrientation(int32_t value)
{
    // Only the low byte of the value is kept, and any byte above 1 is stored as 1.
    uint8_t orient = uint8_t(uint32_t(value));
    if (orient > 1)
        orient = 1;
    if (orient == FOrient)
        return;
    FOrient = orient;
    if (!FDib)
        UpdateTrackPicture();
    if (!BoxPicture())
        UpdateThumbSize();
}

void TVXObjScrollbar::SetSmallStyle(bool value)
{
    if (value == FSmallStyle)
        return;
    FSmallStyle = value;
    if (!FDib)
        UpdateTrackPicture();
    if (!BoxPicture())
        UpdateThumbSize();
}

void TVXObjScrollbar::SetAngle(float value)
{
    if (value == FAngle)
        return;
    FAngle = value;
    UpdateLocalRect();
}

void TVXObjScrollbar::SetCenterX(float value)
{
    FCenterPos.X = value;
    UpdateLocalRect();
}

void TVXObjScrollbar::SetCenterY(float value)
{
    FCenterPos.Y = value;
    UpdateLocalRect();
}

void TVXObjScrollbar::SetUpButtonID(int32_t id)
{
    if (id == FUpID)
        return;
    FUpID = id;
    FetchPictures();
}

void TVXObjScrollbar::SetDownButtonID(int32_t id)
{
    if (id == FDownID)
        return;
    FDownID = id;
    FetchPictures();
}

void TVXObjScrollbar::SetBoxButtonID(int32_t id)
{
    if (id == FBoxID)
        return;
    FBoxID = id;
    FetchPictures();
}

// ---- Size ----

void TVXObjScrollbar::SetWidth(int32_t value)
{
    // Negative sizes become 0. With a track picture, its width wins over the value asked for.
    value = std::max(value, 0);
    if (FDib)
        value = FDib->Width();
    if (value == FWidth)
        return;
    FWidth = value;
    SizeChanged();
}

void TVXObjScrollbar::SetHeight(int32_t value)
{
    value = std::max(value, 0);
    if (FDib)
        value = FDib->Height();
    if (value == FHeight)
        return;
    FHeight = value;
    SizeChanged();
}

void TVXObjScrollbar::SizeChanged()
{
    // A size change rebuilds the drawn track, the drawn thumb and the bounds.
    TVXObjBase::SizeChanged();
    if (!FDib)
        UpdateTrackPicture();
    if (!BoxPicture())
        UpdateThumbSize();
    UpdateLocalRect();
}

void TVXObjScrollbar::UpdateLocalRect()
{
    // The bounds use rotation only; the bar is never scaled.
    FLocalRect = RotateBounds(TransformFrameOf(*this), FCenterPos, FAngle);
}

// ---- Geometry ----

float TVXObjScrollbar::ThumbTravel() const
{
    // Example: TrackLength 150 with a thumb of 50 gives 100. A travel of 0 or less is given as 1,
    // so ThumbOffset does not collapse to 0 through it.
    const int64_t travel = int64_t(TrackLength()) - FThumbSize;
    return travel <= 0 ? 1.0f : float(travel);
}

float TVXObjScrollbar::ThumbOffset() const
{
    // Positions of 1 or less both draw the thumb at the start. Example: travel 100, FMax 100,
    // FPosition 40 gives an offset of 40.
    if (FMax < 1 || FPosition <= 1)
        return 0;
    return ThumbTravel() / float(FMax) * FPosition;
}

TRectF TVXObjScrollbar::ThumbRect() const
{
    const float d = ThumbOffset();
    const float t = float(FThumbSize);
    if (Vertical())
        return {0, d, float(FWidth), d + t};
    return {d, 0, d + t, float(FHeight)};
}

TPointF TVXObjScrollbar::BoxStart() const
{
    const TSizeF f = FrameSize(BoxPicture());
    const float x = Fx;
    const float y = Fy;
    const float w = float(FWidth);
    const float h = float(FHeight);
    if (Vertical()) {
        // Example: height 150, box frame 20, FMax 100, FPosition 50 puts the top at y + 65. Across
        // the bar the box is centred.
        const float top = FMax <= 0 ? y : y + (h - f.Height) / float(FMax) * FPosition;
        return {x + (w - f.Width) / 2, top};
    }
    const float left = FMax <= 0 ? x : x + (w - f.Width) / float(FMax) * FPosition;
    return {left, y + (h - f.Height) / 2};
}

float TVXObjScrollbar::BoxLength() const
{
    if (const TDibObject* box = BoxPicture())
        return Vertical() ? float(box->FrameHeight()) : float(box->FrameWidth());
    return float(FThumbSize);
}

TRectF TVXObjScrollbar::PartRect(TPart part) const
{
    switch (part) {
    case UpButton: {
        const TSizeF f = FrameSize(UpPicture());
        // With no picture, FrameSize gives 0 by 0 and the button has an empty rectangle. The up
        // button sits just before the bar's start, above it or to its left.
        if (f.Width <= 0 && f.Height <= 0)
            return {};
        return Vertical() ? TRectF {Fx, Fy - f.Height, Fx + f.Width, Fy} : TRectF {Fx - f.Width, Fy, Fx, Fy + f.Height};
    }
    case DownButton: {
        const TSizeF f = FrameSize(DownPicture());
        if (f.Width <= 0 && f.Height <= 0)
            return {};
        const float w = float(FWidth);
        const float h = float(FHeight);
        // The down button sits just past the bar's end, below it or to its right.
        return Vertical() ? TRectF {Fx, Fy + h, Fx + f.Width, Fy + h + f.Height}
                          : TRectF {Fx + w, Fy, Fx + w + f.Width, Fy + f.Height};
    }
    case Box: {
        // Both branches return scene coordinates: the box picture's from BoxStart, the drawn
        // thumb's by shifting ThumbRect by the bar position.
        if (const TDibObject* box = BoxPicture()) {
            const TPointF s = BoxStart();
            const TSizeF f = FrameSize(box);
            return {s.X, s.Y, s.X + f.Width, s.Y + f.Height};
        }
        TRectF r = ThumbRect();
        r.Offset(Fx, Fy);
        return r;
    }
    default:
        return {};
    }
}

TVXObjScrollbar::TPart TVXObjScrollbar::PartAt(TPointF p) const
{
    // Buttons are tested first. The track before and after the box is tested next, and the box
    // last.
    if (InRect(PartRect(UpButton), p))
        return UpButton;
    if (InRect(PartRect(DownButton), p))
        return DownButton;
    const TRectF box = PartRect(Box);
    const float right = Fx + float(FWidth);
    const float bottom = Fy + float(FHeight);
    const TRectF before = Vertical() ? TRectF {Fx, Fy, right, box.Top} : TRectF {Fx, Fy, box.Left, bottom};
    if (InRect(before, p))
        return TrackBefore;
    const TRectF after = Vertical() ? TRectF {Fx, box.Bottom, right, bottom} : TRectF {box.Right, Fy, right, bottom};
    if (InRect(after, p))
        return TrackAfter;
    if (InRect(box, p))
        return Box;
    return NoPart;
}

TPointF TVXObjScrollbar::UnturnedPoint(float x, float y) const
{
    // The rotation is undone into bar-local coordinates, then the bar position is added back so
    // the point can be compared with the scene rectangles from PartRect.
    const TPointF local = UnrotatePoint(x, y, TransformFrameOf(*this), FCenterPos, FAngle);
    return {local.X + Fx, local.Y + Fy};
}

bool TVXObjScrollbar::PtInObject(float x, float y)
{
    // IsSolidAt expects an object-relative point and adds Fx, Fy back itself.
    return IsSolidAt(x - Fx, y - Fy);
}

bool TVXObjScrollbar::IsSolidAt(float x, float y)
{
    const TPointF p = UnrotatePoint(x + Fx, y + Fy, TransformFrameOf(*this), FCenterPos, FAngle);
    const TSizeF up = FrameSize(UpPicture());
    const TSizeF down = FrameSize(DownPicture());
    const float w = float(FWidth);
    const float h = float(FHeight);
    // The solid area reaches beyond both ends of the bar by the size of the button pictures.
    const TRectF solid = Vertical() ? TRectF {0, -up.Height, w, h + down.Height} : TRectF {-up.Width, 0, w + down.Width, h};
    return InRect(solid, p);
}

// ---- Pointer ----

bool TVXObjScrollbar::MouseDown(float x, float y)
{
    // A press on any part is recorded, but only a box press stores the grip offset and captures
    // the mouse.
    const TPointF p = UnturnedPoint(x, y);
    FPressed = PartAt(p);
    if (FPressed == Box) {
        const TRectF box = PartRect(Box);
        // FOffs keeps the distance from the grab point to the box start, so the box does not jump
        // under the pointer while dragged.
        FOffs = Vertical() ? p.Y - box.Top : p.X - box.Left;
        if (FParent) {
            FParent->NeedDrawNow = true;
            FParent->CaptureMouseObj = this;
        }
    }
    return FPressed != NoPart;
}

bool TVXObjScrollbar::MouseMove(float x, float y)
{
    const TPointF p = UnturnedPoint(x, y);
    // Without a press, only the buttons and the box report the pointer as over the bar; the track
    // does not.
    if (FPressed == NoPart) {
        const TPart part = PartAt(p);
        return part == UpButton || part == DownButton || part == Box;
    }
    if (FPressed == Box) {
        const float start = (Vertical() ? p.Y : p.X) - FOffs;
        const float divisor = (Vertical() ? float(FHeight) : float(FWidth)) - BoxLength();
        // A box as long as the track cannot move.
        if (divisor != 0) {
            const float origin = Vertical() ? Fy : Fx;
            // This gives MoveBy an absolute position. Example, vertical: FHeight 150, box 50, FMax
            // 100, box start at Fy + 50 gives 50 × 100 / 100 = 50.
            MoveBy((start - origin) * float(FMax) / divisor);
        }
    }
    return FPressed == UpButton || FPressed == DownButton || FPressed == Box;
}

bool TVXObjScrollbar::MouseUp(float x, float y, TMouseGestureInfo& gesture)
{
    (void)x, (void)y, (void)gesture;
    FPressed = NoPart;
    if (FParent)
        FParent->NeedDrawNow = true;
    // MouseUp clears the press and always returns false.
    return false;
}

void TVXObjScrollbar::MoveBy(float newPosition)
{
    const float old = FPosition;
    // MoveBy takes a target position, not a delta. A clamped target equal to the current one
    // causes no scroll and no event.
    newPosition = ClampBarPosition(newPosition, FMax);
    if (newPosition == old)
        return;
    FPosition = newPosition;
    // This reference is used to notice if the bar is freed during the calls below.
    TVXObjRef self(this);
    if (TVXObjBase* linked = FRelObj.Get(); linked && linked != this) {
        // The linked object gets the rounded change. Example: 40 to 52.6 scrolls it by 13. The bar
        // never scrolls itself.
        const int32_t delta = Round(double(newPosition) - double(old));
        if (Vertical())
            linked->VScroll(delta);
        else
            linked->HScroll(delta);
    }
    // The linked object's scroll may run scripts that free this bar.
    if (!self.Get())
        return;
    DoOnClick();
    // The click handler may also free the bar, so it is checked again before asking for a redraw.
    if (self.Get() && FParent)
        FParent->NeedDrawNow = true;
}

// ---- Frame work ----

void TVXObjScrollbar::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled || !FActive)
        return;
    if (FPathMoving)
        PathStep();
    // A held button or track press repeats every frame, by ButtonStep or TrackStep. A box press
    // moves only through MouseMove.
    switch (FPressed) {
    case UpButton:
        MoveBy(FPosition - ButtonStep);
        break;
    case DownButton:
        MoveBy(FPosition + ButtonStep);
        break;
    case TrackBefore:
        MoveBy(FPosition - TrackStep);
        break;
    case TrackAfter:
        MoveBy(FPosition + TrackStep);
        break;
    default:
        break;
    }
}

void TVXObjScrollbar::Draw(TVXDibContext& context)
{
    if (!FEnabled)
        return;
    TCanvas* canvas = context.Canvas();
    if (!canvas)
        return;
    const float w = float(FWidth);
    const float h = float(FHeight);
    const float cx = w * FCenterPos.X;
    const float cy = h * FCenterPos.Y;
    // The matrix moves the centre to the origin, rotates by the angle converted from degrees, then
    // moves to the bar position. Everything below is drawn in bar-local coordinates.
    canvas->SetMatrix(TMatrix::CreateTranslation(-cx, -cy) * TMatrix::CreateRotation(FAngle * kDegToRad)
        * TMatrix::CreateTranslation(Fx + cx, Fy + cy));
    // FTrans, clamped to 0..100, sets the opacity of the track and the button pictures. The drawn
    // thumb is always fully opaque.
    const float opacity = float(std::clamp<int16_t>(FTrans, 0, 100)) / 100.0f;
    // A non-empty scene track picture takes priority over the generated track.
    const TDibObject* track = FDib && !FDib->IsEmpty() ? FDib : FDibBk.Get();
    if (track && !track->IsEmpty())
        context.NormalDrawDib(track, {0, 0}, {0, 0}, {float(track->Width()), float(track->Height())}, opacity);
    for (TPart part : {UpButton, DownButton, Box}) {
        const TDibObject* dib = part == UpButton ? UpPicture() : part == DownButton ? DownPicture() : BoxPicture();
        if (!dib)
            continue;
        const TRectF r = PartRect(part);
        // A pressed part shows frame 1 of its picture, otherwise frame 0. Subtracting the bar
        // position makes the scene rectangle local.
        context.NormalDrawFrame(dib, {r.Left - Fx, r.Top - Fy}, FPressed == part ? 1 : 0, opacity);
    }
    // The drawn thumb appears only when there is no box picture.
    if (!BoxPicture()) {
        if (const TDibObject* thumb = FDibThumb.Get(); thumb && !thumb->IsEmpty()) {
            const TRectF r = ThumbRect();
            context.NormalDrawDib(thumb, {r.Left, r.Top}, {0, 0}, {float(thumb->Width()), float(thumb->Height())}, 1);
        }
    }
    // The matrix is reset so that later drawing is not rotated.
    canvas->SetMatrix(TMatrix {});
}

TVXKindInfo TVXObjScrollbar::KindInfo()
{
    return VXKinds::KindOf<TVXObjScrollbar>(kind::Scrollbar, QStringLiteral("TVXObjScrollbar"),
                                            {.PictureKind = true, .DrawingObject = true});
}

} // namespace mirelo
