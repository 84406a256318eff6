/*
 * Counts scene frames down in Action and runs the user event when the count reaches zero, then
 * reloads the count from FInterval. Construction and SetActive load the count with the interval. A
 * copy sets it to 0 instead, so an active, enabled clone fires on its first Action.
 */
#include "objects/vx_timer.h"

#include "engine/property_codes.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_properties.h"
#include "platform/arith.h"

#include <algorithm>

namespace mirelo {

TVXObjTimer::TVXObjTimer()
{
    FStyle = kind::Timer;
    FID = -1;
    FActive = false;
    macroUserName = QStringLiteral("OnTimer");
    CountTime = FInterval;
}

TVXKindInfo TVXObjTimer::KindInfo()
{
    return VXKinds::KindOf<TVXObjTimer>(kind::Timer, QStringLiteral("TVXObjTimer"), {.NoScenePicture = true});
}

const TVXPropertyTable& TVXObjTimer::PropertyTable() const
{
    using K = TVXObjTimer;
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FInterval>(pcInterval, u"Interval").Default(10).Set<&K::SetInterval>(),
        Prop<&K::FAutoDie>(pcAutoDie, u"AutoDie"),
    });
    return table;
}

void TVXObjTimer::SetInterval(double value)
{
    // Rounds first, then clamps to 1..32767; for example, 0.4 rounds to 0 and becomes 1.
    FInterval = int16_t(std::clamp(Round(value), 1, int32_t(INT16_MAX)));
}

void TVXObjTimer::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = kind::Timer;
    FID = -1;
    CountTime = 0;
}

void TVXObjTimer::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    FStyle = kind::Timer;
    FID = -1;
    FDib = nullptr;
    FActive = false;
}

void TVXObjTimer::SetActive(bool value)
{
    if (value == FActive)
        return;
    FActive = value;
    CountTime = FInterval;
}

void TVXObjTimer::Action(TVXDibContext& context)
{
    (void)context;
    if (!FActive || !FEnabled)
        return;
    // Pre-decrement: with Interval 3 the event runs on every third counted frame.
    if (--CountTime > 0)
        return;
    // FActive is written directly, bypassing SetActive. The count is reloaded after the event,
    // which overrides any reload the event itself made.
    if (FAutoDie)
        FActive = false;
    DoOnUser(ecUser);
    CountTime = FInterval;
}

} // namespace mirelo
