/*
 * Moves a picture along one axis between From and To, and sets its scale from how far it has come.
 * Passing either end puts it back at the other. The scale runs linearly from MinScale to MaxScale
 * with the distance from From, or the other way with Reverse. Action moves the picture, wraps it
 * and picks a new cross position when it wraps. Draw only wraps and recomputes FScale before
 * drawing at that percent.
 */
#include "objects/vx_run_scale.h"

#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/vx_kind_support.h"
#include "platform/arith.h"
#include "platform/clock.h"

#include <algorithm>
#include <cstdlib>

namespace mirelo {

TVXObjRunScale::TVXObjRunScale()
{
    FStyle = kind::RunScale;
}

const TVXPropertyTable& TVXObjRunScale::PropertyTable() const
{
    using K = TVXObjRunScale;
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::Orient>(pcOrientation, u"Orient"),
        Prop<&K::FFromX>(pcFromX, u"FromX"),
        Prop<&K::FFromY>(pcFromY, u"FromY"),
        Prop<&K::FDx>(pcDX, u"DX"),
        Prop<&K::FDy>(pcDY, u"DY"),
        Prop<&K::MinScale>(pcMinScale, u"MinScale"),
        Prop<&K::MaxScale>(pcMaxScale, u"MaxScale"),
        Prop<&K::FScale>(pcCurrentScale, u"Scale"),
        Prop<&K::ToX>(pcToX, u"ToX"),
        Prop<&K::ToY>(pcToY, u"ToY"),
        Prop<&K::IsRandom>(pcRandom, u"Random"),
        Prop<&K::Reverse>(pcReverse, u"Reverse"),
    }, {
        pcFromX, pcToX, pcDX, pcFromY, pcToY, pcDY, pcMinScale, pcMaxScale, pcCurrentScale, pcReverse, pcRandom,
    });
    return table;
}

void TVXObjRunScale::WrapAndScale(bool newStart)
{
    // Orient 1 travels along y; any other value travels along x, with y as the cross axis.
    const bool alongY = Orient == 1;
    float& a = alongY ? Fy : Fx;
    float& cross = alongY ? Fx : Fy;
    const int64_t from = alongY ? FFromY : FFromX;
    const int64_t to = alongY ? ToY : ToX;
    const int64_t crossStart = alongY ? FFromX : FFromY;
    int64_t crossSpan = std::llabs((alongY ? int64_t(ToX) : int64_t(ToY)) - crossStart);
    int64_t travelSpan = std::llabs(to - from);
    // Zero spans become 1, so the scale division can't divide by zero.
    if (crossSpan == 0)
        crossSpan = 1;
    if (travelSpan == 0)
        travelSpan = 1;

    bool wrapped = false;
    // From 0 to 100, a at 105 passes To and goes to 0, and -3 goes to 100. When From is above To,
    // passing From goes to To and the reverse.
    if (from < to) {
        if (a < float(from) || a > float(to)) {
            if (a < float(from))
                a = float(to);
            if (a > float(to))
                a = float(from);
            wrapped = true;
        }
    } else if (a > float(from) || a < float(to)) {
        if (a > float(from))
            a = float(to);
        if (a < float(to))
            a = float(from);
        wrapped = true;
    }
    // Only Action asks for a new start, so a wrap found while drawing keeps the cross coordinate.
    if (wrapped && newStart) {
        if (IsRandom)
            cross = float(Round64(platform::GlobalRandom().RandomFloat() * double(crossSpan)));
        else
            cross = float(crossStart);
    }

    // With From 0, To 200, MinScale 50, MaxScale 150 and a at 50: d is 50, k is 100, part is 25,
    // so FScale is 75, or 125 with Reverse.
    const int64_t d = std::llabs(Round64(a) - from);
    const int64_t k = std::llabs(int64_t(MaxScale) - MinScale);
    const int64_t part = Round64(double(d) * double(k) / double(travelSpan));
    FScale = int16_t(Reverse ? int64_t(MaxScale) - part : int64_t(MinScale) + part);
}

void TVXObjRunScale::Action(TVXDibContext& context)
{
    (void)context;
    if (!FEnabled)
        return;
    FetchPicture(*this);
    if (!FActive)
        return;
    if (FParentSetPos) {
        FParentSetPos = false;
        return;
    }
    // Without a step nothing moves or wraps; Draw still refreshes the scale.
    if (FDx == 0 && FDy == 0)
        return;
    const float oldX = Fx;
    const float oldY = Fy;
    Fx += float(FDx);
    Fy += float(FDy);
    WrapAndScale(true);
    Moved(oldX, oldY, Fx, Fy);
}

void TVXObjRunScale::Draw(TVXDibContext& context)
{
    if (!FEnabled || !FetchPicture(*this))
        return;
    WrapAndScale(false);
    // FScale is a percent, so 100 draws at natural size. The position is rounded to whole pixels
    // and scaled about the picture's middle.
    const float scale = float(FScale) / 100;
    context.DrawScale(FDib, float(Round(Fx)), float(Round(Fy)), scale, scale, DrawOpacity(*this), {0.5f, 0.5f}, {1, 1});
}

TVXKindInfo TVXObjRunScale::KindInfo()
{
    return VXKinds::KindOf<TVXObjRunScale>(kind::RunScale, QStringLiteral("TVXObjRunScale"),
                                           {.PictureKind = true, .DrawingObject = true});
}

} // namespace mirelo
