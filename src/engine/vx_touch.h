#pragma once

// Touch tracking: five slots that turn the touch events of the window (a list
// of points and an action) into down, move and up events per finger.

#include "engine/vx_weak.h"
#include "platform/component.h"
#include "platform/control.h"
#include "platform/types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

// Touch events use the control tree's points and actions (platform/control.h).

using TNotifyEvent = std::function<void(TObject* Sender)>;

// One touch slot.
class TVXTouchItem : public TObject {
public:
    // Ignored when the slot is already touched.
    void TouchDown(TPointF Pt);
    // A touched slot takes the point; an untouched one treats it as a down.
    void TouchMove(TPointF Pt);
    // Ignored when not touched; the up event sees the last reported location.
    void TouchUp(TPointF Pt);
    // True when one of the points, rounded, lies at the slot's rounded location.
    bool HasTouch(const std::vector<TTouchPoint>& Touches) const;

    TNotifyEvent OnItemDown;
    TNotifyEvent OnItemMove;
    TNotifyEvent OnItemUp;
    bool FirstFinger = false;
    bool Touched = false;
    TPointF Location;
    // The object that took this finger's press; let go on release.
    TVXObjRef Control;
};

class TVXTouchManager {
public:
    static constexpr int32_t SlotCount = 5;

    TVXTouchManager();
    ~TVXTouchManager();
    TVXTouchManager(const TVXTouchManager&) = delete;
    TVXTouchManager& operator=(const TVXTouchManager&) = delete;

    // Point i goes to slot i (points beyond the fifth are ignored). A change of
    // the number of points first releases every touched slot; an up action
    // releases every slot afterwards.
    void TouchEvent(const std::vector<TTouchPoint>& Touches, TTouchAction Action);
    // Every slot up without events.
    void DisableTouches();

    TVXTouchItem& Item(int32_t index) { return *FTouches[size_t(index)]; }
    int32_t TouchCount() const { return FTouchCount; }

    // Setting one gives the handler to all five slots.
    void SetOnItemDown(TNotifyEvent handler);
    void SetOnItemMove(TNotifyEvent handler);
    void SetOnItemUp(TNotifyEvent handler);

private:
    void ReleaseAll();

    std::array<std::unique_ptr<TVXTouchItem>, SlotCount> FTouches;
    int32_t FTouchCount = 0;
};

} // namespace mirelo
