/*
 * Scrolls a picture through a fixed object frame. Action adds FDelta to the float FOrg and rounds
 * it into the base origin on the scroll axis. It wraps both when the origin leaves the picture.
 * Draw draws from that origin to the picture's end and, when the object's frame reaches past that
 * end, draws a second piece from the picture's start. The twins share this code and choose the
 * axis by kind code, so the horizontal run reads DX and the vertical one reads a rounded DY.
 */
#include "objects/vx_run.h"

#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// A script's step for the vertical run: whole pixels, halves to even.
void SetWholeDelta(TVXObjRun& obj, const TVXSetArgs& args)
{
    obj.FDelta = float(Round(args.Number));
}

} // namespace

TVXObjRun::TVXObjRun(uint8_t kindCode)
{
    FStyle = kindCode;
    // FOrg starts from the base origin on the run's own axis.
    FOrg = float(kindCode == kind::RunHorz ? FOriginX : FOriginY);
}

TVXObjRunHorz::TVXObjRunHorz()
    : TVXObjRun(kind::RunHorz)
{
}

TVXObjRunVert::TVXObjRunVert()
    : TVXObjRun(kind::RunVert)
{
}

TVXKindInfo TVXObjRunHorz::KindInfo()
{
    return VXKinds::KindOf<TVXObjRunHorz>(kind::RunHorz, QStringLiteral("TVXObjRunHorz"),
                                          {.PictureKind = true, .DrawingObject = true});
}

TVXKindInfo TVXObjRunVert::KindInfo()
{
    return VXKinds::KindOf<TVXObjRunVert>(kind::RunVert, QStringLiteral("TVXObjRunVert"),
                                          {.PictureKind = true, .DrawingObject = true});
}

const TVXPropertyTable& TVXObjRunHorz::PropertyTable() const
{
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&TVXObjRun::FDelta>(pcDX, u"DX").Default(1),
    });
    return table;
}

const TVXPropertyTable& TVXObjRunVert::PropertyTable() const
{
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&TVXObjRun::FDelta>(pcDY, u"DY").Default(1).OnSet<SetWholeDelta>(),
    });
    return table;
}

void TVXObjRunHorz::SetSize(int32_t width, int32_t height)
{
    (void)height;
    TVXObjBase::SetSize(width, FHeight);
}

void TVXObjRunVert::SetSize(int32_t width, int32_t height)
{
    (void)width;
    TVXObjBase::SetSize(FWidth, height);
}

void TVXObjRun::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    // A copy restarts the exact scroll position at 0, and the next Action rounds it into the
    // origin.
    FOrg = 0;
}

TDibObject* TVXObjRun::Picture()
{
    if (!FDib && FParent)
        FDib = FParent->Reload(FID);
    // An empty picture counts as none, so Action and Draw then do nothing.
    return FDib && !FDib->IsEmpty() ? FDib : nullptr;
}

void TVXObjRun::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled)
        return;
    const TDibObject* picture = Picture();
    if (!FActive || !picture)
        return;
    if (FPathMoving)
        PathStep();
    // The step of a frame; a position that stopped being a number starts over.
    FOrg += FDelta;
    if (!std::isfinite(FOrg))
        FOrg = 0;
    const bool horizontal = Horizontal();
    int32_t& origin = horizontal ? FOriginX : FOriginY;
    const int32_t extent = horizontal ? picture->Width() : picture->Height();
    // With a picture 100 wide and step 1, FOrg 100.6 rounds to 101, which is above 100, so origin
    // and FOrg go back to 1; running the other way, -1 resets them to 99.
    origin = Round(FOrg);
    // The horizontal run counts a step of 0 as forward, the vertical one as backward.
    const bool forward = horizontal ? FDelta >= 0 : FDelta > 0;
    if (forward && origin > extent) {
        origin = 1;
        FOrg = 1;
    } else if (!forward && origin < 0) {
        origin = extent - 1;
        FOrg = float(extent - 1);
    }
    // The parent-set flag is cleared every frame without stopping the scroll.
    FParentSetPos = false;
}

void TVXObjRun::Draw(TVXDibContext& context)
{
    if (!FEnabled)
        return;
    const TDibObject* picture = Picture();
    if (!picture)
        return;
    const float pw = float(picture->Width());
    const float ph = float(picture->Height());
    // A negative FTrans is drawn with opacity 0.
    const auto opacity = uint16_t(std::max<int16_t>(FTrans, 0));
    const TPointF flips {float(FFlipX), float(FFlipY)};
    if (Horizontal()) {
        const float oy = float(FOriginY);
        // The first piece runs from the origin to the picture's right and bottom edges; the
        // context cuts it to the picture.
        context.DrawDib(picture, {Fx, Fy}, {FOrg, oy}, {pw - FOrg, ph - oy}, flips, opacity);
        // With pw 100, FOriginX 70 and width 50, 120 is above 100, so it wraps. The second piece
        // then starts at Fx + 29 and is 20 wide, from the picture's left edge. It ignores the
        // flips.
        const bool wraps = FDelta >= 0 ? float(FOriginX) + float(FWidth) > pw : pw - float(FOriginX) < float(FWidth);
        // The second piece starts one pixel before the first one ends.
        if (wraps)
            context.DrawDib(picture, {Fx + pw - FOrg - 1, Fy}, {0, oy}, {FOrg + float(FWidth) - pw, ph - oy}, {1, 1},
                            opacity);
    } else {
        const float ox = float(FOriginX);
        context.DrawDib(picture, {Fx, Fy}, {ox, FOrg}, {pw - ox, ph - FOrg}, flips, opacity);
        // A step of 0 never wraps vertically, matching Action counting 0 as backward.
        const bool wraps = (FDelta > 0 && float(FOriginY) + float(FHeight) > ph)
            || (FDelta < 0 && ph - float(FOriginY) < float(FHeight));
        // The second piece joins the first edge to edge and takes the object's width.
        if (wraps)
            context.DrawDib(picture, {Fx, Fy + ph - FOrg}, {ox, 0}, {float(FWidth) - ox, FOrg + float(FHeight) - ph},
                            {1, 1}, opacity);
    }
}

bool TVXObjRun::PtInObject(float x, float y)
{
    // The scene rectangle is half-open: the right and bottom edges miss.
    return x >= Fx && y >= Fy && x < Fx + float(FWidth) && y < Fy + float(FHeight);
}

bool TVXObjRun::IsSolidAt(float x, float y)
{
    // This is the same test in object-relative coordinates.
    return x >= 0 && y >= 0 && x < float(FWidth) && y < float(FHeight);
}

} // namespace mirelo
