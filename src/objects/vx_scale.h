#pragma once

// TVXObjScale (kind 13): a picture that grows or shrinks by a fixed step every
// frame between two scales about a centre point. At the end of its range it
// turns back (Return, pulsing), is reborn at the starting scale (Rebirth,
// optionally at a random place of its region), or stops and reports End.
//
// No data of its own in the object record: its lines follow the base lines in
// the property text ("Scale:" ... "CenterY:"), read straight into the fields.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

namespace mirelo {

class TVXObjScale : public TVXObjBase {
public:
    TVXObjScale();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void UpdateLocalRect() override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void ChangePosition(TPointF offset) override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;

    // The scene point in the picture's own pixels, flips undone.
    TPointF AbsolutePoint(float x, float y) const;

    // 0.01..5, and while the step is not 0 no further than the range's
    // finishing end.
    void SetScale(float value);
    // The scale is set again through SetScale.
    void SetMinScale(float value);
    void SetMaxScale(float value);
    void SetCenterX(float value);
    void SetCenterY(float value);

    TPointF FCenterPos {0.5f, 0.5f};
    float FScale = 1;
    float FMin = 0.1f; // starting end of the range
    float FMax = 1; // finishing end; may lie below FMin
    bool FReturn = true;
    float FDs = 0.05f; // scale step per frame
    bool FRebirth = false;
    bool FRandom = false;
    TRectF FRegion;

private:
    bool OutOfRange() const;
};

} // namespace mirelo
