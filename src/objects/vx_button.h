#pragma once

// TVXObjButton (kind 25): a picture button whose look is animated by state.
// Its picture holds the frames (a frame table, or equal cells of a horizontal
// strip); each of the states normal (1), hot (2, the pointer is over it) and
// pressed (3, also the look of a down toggle) has a range of frames, played
// back and forth (or round again with Recycled) at Speed scene frames per
// step for as long as the state lasts. A toggle (UpDownButton) flips Downed
// on each click; toggles sharing a GroupID above 0 form a radio group, across
// groups and scroll boxes. Only one button of a scene is hot at a time.
//
// Frame changes run the user script "OnFrameChange" ($OldFrame, $NewFrame);
// state changes run the custom script 1 "OnStateChanged($State)", stored
// under event code 101. The kind adds no data to the object record: its
// settings travel in the property text after the base lines ("AlphaSens:" ...
// "Recycled:"), read straight into the fields.
//
// The moving button (objects/vx_button_ex.h) derives from it.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TVXObjButton : public TVXObjBase {
public:
    TVXObjButton();
    ~TVXObjButton() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void UpdateLocalRect() override;
    void SetDibObject(TDibObject* picture) override;
    void SetActive(bool value) override;
    void SetVisible(bool value) override;
    void CopyFrom(const TVXObjBase& source) override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void BeforePlay() override;
    TPointF GetCenterPos() const override { return FCenterPos; }
    TSizeF GetScale() const override { return {FScaleX, FScaleY}; }
    float GetAngle() const override { return FAngle; }
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    void Clean() override;
    bool MouseMove(float x, float y) override;
    bool MouseDown(float x, float y) override;
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override;
    void ClearMacros() override;
    uint16_t GetCustomMacroCount() const override { return 1; }
    TMacroList* GetCustomMacroIndex(int32_t index) const override;
    QString GetCustomMacroName(int32_t index) const override;
    QString GetCustomMacroPrototype(int32_t index) const override;
    bool SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list) override;

    // ---- States ----

    // The down look for a down toggle, else the normal look; the pointer-in
    // flag is cleared without the MouseLeave event.
    void SetNormal();
    // The six range bounds, stored without limits, then SetNormal.
    void SetStates(int32_t ns, int32_t ne, int32_t hs, int32_t he, int32_t ps, int32_t pe);
    uint8_t GetState() const { return FCurrentState; }
    // A change of state starts the state's range and runs OnStateChanged.
    void SetState(uint8_t state);
    // Every button of the scene, inside groups too, this one included, to its
    // normal look.
    void ResetAllButtons();
    // The scene point in the button's untransformed local pixels.
    TPointF AbsolutePoint(float x, float y) const;

    // ---- Setters with their limits and side effects ----

    // Shows a frame: OnFrameChange with the old and new number. Not limited
    // here; drawing and hit tests bring it into 1..Frames.
    void SetCurrentFrame(int32_t value);
    // The picture's frame count when it has a frame table, else at least 1;
    // the range bounds above it come down to it.
    void SetFrames(int32_t value);
    void SetNormalStart(int32_t value);
    void SetNormalEnd(int32_t value);
    void SetHotStart(int32_t value);
    void SetHotEnd(int32_t value);
    void SetPressedStart(int32_t value);
    void SetPressedEnd(int32_t value);
    void SetSpeed(int32_t value);
    void SetGroupID(int32_t value);
    // A grouped toggle going down releases the others of its group.
    void SetDowned(bool value);
    void SetAngle(float value);
    // 0.05..5; with Proportional the other scale follows.
    void SetScaleX(float value);
    void SetScaleY(float value);
    void SetCenterX(float value);
    void SetCenterY(float value);
    // Clickable is IgnoreClick the other way round.
    void SetClickable(bool value) { SetIgnoreClick(!value); }
    bool Clickable() const { return !FIgnoreClick; }

    // ---- Fields ----

    uint8_t FCurrentState = 0;
    bool FAlphaSensitive = true;
    bool FUpDownButton = false;
    bool FDownState = false;
    int16_t FGroupID = 0;
    int16_t FFrames = 2;
    int16_t FNStart = 1;
    int16_t FNEnd = 1;
    int16_t FHStart = 1;
    int16_t FHEnd = 1;
    int16_t FPStart = 1;
    int16_t FPEnd = 1;
    int16_t FStart = 1; // the running state animation's range
    int16_t FEnd = 1;
    int16_t FSpeed = 1;
    int32_t FCurrentFrame = 1;
    bool FRecycled = false;
    bool FMousePressed = false;
    int32_t FCount = 1; // countdown to the next animation step
    float FAngle = 0;
    float FScaleX = 1;
    float FScaleY = 1;
    bool FProportional = false;
    TPointF FCenterPos {0.5f, 0.5f};
    bool FTransformChildren = false;
    int32_t FDuration = 0;
    int32_t FTickCount = 0;
    bool FInverse = false;

protected:
    // The button's frame work: a path step, the state animation's countdown
    // and step, Moved for what moved, the children's flips.
    void ButtonStep();
    // Releases the other toggles of the group.
    void ReleaseGroup();

private:
    void StartStateAnimation(int32_t start, int32_t end);
    void StateAnimationStep();
    int32_t StateFrame() const;
    // FCurrentFrame brought into 1..Frames for drawing and hit tests.
    void KeepFrameInRange();
    bool HitAt(float x, float y);
    // A range setter's common part: limited to 1..Frames, stored when it
    // differs, then the normal look again (restarted when `restart`).
    void SetRangeBound(int16_t& bound, int32_t value, bool restart);
    void RunStateChanged(uint8_t state);

    std::unique_ptr<TMacroList> macroOnStateChanged;
    // Lists replaced while they run, kept until the run ends.
    std::vector<std::unique_ptr<TMacroList>> FRetiredLists;
    int32_t FRunningCustom = 0;
};

} // namespace mirelo
