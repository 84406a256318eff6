#pragma once

// TVXObjSprite (kind 12): the animated, moving picture. It plays a range of
// its picture's frames (the entries of a frame table, or equal cells of a
// horizontal strip) at a pace of Speed scene frames per step, once, LoopCount
// times or endlessly, wrapping round or back and forth (Return); every change
// of the shown frame runs its user script "OnFrameChange" with $OldFrame and
// $NewFrame. Meanwhile it moves (engine of objects/vx_motion.h): it drifts
// inside its region and bounces, wanders between random points, moves to a
// point or follows a path, turning to face its way with AutoRotate. Stand
// frames stop the motion while they show; MoveByFrame moves only on scene
// frames on which an animation step falls. A frame-table picture is drawn
// scaled and turned about the centre; a strip cell is drawn plain.
//
// The kind adds no data to the object record: its settings travel in the
// property text, after the base lines ("DX:" ... "SourceFrame:").
//
// Content is untrusted: a frame count (MaxCount) below 1 counts as 1 wherever
// it divides, and frames beyond the strip draw and hit nothing.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "objects/vx_motion.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace mirelo {

class TVXObjSprite : public TVXObjBase, public IVXSpriteKind {
public:
    TVXObjSprite();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void UpdateLocalRect() override;
    void SetDibObject(TDibObject* picture) override;
    void SetActive(bool value) override;
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void BeforePlay() override;
    void UpdateChildCenters() override;
    void SetXPos(float value) override;
    void SetYPos(float value) override;
    void SetPosition(float x, float y) override;
    TPointF GetCenterPos() const override { return FCenterPos; }
    TSizeF GetScale() const override { return {FScaleX, FScaleY}; }
    float GetAngle() const override { return FAngle; }
    void ChangePosition(TPointF offset) override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    void CollideAction(TVXObjBase* other, TCollideEdges edges) override;

    // ---- IVXSpriteKind: what the scene's script operations start ----

    void MoveTo(float x, float y) override;
    void PathTo(float x, float y) override;
    void SetPlayFrom(int32_t value) override;
    void SetPlayTo(int32_t value) override;
    int32_t CurrentFrame() const override { return FCount; }
    int32_t SourceFrame() const override { return FSourceFrame; }
    // Restarts the animation on the current range: the bounds kept within
    // 1..MaxFrames, the step pointing from PlayFrom towards PlayTo, PlayFrom
    // shown, and the next action steps.
    void Reset() override;

    // ---- The animation ----

    // The frame the next step would show; -1 when inactive or the step is
    // not due in the next action.
    int16_t NextFrame() const;
    // Shows a frame: OnFrameChange with the old and new number, the stand
    // check. Nothing when it is already shown.
    void ResetCurrentFrame(int32_t value);
    // Brings the frame back into the range after a step (wrap or turn), counts
    // the passes and ends the animation after LoopCount of them.
    void ChangeFrame();
    // The scene point in the sprite's untransformed local pixels.
    TPointF AbsolutePoint(float x, float y) const;
    bool IsStandFrame(int32_t frame) const;

    // ---- Setters with their limits and side effects ----

    // 1..MaxFrames, without the frame-change event.
    void SetCurrentFrame(int32_t value);
    // The picture's frame count when it has a frame table, else at least 1.
    void SetMaxFrames(int32_t value);
    void SetSpeed(int32_t value);
    void SetAngle(float value);
    // 0.01..5; with Proportional the other scale follows.
    void SetScaleX(float value);
    void SetScaleY(float value);
    void SetCenterX(float value);
    void SetCenterY(float value);
    void SetAutoMove(bool value);
    void SetStep(int32_t value) { FMotion.SetStep(value); }
    void SetFrequency(float value) { FMotion.SetFrequency(value); }
    void SetAmplify(float value) { FMotion.SetAmplify(value); }
    // Comma-separated frame numbers; those within 1..MaxFrames are kept, each
    // written back followed by a comma.
    void SetStandFrames(const QString& value);
    bool Moving() const { return FMotion.Moving(*this); }
    void SetMoving(bool value) { FMotion.SetMoving(*this, FAngle, value); }
    // Ignored when negative, unchanged, or beyond the picture's frame table.
    void SetSourceFrame(int32_t value);

    // Width and height from the picture: a strip cell (picture width div
    // MaxCount), the frame table's size, or the size of frame SourceFrame;
    // the cached rectangle follows.
    void UpdateFrameSize();

    // ---- Fields ----

    TVXMotion FMotion;
    bool FReturn = true;
    bool FAlphaSensitive = true;
    int32_t FSourceFrame = 0;
    int16_t FCount = 1; // the shown frame, 1-based
    int16_t FDCount = 1; // frame step; its sign is the direction
    int16_t FMaxCount = 1;
    int16_t FSpeed = 1;
    int16_t FSpeedCount = 1;
    int16_t FStartFrame = 1;
    int16_t FEndFrame = 1;
    int16_t FLoopCount = 0; // passes before the end; 0 or less: endless
    int16_t FLoop = 0;
    bool FMoveByFrame = false;
    QString FStandFrameStr;
    bool FCanMove = true;
    bool FAutoDie = false;
    float FAngle = 0;
    TPointF FCenterPos {0.5f, 0.5f};
    float FScaleX = 1;
    float FScaleY = 1;
    bool FProportional = false;
    bool FTransformChildren = false;
    bool FEnableBouncing = true;

private:
    void DriftStep();
    // The animation has run its passes: inactive, End, and Die with AutoDie.
    void EndAnimation();
    // The cell count a strip divides by (MaxCount, at least 1).
    int32_t CellCount() const;
    bool HitAt(float x, float y);

    // The stand frames as numbers, kept sorted beside their text.
    std::vector<int16_t> FStandFrames;
};

} // namespace mirelo
