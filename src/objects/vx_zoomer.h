#pragma once

// TVXObjZoomer (kind 60): an invisible object that magnifies its scene while
// it is active: the scene's zoom becomes its Zoom (1 or more) and the scene's
// zoom centre its position, which follows it as it moves. Switching it off
// returns the scene to zoom 1. A zoom object always loads inactive.
//
// Property text: "Zoom:" after the base lines; script property Zoom (407).

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

namespace mirelo {

class TVXObjZoomer : public TVXObjBase {
public:
    TVXObjZoomer();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    // Applies the zoom (or zoom 1) to the scene on every call.
    void SetActive(bool value) override;
    void Moved(double oldX, double oldY, double newX, double newY) override;
    void Draw(TVXDibContext&) override {}

    float Zoom() const { return FZoom; }
    // Below 1 becomes 1; while active the scene takes it.
    void SetZoom(float value);
    void UpdateZoomCenter();

    float FZoom = 1;
};

} // namespace mirelo
