/*
 * A slider built from a way picture and a box picture. The way is either the scene picture in FDib
 * or a way painted into FTrackDib, with FFillDib painted for the passed part. The box is either
 * scene picture FBoxDibID or a round knob painted into FAutoBoxDib. FetchPictures runs on load,
 * parenting, BeforePlay, Changed and id validation: it paints whichever pictures are missing, and
 * CalcBoxPos then places the box from FPosition over FMax. MouseDown picks a part, MouseMove drags
 * the box and recomputes the position, and MouseUp either steps the position or fires the click
 * event. The look setters repaint only the painted pictures.
 */
#include "objects/vx_track_bar.h"

#include "base/general_types.h"
#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/drawn_controls.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

void SetPositionRounded(TVXObjTrackBar& bar, const TVXSetArgs& a)
{
    // Script positions are rounded to whole numbers. Through SetPosition they are ignored while a
    // part is pressed.
    bar.SetPosition(float(Round(a.Number)));
}

} // namespace

TVXObjTrackBar::TVXObjTrackBar()
{
    FStyle = kind::TrackBar;
    FID = -1;
    FDibStyle = 0;
    FWidth = 100;
    FHeight = 20;
    FIgnoreClick = false;
}

TVXObjTrackBar::~TVXObjTrackBar()
{
    // The drawn way is no picture of the scene's: the base must not give it back.
    FDib = nullptr;
}

// ---- Settings ----

const TVXPropertyTable& TVXObjTrackBar::PropertyTable() const
{
    using K = TVXObjTrackBar;
    // Lines read store straight into the fields (BorderSize unclamped); the
    // refresh at the end of reading builds the pictures. A clone copies the
    // box, range, place, orientation and tracking, and starts with the look
    // of a new bar.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FBoxDibID>(pcBoxButtonID, u"BoxID").Default(-1).Set<&K::SetBoxID>(),
        Prop<&K::FMax>(pcMax, u"Max").Set<&K::SetMax>(),
        Prop<&K::FOrient>(pcOrientation, u"Orient").Set<&K::SetOrientation>(),
        Prop<&K::FTracking>(pcTracking, u"Tracking"),
        Prop<&K::FWaySize>(pcSize, u"Size").Default(10).Set<&K::SetWaySize>().NoCopy(),
        Prop<&K::FColor>(pcColor, u"Color").Color().Set<&K::SetColor>().NoCopy(),
        Prop<&K::FBorderColor>(pcBorderColor, u"BorderColor").Color().Set<&K::SetBorderColor>().NoCopy(),
        Prop<&K::FBorderSize>(pcBorderSize, u"BorderSize").Default(1).Set<&K::SetBorderSize>().NoCopy(),
        Prop<&K::FFillPass>(pcFillPassed, u"FillPass").Set<&K::SetFillPass>().NoCopy(),
        Prop<&K::FPassColor>(pcPassedColor, u"PassColor").Color().Set<&K::SetPassColor>().NoCopy(),
        // For scripts only.
        Prop<&K::FPosition>(pcPosition).OnSet<SetPositionRounded>(),
    }, {
        pcPosition, pcMax, pcTracking, pcBoxButtonID, pcColor, pcSize, pcBorderColor, pcBorderSize, pcFillPassed,
        pcPassedColor,
    });
    return table;
}

void TVXObjTrackBar::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    FStyle = kind::TrackBar;
    // Does nothing until the bar has a parent scene.
    FetchPictures();
}

void TVXObjTrackBar::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = kind::TrackBar;
    // A clone without an id keeps no way picture; FetchPictures paints one once it has a scene.
    if (FID < 0)
        FDib = nullptr;
    if (const auto* src = dynamic_cast<const TVXObjTrackBar*>(&source)) {
        FBoxPos = src->FBoxPos;
        FOldBoxPos = src->FOldBoxPos;
    }
    // A clone never starts in the middle of a press.
    FPressed = NoPart;
}

void TVXObjTrackBar::SetParent(TVXScene* scene)
{
    TVXObjBase::SetParent(scene);
    FetchPictures();
}

void TVXObjTrackBar::BeforePlay()
{
    TVXObjBase::BeforePlay();
    FetchPictures();
}

void TVXObjTrackBar::Changed()
{
    FetchPictures();
}

// ---- Pictures ----

TDibObject* TVXObjTrackBar::BoxPicture() const
{
    // Only an id inside the scene's picture list counts, and an empty picture falls back to the
    // painted knob, which may also be absent.
    if (FBoxDibID >= 0 && FParent && FBoxDibID < FParent->DibCount()) {
        TDibObject* dib = FParent->GetDib(FBoxDibID);
        if (dib && !dib->IsEmpty())
            return dib;
    }
    return FAutoBoxDib.Get();
}

bool TVXObjTrackBar::DrawsOwnWay() const
{
    // True when the way is already painted, or when the bar has a scene but no way picture yet, so
    // that a setter paints one.
    return FTrackDib || (FParent && !FDib);
}

bool TVXObjTrackBar::DrawsOwnBox() const
{
    return FAutoBoxDib || (FParent && !BoxPicture());
}

TSize TVXObjTrackBar::BoxSize() const
{
    const TDibObject* box = BoxPicture();
    // Without a box the size is 0 by 0, so CalcBoxPos puts the box's corner exactly on the
    // position point.
    if (!box)
        return {0, 0};
    return {box->FrameWidth(), box->FrameHeight()};
}

void TVXObjTrackBar::FetchPictures()
{
    if (!FParent)
        return;
    // A scene way picture is kept; painting happens only when there is none.
    if (!FDib)
        UpdateTrackPicture();
    // The painted knob is dropped each time, so a valid scene box takes over. The knob is
    // repainted only when BoxPicture finds nothing.
    FAutoBoxDib.Reset();
    if (!BoxPicture())
        UpdateAutoBox();
    CalcBoxPos();
}

bool TVXObjTrackBar::UseDib(const TDibObject* picture) const
{
    return picture && (picture == FDib || picture == BoxPicture());
}

void TVXObjTrackBar::ValidateID(TDibObject* picture, uint16_t id)
{
    TVXObjBase::ValidateID(picture, id);
    FetchPictures();
}

void TVXObjTrackBar::ValidateDibID(TDibObject* picture, uint16_t id)
{
    TVXObjBase::ValidateDibID(picture, id);
    FetchPictures();
}

void TVXObjTrackBar::SetDibObject(TDibObject* picture)
{
    // ownTrack tells whether the current way is the painted one, which must be released rather
    // than kept.
    const bool ownTrack = FDib && FDib == FTrackDib.Get();
    // Setting the same scene picture again changes nothing.
    if (picture && picture == FDib && !ownTrack)
        return;
    // FDib is cleared before FTrackDib is reset, so it never points at a freed picture. With a
    // null picture, UpdateTrackPicture then paints a new way.
    if (ownTrack)
        FDib = nullptr;
    FTrackDib.Reset();
    FFillDib.Reset();
    FDib = picture;
    if (picture) {
        // A scene way picture sets the bar's size to its frame size.
        FWidth = picture->FrameWidth();
        FHeight = picture->FrameHeight();
    } else {
        UpdateTrackPicture();
    }
    if (FParent)
        FParent->NeedDrawNow = true;
    CalcBoxPos();
}

TRectF TVXObjTrackBar::WayRect() const
{
    const float w = float(FWidth);
    const float h = float(FHeight);
    const float size = float(FWaySize);
    TRectF r;
    // The way is a band FWaySize thick, centred across the bar. Example: horizontal 100 by 20 with
    // size 10 gives a = 5 and the rect {0, 5, 100, 14}.
    if (Vertical()) {
        const float a = (w - size) / 2;
        r = {a, 0, a + size - 1, h};
    } else {
        const float a = (h - size) / 2;
        r = {0, a, w, a + size - 1};
    }
    return r;
}

void TVXObjTrackBar::UpdateTrackPicture()
{
    const bool wasPicture = FDib && FDib == FTrackDib.Get();
    // FDib follows the new painted picture only if it was the painted way or empty, so a scene way
    // stays. If Make gives nothing, nothing is painted.
    TDibObject* dib = FTrackDib.Make(FParent, FWidth, FHeight, "track bar way");
    if (wasPicture || !FDib)
        FDib = dib;
    FFillDib.Reset();
    if (!dib)
        return;
    // The inset of half the border keeps the stroke, which is centred on the edge, inside the way.
    // The radius of half the way size rounds the ends. With border 1 the horizontal example
    // becomes {0.5, 5.5, 99.5, 13.5}.
    const float half = FBorderSize / 2;
    TRectF way = WayRect();
    way = {way.Left + half, way.Top + half, way.Right - half, way.Bottom - half};
    const float radius = float(FWaySize) / 2;
    PaintPicture(*dib, [&](TCanvas& canvas) {
        canvas.Fill() = {TBrushKind::Solid, ColorToAlphaColor(FColor)};
        canvas.FillRect(way, radius, radius, crAll, 1);
        if (FBorderSize > 0) {
            TStrokeBrush& stroke = canvas.Stroke();
            stroke.Kind = TBrushKind::Solid;
            stroke.Color = ColorToAlphaColor(FBorderColor);
            stroke.Thickness = FBorderSize;
            stroke.SetDash(TStrokeDash::Solid);
            canvas.DrawRect(way, radius, radius, crAll, 1);
        }
    });
    // Any old fill was dropped above; it is repainted only while FillPass is on.
    if (FFillPass)
        UpdateFillPicture();
}

void TVXObjTrackBar::UpdateFillPicture()
{
    TDibObject* dib = FFillDib.Make(FParent, FWidth, FHeight, "track bar passed way");
    if (!dib)
        return;
    TRectF way = WayRect();
    // The fill is inset by the full border size, so it stays inside the stroke.
    way = {way.Left + FBorderSize, way.Top + FBorderSize, way.Right - FBorderSize, way.Bottom - FBorderSize};
    const float radius = float(FWaySize) / 2;
    PaintPicture(*dib, [&](TCanvas& canvas) {
        canvas.Fill() = {TBrushKind::Solid, ColorToAlphaColor(FPassColor)};
        canvas.FillRect(way, radius, radius, crAll, 1);
    });
}

void TVXObjTrackBar::UpdateAutoBox()
{
    // The knob is a square as wide as the bar is across: a horizontal 100 by 20 bar gets a 20 by
    // 20 knob.
    const int32_t s = Vertical() ? FWidth : FHeight;
    TDibObject* dib = FAutoBoxDib.Make(FParent, s, s, "track bar knob");
    if (!dib)
        return;
    // The knob is FColor darkened by 25, with a black outline and a ring darkened by another 40
    // just inside it.
    const TAlphaColor c = ChangeLightness(ColorToAlphaColor(FColor), -25);
    const float side = float(s);
    PaintPicture(*dib, [&](TCanvas& canvas) {
        canvas.Fill() = {TBrushKind::Solid, c};
        canvas.FillEllipse({0, 0, side, side}, 1);
        TStrokeBrush& stroke = canvas.Stroke();
        stroke.Kind = TBrushKind::Solid;
        stroke.Thickness = 1;
        stroke.SetDash(TStrokeDash::Solid);
        stroke.Color = 0xFF000000u;
        canvas.DrawEllipse({0, 0, side, side}, 0.5f);
        stroke.Color = ChangeLightness(c, -40);
        canvas.DrawEllipse({1, 1, side - 1, side - 1}, 1);
    });
}

// ---- Setters ----

void TVXObjTrackBar::CalcBoxPos()
{
    // A bar with no range puts the box at its origin.
    if (FMax <= 0) {
        FBoxPos = {0, 0};
        return;
    }
    const TSize box = BoxSize();
    // The box's centre sits at the fraction FPosition / FMax along the bar, with halves taken by
    // integer division. Example: width 100, max 10, position 3, box 20 gives x = 30 - 10 = 20 and
    // y = 10 - 10 = 0. Vertically the fraction is measured up from the bottom.
    const double along = double(FPosition) / double(FMax);
    if (Vertical())
        FBoxPos = {float(FWidth / 2 - box.cx / 2), float(double(FHeight) - along * double(FHeight) - double(box.cy / 2))};
    else
        FBoxPos = {float(along * double(FWidth) - double(box.cx / 2)), float(FHeight / 2 - box.cy / 2)};
}

void TVXObjTrackBar::SetPosition(float value)
{
    // Ignored while any part is pressed, so a script cannot fight a drag.
    if (value == FPosition || FPressed != NoPart)
        return;
    FPosition = ClampBarPosition(value, FMax);
    CalcBoxPos();
}

void TVXObjTrackBar::SetMax(int32_t value)
{
    // A negative range becomes 0.
    value = std::max(value, 0);
    if (value == FMax)
        return;
    FMax = value;
    CalcBoxPos();
}

void TVXObjTrackBar::SetWaySize(int32_t value)
{
    if (value == FWaySize)
        return;
    FWaySize = value;
    if (DrawsOwnWay())
        UpdateTrackPicture();
}

void TVXObjTrackBar::SetColor(uint32_t value)
{
    if (value == FColor)
        return;
    FColor = value;
    if (DrawsOwnWay())
        UpdateTrackPicture();
    if (DrawsOwnBox())
        UpdateAutoBox();
}

void TVXObjTrackBar::SetBorderColor(uint32_t value)
{
    if (value == FBorderColor)
        return;
    FBorderColor = value;
    if (DrawsOwnWay())
        UpdateTrackPicture();
}

void TVXObjTrackBar::SetBorderSize(float value)
{
    // NaN becomes 0; any other value is clamped to 0..10.
    value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 10.0f);
    if (value == FBorderSize)
        return;
    FBorderSize = value;
    if (DrawsOwnWay())
        UpdateTrackPicture();
}

void TVXObjTrackBar::SetFillPass(bool value)
{
    if (value == FFillPass)
        return;
    FFillPass = value;
    if (DrawsOwnWay())
        UpdateTrackPicture();
}

void TVXObjTrackBar::SetPassColor(uint32_t value)
{
    if (value == FPassColor)
        return;
    FPassColor = value;
    if (DrawsOwnWay())
        UpdateTrackPicture();
}

void TVXObjTrackBar::SetOrientation(int32_t value)
{
    // Only the low byte is kept. FetchPictures below places the box again for the new direction.
    const auto orient = uint8_t(uint32_t(value));
    if (orient == FOrient)
        return;
    FOrient = orient;
    if (DrawsOwnWay())
        UpdateTrackPicture();
    if (DrawsOwnBox())
        UpdateAutoBox();
    FetchPictures();
}

void TVXObjTrackBar::SetBoxID(int32_t value)
{
    // The low 16 bits are read as signed, so 65535 becomes -1, which BoxPicture treats as no box.
    const auto id = int16_t(uint16_t(uint32_t(value)));
    if (id == FBoxDibID)
        return;
    FBoxDibID = id;
    FetchPictures();
}

void TVXObjTrackBar::SizeChanged()
{
    TVXObjBase::SizeChanged();
    if (DrawsOwnWay())
        UpdateTrackPicture();
    if (DrawsOwnBox())
        UpdateAutoBox();
    CalcBoxPos();
}

// ---- Drawing ----

void TVXObjTrackBar::Draw(TVXDibContext& context)
{
    if (!FEnabled)
        return;
    // Opacity comes from FTrans clamped to 0..100. The box below is always drawn at 100.
    const uint16_t opacity = uint16_t(std::clamp<int16_t>(FTrans, 0, 100));
    const TPointF at {Fx, Fy};
    if (FDib && !FDib->IsEmpty())
        context.DrawFrame(FDib, at, 0, {1, 1}, opacity);
    const TSize box = BoxSize();
    const float w = float(FWidth);
    const float h = float(FHeight);
    // On a painted way, the fill is drawn up to the box's centre: from the left edge to that
    // centre, capped at the width, when horizontal; from that centre down to the bottom when
    // vertical.
    if (FDib && FDib == FTrackDib.Get()) {
        const TDibObject* fill = FFillDib.Get();
        if (FFillPass && fill && !fill->IsEmpty()) {
            if (Vertical()) {
                const float r = float(Round(double(FBoxPos.Y) + double(box.cy) / 2));
                if (r < h)
                    context.DrawDib(fill, {Fx, Fy + std::max(r, 0.0f)}, {0, std::max(r, 0.0f)},
                        {w, h - std::max(r, 0.0f)}, {1, 1}, opacity);
            } else {
                const float right = std::min(FBoxPos.X + float(box.cx) / 2, w);
                if (right > 0)
                    context.DrawDib(fill, at, {0, 0}, {right, h}, {1, 1}, opacity);
            }
        }
    } else if (FDib && FDib->FrameCount() > 1) {
        const TSize frame {FDib->FrameWidth(), FDib->FrameHeight()};
        if (Vertical()) {
            const int32_t r = std::max(Round(FBoxPos.Y) + box.cy / 2, 0);
            if (r < frame.cy)
                context.DrawFrameEx(FDib, {Fx, Fy + float(r)}, 1, {0, r}, {frame.cx, frame.cy - r}, {1, 1}, opacity);
        } else {
            const int32_t right = std::min(Round(FBoxPos.X + float(box.cx / 2)), frame.cx);
            if (right > 0)
                context.DrawFrameEx(FDib, at, 1, {0, 0}, {right, frame.cy}, {1, 1}, opacity);
        }
    }
    if (FActive) {
        if (const TDibObject* dib = BoxPicture()) {
            // The box is drawn only while the bar is active; it shows frame 1 during any press if
            // it has two frames.
            const int32_t frame = dib->FrameCount() >= 2 && FPressed != NoPart ? 1 : 0;
            context.DrawFrame(dib, {Fx + FBoxPos.X, Fy + FBoxPos.Y}, frame, {1, 1}, 100);
        }
    }
}

// ---- Hit tests and the pointer ----

TRectF TVXObjTrackBar::PartRect(TPart part) const
{
    const TSize box = BoxSize();
    const float bx = Fx + FBoxPos.X;
    const float by = Fy + FBoxPos.Y;
    const float right = Fx + float(FWidth);
    const float bottom = Fy + float(FHeight);
    if (!Vertical()) {
        // The horizontal parts use the rounded Fy plus the height as their bottom.
        const float b = float(Round(Fy)) + float(FHeight);
        switch (part) {
        case WayBefore:
            return {Fx, Fy, bx, b};
        case Box:
            return {bx, Fy, bx + float(box.cx), b};
        case WayAfter:
            return {bx + float(box.cx), Fy, right, b};
        default:
            return {};
        }
    }
    // Vertically, WayAfter lies above the box because the values rise upwards.
    switch (part) {
    case WayAfter:
        return {Fx, Fy, right, by};
    case Box:
        return {Fx, by, right, by + float(box.cy)};
    case WayBefore:
        return {Fx, by + float(box.cy), right, bottom};
    default:
        return {};
    }
}

TVXObjTrackBar::TPart TVXObjTrackBar::PartAt(TPointF p) const
{
    // The box is tested first, so it wins where its rectangle touches a way part.
    for (TPart part : {Box, WayBefore, WayAfter}) {
        if (InRect(PartRect(part), p))
            return part;
    }
    return NoPart;
}

bool TVXObjTrackBar::PtInObject(float x, float y)
{
    return InRect(ObjRect(), {x, y});
}

bool TVXObjTrackBar::IsSolidAt(float x, float y)
{
    return InRect(BoundsRect(), {x, y});
}

void TVXObjTrackBar::NotifyChange()
{
    DoOnClick();
}

bool TVXObjTrackBar::MouseDown(float x, float y)
{
    // Only a box press stores the grab point that MouseMove measures from.
    FPressed = PartAt({x, y});
    if (FPressed == Box) {
        FOldBoxPos = {x, y};
        if (FParent)
            FParent->NeedDrawNow = true;
    }
    return FPressed != NoPart;
}

bool TVXObjTrackBar::MouseMove(float x, float y)
{
    // With nothing pressed, the answer only tells whether the pointer is over a part.
    if (FPressed == NoPart) {
        const TPart part = PartAt({x, y});
        return part != NoPart;
    }
    if (FPressed == Box) {
        const TSize box = BoxSize();
        const float old = FPosition;
        float position = old;
        if (Vertical()) {
            // The box moves by the pointer's delta, and the position is read back from the box's
            // centre, the inverse of CalcBoxPos. Example: width 100, max 10, box 20, x 40 gives
            // (40 + 10) × 10 / 100 = 5. CalcBoxPos then snaps the box to the clamped position.
            FBoxPos.Y += y - FOldBoxPos.Y;
            // A bar without height has no positions to give.
            if (FHeight > 0)
                position = float((double(FHeight) - (double(FBoxPos.Y) + double(box.cy / 2))) * double(FMax)
                    / double(FHeight));
        } else {
            FBoxPos.X += x - FOldBoxPos.X;
            if (FWidth > 0)
                position = float((double(FBoxPos.X) + double(box.cx / 2)) * double(FMax) / double(FWidth));
        }
        FPosition = ClampBarPosition(position, FMax);
        FOldBoxPos = {x, y};
        CalcBoxPos();
        if (FPosition != old) {
            // self.Get() is checked after the click event, before the object's members are used
            // again.
            TVXObjRef self(this);
            if (FTracking)
                NotifyChange();
            if (self.Get() && FParent)
                FParent->NeedDrawNow = true;
        }
    }
    // Stays true for as long as a part is pressed, even after the pointer has left it.
    return FPressed == WayBefore || FPressed == WayAfter || FPressed == Box;
}

bool TVXObjTrackBar::MouseUp(float x, float y, TMouseGestureInfo& gesture)
{
    (void)x, (void)y, (void)gesture;
    const uint8_t pressed = FPressed;
    // The press is cleared first, so SetPosition works again during the click event.
    FPressed = NoPart;
    if (pressed == WayBefore || pressed == WayAfter) {
        // A released way press steps the position by WayStep towards that side and fires no event.
        FPosition = ClampBarPosition(FPosition + float(pressed == WayBefore ? -WayStep : WayStep), FMax);
        CalcBoxPos();
    } else if (pressed == Box && !FTracking) {
        TVXObjRef self(this);
        NotifyChange();
        if (!self.Get())
            return false;
    }
    if (FParent)
        FParent->NeedDrawNow = true;
    // Always false, whichever part was pressed.
    return false;
}

TVXKindInfo TVXObjTrackBar::KindInfo()
{
    return VXKinds::KindOf<TVXObjTrackBar>(kind::TrackBar, QStringLiteral("TVXObjTrackBar"),
                                           {.PictureKind = true, .DrawingObject = true, .NoScenePicture = true});
}

} // namespace mirelo
