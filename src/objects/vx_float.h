#pragma once

// TVXObjFloat (kind 2): a picture (or one frame of it) that drifts by a fixed
// step every Speed frames inside a region and bounces off the region's edges
// and off other objects, optionally mirroring itself when it turns. After
// hitting another object it is pushed out beside it in ten frames, with
// collisions off meanwhile. It can be scaled and turned about a centre and
// carry its children along its transform.
//
// No data of its own in the object record: its lines follow the base lines in
// the property text ("AlphaSens:" ... "SourceFrame:"), read straight into the
// fields. Width and height follow the picture (or frame SourceFrame).

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <cstdint>

namespace mirelo {

class TVXObjFloat : public TVXObjBase {
public:
    TVXObjFloat();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void UpdateLocalRect() override;
    void SetDibObject(TDibObject* picture) override;
    void CopyFrom(const TVXObjBase& source) override;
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
    void CollideAction(TVXObjBase* other, TCollideEdges edges) override;

    // The scene point in the picture's own pixels, flips undone.
    TPointF AbsolutePoint(float x, float y) const;

    // Setters with their limits and side effects.
    void SetDy(float value);
    // 0 or less becomes 1.
    void SetSpeed(int32_t value);
    // Ignored when unchanged, negative or beyond the picture's frames.
    void SetSourceFrame(int32_t value);
    // Negative becomes 0, above 5 becomes 5; with Proportional both scales.
    void SetScaleX(float value);
    void SetScaleY(float value);
    void SetAngle(float value);
    void SetCenterX(float value);
    void SetCenterY(float value);

    int32_t FSourceFrame = 0;
    float FDx = 0;
    float FDy = 0;
    TRectF FRegion;
    bool FFlip = false;
    bool FEnableFlipX = true;
    bool FEnableFlipY = true;
    int16_t FSpeed = 1;
    int16_t FCount = 1; // frames left until the next step
    float FAngle = 0;
    float FScaleX = 1;
    float FScaleY = 1;
    bool FProportional = false;
    TPointF FCenterPos {0.5f, 0.5f};
    bool FTransformChildren = false;
    bool FEnableBouncing = true;
    bool FAlphaSensitive = true;
    // The push-out after hitting another object.
    bool FBouncing = false;
    TPointF FBouncingDis;
    uint16_t FBouncingCount = 0;

private:
    // Width and height from the picture, or from frame SourceFrame.
    void TakeSizeFromPicture();
    bool ShowsFrame() const;
    void StartPushOut(float x, float y);
    void PushOutStep();
    // The position put back inside a non-empty region.
    void ClampIntoRegion();
};

} // namespace mirelo
