#pragma once

// TVXObjScaleRotate (kind 9): a picture that turns (round or rocking) and at
// the same time grows or shrinks per axis between an origin and a maximum
// scale, either swinging between them (Return) or starting again from the
// other end (reporting End each time), while it drifts inside a region,
// bouncing off the edges (Return) or coming back in at the opposite one.
//
// No data of its own in the object record: its lines follow the base lines in
// the property text ("DAngle:" ... "TransChilds:"; the current angle and
// scales are not written). Scales above 5 read from an old record were
// percentages and are divided by 100.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

namespace mirelo {

class TVXObjScaleRotate : public TVXObjBase {
public:
    TVXObjScaleRotate();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void UpdateLocalRect() override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void BeforePlay() override;
    TPointF GetCenterPos() const override { return FCenterPos; }
    TSizeF GetScale() const override { return {FScaleX, FScaleY}; }
    float GetAngle() const override { return FAngle; }
    void ChangePosition(TPointF offset) override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;

    // The scene point in the picture's own pixels, flips undone.
    TPointF AbsolutePoint(float x, float y) const;

    // Setters with their limits and the Transform event.
    void SetAngle(float value);
    void SetScaleX(float value); // 0.01..5
    void SetScaleY(float value);
    void SetScale(float value); // both
    void SetOScaleX(float value); // 0.01..5
    void SetOScaleY(float value);
    void SetMaxScaleX(float value); // 0.05..5
    void SetMaxScaleY(float value);
    void SetCenterX(float value);
    void SetCenterY(float value);

    TPointF FCenterPos {0.5f, 0.5f};
    float FAngle = 0;
    float FDAngle = 5;
    float FScaleX = 1;
    float FScaleY = 1;
    float FOScaleX = 0.01f; // origin (lower) scale
    float FOScaleY = 0.01f;
    float FMScaleX = 2; // maximum (upper) scale
    float FMScaleY = 2;
    float FDScaleX = 0.1f;
    float FDScaleY = 0.1f;
    float FDx = 1;
    float FDy = 1;
    TRectF FRegion {0, 0, 640, 400};
    bool FReturn = false;
    bool FRocking = false;
    float FMinAngle = -5;
    float FMaxAngle = 5;
    bool FTransformChildren = false;

private:
    // The scales changed: the children follow, the rectangle, the event.
    void ScaleChanged();
    void ScaleStep();
};

} // namespace mirelo
