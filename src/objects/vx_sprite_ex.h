#pragma once

// TVXObjSpriteEx (kind 26): a sprite animated by a list of key frames. Each
// key frame (TFrameItem) names a frame of the object's picture, how many scene
// frames it stays, and a position, angle and two scale factors. The sprite
// plays a range of items (PlayFrom .. PlayTo) forwards, backwards or back and
// forth (Return), LoopCount times or endlessly; named poses (TVXSpritePose)
// keep such ranges with their loop count, return mode and flips, so a script
// switches between, say, walking and waving by name. Every change of the
// current item runs the user event "OnFrameChange" ($OldFrame, $NewFrame).
//
// With Located on (the default) the items also place the sprite (or, with
// RelativePos, move it by the step between consecutive items) and turn and
// scale it. Otherwise it drifts by DX/DY in its region, bouncing at the edges
// and off other objects, wanders between random points of the region
// (AutoMove), or walks to a point along a straight or sine-shaped path
// (MoveTo). With TransChilds the child objects follow its turn and scale.
//
// The picture is a strip of MaxCount equal frames or has a frame table. The
// kind adds nothing to the object record: its settings and its items and poses
// travel in the property text ("Item:" and "Pose:" lines after the settings).
// Random draws come from the platform's random source.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "platform/types.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace mirelo {

// One key frame.
struct TFrameItem {
    int16_t Frame = 0;    // 1-based picture frame
    int16_t Interval = 0; // scene frames it stays (0 or less: 1)
    float X = 0;
    float Y = 0;
    float Angle = 0;
    float ScaleX = 1;
    float ScaleY = 1;
    // Step from the previous item's position, worked out at play start.
    float DX = 0;
    float DY = 0;

    // "frame,interval,x,y[,angle,scaleX,scaleY]": frame 0 with fewer than
    // four fields.
    static TFrameItem CreateFromString(const QString& text);
    // "Item:" and the seven fields, each followed by a comma, then CR.
    QString ToString() const;
};

// A named item range.
struct TVXSpritePose {
    QString Name;
    int32_t Start = 1;
    int32_t End = 1;
    int32_t LoopCount = 0;
    bool Return = true;
    bool FlipX = false;
    bool FlipY = false;

    // "name,start,end,loop,return,flipX,flipY"; missing fields keep the defaults.
    static TVXSpritePose CreateFromString(const QString& text);
    QString ToString() const;
};

class TVXObjSpriteEx : public TVXObjBase, public IVXSpriteExKind {
public:
    // Items and poses one sprite keeps (further lines are dropped, logged once).
    static constexpr int32_t MaxItemCount = 32767;
    static constexpr int32_t MaxPoseCount = 1024;

    TVXObjSpriteEx();
    ~TVXObjSpriteEx() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void CopyFrom(const TVXObjBase& source) override;
    void SetDibObject(TDibObject* picture) override;
    void SetActive(bool value) override;
    void BeforePlay() override;
    void Changed() override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    void UpdateLocalRect() override;
    void SetXPos(float value) override;
    void SetYPos(float value) override;
    void SetPosition(float x, float y) override;
    void ChangePosition(TPointF offset) override;
    void CollideAction(TVXObjBase* other, TCollideEdges edges) override;
    TPointF GetCenterPos() const override { return FCenter; }
    TSizeF GetScale() const override { return {FScaleX, FScaleY}; }
    float GetAngle() const override { return FAngle; }

    // ---- IVXSpriteExKind ----
    void MoveTo(float x, float y) override;
    void PathTo(float x, float y) override;
    void SetPlayFrom(int32_t value) override;
    void SetPlayTo(int32_t value) override;
    void Restart() override;
    int32_t CurrentFrame() const override { return FCurrentItem; }

    // ---- The timeline ----
    // Makes item n (clamped onto the list) current; nothing for an empty list.
    void SetCurrentItem(int32_t n);
    void SetPose(const QString& name);
    void PlayStart();
    // One step of the play (when the interval has run out).
    void PlayStep();
    void ShiftFramePos(float dx, float dy);
    // Appends or deletes items until the list holds MaxItems.
    void FitItems();
    void SizeFromPicture();
    // A scene point in the picture's own coordinates.
    TPointF AbsolutePoint(float x, float y) const;
    int32_t TimelineItem() const;

    // ---- Motion ----
    bool Moving() const;
    void SetMoving(bool value);
    void SetAutoMove(bool value);
    // A move to a random point of the region.
    void MoveToRandom();
    bool AutoMoving() const { return FAutoMoving; }

    // ---- Setters ----
    void SetAngle(float value);
    void SetScaleX(float value);
    void SetScaleY(float value);
    void SetCenterX(float value);
    void SetCenterY(float value);
    void SetSourceFrame(int32_t value);
    void SetMaxFrames(int32_t value);
    void SetCount(int32_t value);
    void SetPlayToScript(int32_t value) { SetPlayTo(value); }
    void SetLoopCount(int32_t value);
    void SetReturn(bool value);
    void SetFlip(bool value);
    void SetStep(int32_t value);
    void SetFrequency(float value);
    void SetAmplify(float value);

    const std::vector<TFrameItem>& Items() const { return FItems; }
    std::vector<TFrameItem>& Items() { return FItems; }
    const std::vector<TVXSpritePose>& Poses() const { return FPoses; }
    void AddItemFromText(const QString& text);
    void AddPoseFromText(const QString& text);
    int16_t PictureFrame() const { return FPicFrame; }

    // Settings.
    int16_t FMaxItems = 0;
    int16_t FMaxCount = 1;
    int32_t FSourceFrame = 0;
    int32_t FPlayFrom = 1;
    int32_t FPlayTo = 1;
    int16_t FLoopCount = 0;
    bool FReturn = true;
    bool FAutoDie = false;
    QString FPose;
    bool FLocated = true;
    bool FRelativePos = false;
    float FAngle = 0;
    TPointF FCenter {0.5f, 0.5f};
    float FScaleX = 1;
    float FScaleY = 1;
    bool FProportional = false;
    bool FTransChilds = false;
    float FDX = 0;
    float FDY = 0;
    TRectF FRegion {0, 0, 320, 200};
    bool FFlip = false;
    bool FAutoMove = false;
    int32_t FStep = 3;
    bool FTurbulence = false;
    float FAmplify = 5;
    float FFrequency = 3;

private:
    // A scale (0.01 .. 5; the other axis follows when proportional) or a
    // centre coordinate, with what follows a change.
    void SetScale(float value, float& scale, float& other);
    void SetCenter(float value, float& coordinate);
    void ApplyItem(const TFrameItem& item);
    void Wrap();
    void PlayEnd();
    void MotionStep();
    void Retarget(TVXObjBase* other, TCollideEdges edges);
    void Bounce(TCollideEdges edges);
    void MovedBySetter(float oldX, float oldY);

    std::vector<TFrameItem> FItems;
    std::vector<TVXSpritePose> FPoses;
    int16_t FPicFrame = 1;
    int32_t FCurrentItem = 0;
    int16_t FInterval = 1;
    int16_t FIntervalCounter = 0;
    int16_t FLoopCounter = 1;
    int32_t FDuration = 0;
    int32_t FTick = 0;
    bool FDirection = false;
    TPointF FItemPos;
    bool FAutoMoving = false;
    int32_t FPrevDesignItem = 0;
    bool FCapLogged = false;
};

} // namespace mirelo
