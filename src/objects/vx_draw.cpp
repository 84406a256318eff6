/*
 * Shows the object's scene picture, either once or as a strip of tiles laid side by side or
 * stacked. The setters and Draw keep the width and height in step with the tile count, pitch and
 * orientation. Draw reloads the picture when none is held. With AutoDie, it gives the picture back
 * while the object lies outside the view. Hit tests fold a point into one tile by the tile pitch
 * (picture size plus spacing), mirror it for flipped axes and read that pixel's alpha. Collisions
 * use the object's rectangle inset by the four margins.
 */
#include "objects/vx_draw.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/vx_factory.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo {

namespace {

// Strict comparisons: rectangles that only share an edge do not overlap.
bool Overlaps(const TRectF& a, const TRectF& b)
{
    return a.Left < b.Right && a.Right > b.Left && a.Top < b.Bottom && a.Bottom > b.Top;
}

// A size computed in 64 bits, kept inside the 32-bit range.
int32_t ClampSize(int64_t value)
{
    // Example: a 70000-pixel picture repeated 40000 times is 2.8e9 wide and clamps to 2147483647.
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

TVXObjDraw::TVXObjDraw()
{
    FStyle = kind::Draw;
    FDibStyle = 0;
}

// ---- Settings ----

const TVXPropertyTable& TVXObjDraw::PropertyTable() const
{
    using K = TVXObjDraw;
    // Repeat, Spacing and Orient are stored as read: no size rule there.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FAutoDie>(pcAutoDie, u"AutoDie"),
        Prop<&K::FRepeat>(pcRepeat, u"Repeat").Default(1).Set<&K::SetRepeatTime>(),
        Prop<&K::FRepSpace>(pcSpacing, u"Spacing").Default(1).Set<&K::SetSpacing>(),
        Prop<&K::FOrient>(pcOrientation, u"Orient").Default(10).Set<&K::SetOrientation>(),
        Prop<&K::FCollideRect, &TRect::Left>(pcMarginLeft, u"MarginLeft"),
        Prop<&K::FCollideRect, &TRect::Top>(pcMarginTop, u"MarginTop"),
        Prop<&K::FCollideRect, &TRect::Right>(pcMarginRight, u"MarginRight"),
        Prop<&K::FCollideRect, &TRect::Bottom>(pcMarginBottom, u"MarginBottom"),
    });
    return table;
}

// ---- Setters ----

void TVXObjDraw::SetRepeatTime(int32_t n)
{
    // Only the low 16 bits are kept, read as signed. For example, 65537 gives 1, and 40000 gives
    // -25536, which becomes 1 below.
    FRepeat = int16_t(uint16_t(uint32_t(n)));
    if (FRepeat <= 0)
        FRepeat = 1;
    // One tile: the size becomes the picture's, and stays unchanged while no picture is held.
    if (FRepeat < 2) {
        if (FDib) {
            SetWidth(FDib->Width());
            SetHeight(FDib->Height());
        }
    } else {
        ApplyTiledSize();
    }
}

void TVXObjDraw::SetOrientation(int32_t n)
{
    const auto orient = uint8_t(uint32_t(n));
    if (orient == FOrient)
        return;
    FOrient = orient;
    // A change only resizes a tiled object; a single picture does not depend on the orientation.
    if (FRepeat > 1)
        ApplyTiledSize();
}

void TVXObjDraw::ApplyTiledSize()
{
    if (!FDib)
        return;
    if (FRepeat <= 0)
        FRepeat = 1;
    const int64_t w = FDib->Width();
    const int64_t h = FDib->Height();
    if (Stacked()) {
        SetWidth(ClampSize(w));
        // Example: a 32-pixel-high picture, spacing 4 and three tiles give a height of (32+4)*3 =
        // 108, which includes the gap after the last tile.
        SetHeight(ClampSize((h + FRepSpace) * FRepeat));
    } else {
        SetWidth(ClampSize((w + FRepSpace) * FRepeat));
        SetHeight(ClampSize(h));
    }
}

// ---- Picture life ----

void TVXObjDraw::ReleaseResource()
{
    // TryRemoveDib receives this object and its scene picture ID.
    if (FAutoDie && FDib && FParent && !FParent->Designing)
        FParent->TryRemoveDib(FID, this);
}

// ---- Drawing ----

void TVXObjDraw::Draw(TVXDibContext& context)
{
    if (!FEnabled)
        return;
    // Off-view AutoDie objects return before the reload below, so they never take their picture
    // back while out of view.
    if (FParent && !FParent->Designing && FAutoDie) {
        const TRectF view {0, 0, float(FParent->ViewWidth()), float(FParent->ViewHeight())};
        if (!Overlaps(ObjRect(), view)) {
            ReleaseResource();
            return;
        }
    }
    // Takes the picture back from the scene after a release.
    if (!FDib && FParent)
        FDib = FParent->Reload(FID);
    if (!FDib || FDib->IsEmpty())
        return;
    const int32_t pw = FDib->Width();
    const int32_t ph = FDib->Height();
    // An origin past the picture's last column or row draws nothing; a negative origin is raised
    // to 0.
    if (FOriginY > ph - 1 || FOriginX > pw - 1)
        return;
    if (FOriginX < 0)
        FOriginX = 0;
    if (FOriginY < 0)
        FOriginY = 0;
    if (FRepeat < 2) {
        // A single picture is shrunk to the picture's size, never enlarged.
        if (FWidth > pw)
            SetWidth(pw);
        if (FHeight > ph)
            SetHeight(ph);
        DrawPicture(context);
        return;
    }
    // The tiled size is applied on each tiled draw, so a spacing change takes effect here.
    ApplyTiledSize();
    const bool stacked = Stacked();
    const double pitch = double(stacked ? ph : pw) + double(FRepSpace);
    // A reference to Fx or Fy: each tile moves the object along the strip, and the loop end puts
    // it back at start.
    float& along = stacked ? Fy : Fx;
    const float start = along;
    for (int32_t i = 0; i < FRepeat; ++i) {
        // Example: with pitch 36, the tiles start at start, start+36 and start+72.
        along = float(double(start) + pitch * i);
        DrawOriginDib(context);
    }
    along = start;
}

void TVXObjDraw::DrawOriginDib(TVXDibContext& context)
{
    if (!FDib)
        return;
    const float w = float(FDib->Width());
    const float h = float(FDib->Height());
    const TRectF tile {Fx, Fy, Fx + w, Fy + h};
    const TRectF target {0, 0, float(context.Width()), float(context.Height())};
    // Tiles outside the context are skipped.
    if (!Overlaps(tile, target))
        return;
    // A negative transparency is passed as 0.
    context.DrawDib(FDib, TPointF {Fx, Fy}, TPointF {float(FOriginX), float(FOriginY)}, TSizeF {w, h},
        TPointF {float(FFlipX), float(FFlipY)}, uint16_t(std::max<int16_t>(FTrans, 0)));
}

// ---- Hit tests and collisions ----

bool TVXObjDraw::HitRelative(double px, double py) const
{
    if (!FDib || std::isnan(px) || std::isnan(py))
        return false;
    // Points outside the object's width and height miss, NaN included.
    if (!(px >= 0 && py >= 0 && px < double(FWidth) && py < double(FHeight)))
        return false;
    int64_t x = Round64(px);
    int64_t y = Round64(py);
    const int64_t pw = FDib->Width();
    const int64_t ph = FDib->Height();
    // The tile under the point, whatever the number of tiles; a pitch of 0 or
    // less has no tiles to find.
    const int64_t pitch = (Stacked() ? ph : pw) + int64_t(FRepSpace);
    if (pitch <= 0)
        return false;
    if (Stacked())
        y %= pitch;
    else
        x %= pitch;
    if (x < 0 || y < 0 || x >= pw || y >= ph)
        return false;
    // A mirrored axis reads width - x: column 0 of a flipped picture falls outside.
    if (FFlipX < 0)
        x = pw - x;
    if (FFlipY < 0)
        y = ph - y;
    if (x >= pw || y >= ph)
        return false;
    return FDib->AlphaAt(int32_t(x), int32_t(y)) != 0;
}

bool TVXObjDraw::PtInObject(float x, float y)
{
    // Screen point made relative to the object; IsSolidAt takes an already relative point.
    return HitRelative(double(x) - double(Fx), double(y) - double(Fy));
}

bool TVXObjDraw::IsSolidAt(float x, float y)
{
    return HitRelative(double(x), double(y));
}

TRectF TVXObjDraw::CollidedRect() const
{
    // Positive margins shrink the collision rectangle inward from each edge.
    return {Fx + float(FCollideRect.Left), Fy + float(FCollideRect.Top),
        Fx + float(FWidth) - float(FCollideRect.Right), Fy + float(FHeight) - float(FCollideRect.Bottom)};
}

void TVXObjDraw::Action(TVXDibContext& context)
{
    (void)context;
    // A position the parent set skips one path step.
    if (FParentSetPos) {
        FParentSetPos = false;
        return;
    }
    if (FPathMoving)
        PathStep();
}

TVXKindInfo TVXObjDraw::KindInfo()
{
    // A picture kind and a drawing object.
    return VXKinds::KindOf<TVXObjDraw>(kind::Draw, QStringLiteral("TVXObjDraw"),
                                       {.PictureKind = true, .DrawingObject = true});
}

} // namespace mirelo
