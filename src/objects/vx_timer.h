#pragma once

// TVXObjTimer (kind 37): an interval timer counted in scene frames. While
// active and visible it runs its user event "OnTimer" every Interval frames,
// or once when AutoDie is on (it then switches itself off). Switching it on
// restarts the count. A timer always loads inactive: scripts start it.
//
// Property text: "Interval:" and "AutoDie:" after the base lines; script
// properties AutoDie (49) and Interval (91). It draws nothing and never
// handles the mouse; no bytes beyond the base record.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <cstdint>

namespace mirelo {

class TVXObjTimer : public TVXObjBase {
public:
    TVXObjTimer();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    // A change of the flag restarts the count; no focus or press handling.
    void SetActive(bool value) override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext&) override {}
    bool MouseMove(float, float) override { return false; }
    bool MouseDown(float, float) override { return false; }
    bool MouseUp(float, float, TMouseGestureInfo&) override { return false; }

    // Rounded; 0 or less becomes 1.
    void SetInterval(double value);
    int32_t Countdown() const { return CountTime; }

    int16_t FInterval = 100;
    bool FAutoDie = true;

private:
    int32_t CountTime = 0;
};

} // namespace mirelo
