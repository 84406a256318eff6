#pragma once

// TVXObjButtonEx (kind 27): a button (objects/vx_button.h) that moves the way
// a sprite does (objects/vx_motion.h): it drifts inside its region and
// bounces, wanders between random points, moves to a point or follows a path,
// and can turn to face its way first. Its motion pauses while it is pressed.
// Where it differs from the sprite: it moves along a path two points a frame
// (the button's path step and its own), a collision always gets a reaction
// (a new target on the far side, mirrored on the hit axis with Flip, or a
// bounce), and turning changes the angle without the Transform event.
//
// No data of its own in the object record: its lines follow the button's in
// the property text ("DX:" ... "Amplify:", with "UpDown:" written a second
// time).

#include "engine/kind_services.h"
#include "objects/vx_button.h"
#include "objects/vx_motion.h"

namespace mirelo {

class TVXObjButtonEx : public TVXObjButton, public IVXMovingButtonKind {
public:
    TVXObjButtonEx();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void SetActive(bool value) override;
    void CopyFrom(const TVXObjBase& source) override;
    void Action(TVXDibContext& context) override;
    void BeforePlay() override;
    void ChangePosition(TPointF offset) override;
    void CollideAction(TVXObjBase* other, TCollideEdges edges) override;

    // IVXMovingButtonKind.
    void MoveTo(float x, float y) override;
    void PathTo(float x, float y) override;

    void SetAutoMove(bool value) { FMotion.SetAutoMove(value); }
    void SetStep(int32_t value) { FMotion.SetStep(value); }
    void SetFrequency(float value) { FMotion.SetFrequency(value); }
    void SetAmplify(float value) { FMotion.SetAmplify(value); }
    bool Moving() const { return FMotion.Moving(*this); }
    void SetMoving(bool value) { FMotion.SetMoving(*this, FAngle, value); }

    TVXMotion FMotion;

private:
    void DriftStep();
};

} // namespace mirelo
