#pragma once

// TVXObjMarker (kind 28): a named spot of a scrolling scene. When the scene's
// scroll carries it across the view's left edge (x crossing 0), or else its
// top edge, it runs its user event "OnInView"; a scroll of a whole view or
// more does not count. It is also a one-shot trigger: while its collision
// switch is on it runs OnCollide once when its rectangle meets its collision
// object's, and turns the switch off.
//
// Property text: "NameID:" after the base lines; no script properties of its
// own, no bytes beyond the base record.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <cstdint>

namespace mirelo {

class TVXObjMarker : public TVXObjBase {
public:
    TVXObjMarker();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void ChangePosition(TPointF offset) override;
    void Action(TVXDibContext& context) override;

    int16_t Identifier() const { return FNameID; }

    int16_t FNameID = 0;
};

} // namespace mirelo
