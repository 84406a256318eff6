#pragma once

// TVXObjRotate (kind 8): a picture that turns by a fixed angle step every
// frame about a centre, round and round or rocking between two angles, and
// may drift by a fixed step inside a region, bouncing off its edges. A
// collision reverses its spin (and, with Bouncing, its drift).
//
// No data of its own in the object record: its lines follow the base lines in
// the property text ("DX:" ... "Bouncing:"), read straight into the fields.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

namespace mirelo {

// One frame of turning shared with the scale-rotate picture: the angle after
// `step`. Rocking (switched off for good when min >= max) turns the step back
// once the angle reaches or passes the limit it runs towards.
float RockingAngle(float angle, float& step, bool& rocking, float minAngle, float maxAngle);

class TVXObjRotate : public TVXObjBase {
public:
    TVXObjRotate();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void UpdateLocalRect() override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void BeforePlay() override;
    TPointF GetCenterPos() const override { return FCenterPos; }
    float GetAngle() const override { return FAngle; }
    void ChangePosition(TPointF offset) override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    // Reverses the spin and steps back; with Bouncing the drift too.
    void CollideAction(TVXObjBase* other, TCollideEdges edges) override;

    // The scene point in the picture's own pixels, flips undone.
    TPointF AbsolutePoint(float x, float y) const;

    // No Transform event.
    void SetAngle(float value);
    void SetCenterX(float value);
    void SetCenterY(float value);

    float FDx = 0;
    float FDy = 0;
    TRectF FRegion {0, 0, 320, 200};
    TPointF FCenterPos {0.5f, 0.5f};
    float FAngle = 0;
    float FDelta = 5; // angle step per frame
    bool FRocking = false;
    float FMinAngle = -5;
    float FMaxAngle = 5;
    bool FTransformChildren = false;
    bool FEnableBouncing = true;
};

} // namespace mirelo
