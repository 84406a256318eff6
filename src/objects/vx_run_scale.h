#pragma once

// TVXObjRunScale (kind 20): a picture that travels from a start line to an
// end line (along Y for Orient 1, along X otherwise), scaled between two
// percentages by the distance travelled, and starts again at the start when
// it passes the end, like something coming closer; across the travel it
// starts at the start point, or at a random place with IsRandom.
//
// No data of its own in the object record: its lines follow the base lines in
// the property text ("Orient:" ... "Reverse:"), read straight into the fields.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <cstdint>

namespace mirelo {

class TVXObjRunScale : public TVXObjBase {
public:
    TVXObjRunScale();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;

    // Wraps the position round when it has left the travel (newStart: and
    // places it across the travel), then takes the scale from the distance.
    void WrapAndScale(bool newStart);

    uint8_t Orient = 1; // 1: travels along Y; any other value: along X
    int16_t FDx = -2;
    int16_t FDy = 1;
    int32_t FFromX = 160;
    int32_t FFromY = 120;
    int16_t MinScale = 10; // percent at the start
    int16_t MaxScale = 100; // percent at the end
    int16_t FScale = 10;
    bool IsRandom = false;
    int32_t ToX = 0;
    int32_t ToY = 240;
    bool Reverse = false;
};

} // namespace mirelo
