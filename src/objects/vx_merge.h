#pragma once

// TVXObjMerge (kind 21): a picture whose opacity pulses between two values
// (back and forth with Return, else starting again at MinTrans) while it
// drifts inside a region and bounces off its edges (MoveReturn) or is sent
// back to its start position; with IsFlip it faces its direction of travel.
//
// No data of its own in the object record: its lines follow the base lines in
// the property text ("Dt:" ... "Region:"), read straight into the fields. The
// opacity runs past its bounds for a frame; it is drawn limited to 100, and
// not at all below 0.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <cstdint>

namespace mirelo {

class TVXObjMerge : public TVXObjBase {
public:
    TVXObjMerge();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void ChangePosition(TPointF offset) override;
    void CollideAction(TVXObjBase* other, TCollideEdges edges) override;

    int16_t MinTrans = 0;
    int16_t MaxTrans = 100;
    int16_t Dt = 5; // opacity change per scene frame
    bool Return = true;
    int32_t FromX = 0; // where the picture is sent back to
    int32_t FromY = 0;
    double Dx = 0;
    double Dy = 0;
    TRectF Region;
    bool IsFlip = false;
    bool MoveReturn = true;
    bool IsRandom = false;
};

} // namespace mirelo
