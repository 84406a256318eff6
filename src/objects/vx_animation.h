#pragma once

// TVXObjAnimation (kind 59): an invisible object that tweens one numeric
// property of another, named object of the scene. When it becomes active it
// finds the target by name and the property's code by its name, then moves the
// property from a start to a stop value over Duration frames along an easing
// curve - once, there and back, or in a loop - writing every value through the
// target's SetValue and reporting it to its custom script OnProcess($Value,
// $Percent). OnEnd runs when the tween finishes or is stopped. Positions (XPos,
// YPos) tween in unscrolled scene coordinates; a value that is not finite is
// never written.
//
// The kind adds nothing to the object record: "ObjName:", "Property:",
// "Duration:", "AutoReverse:", "Inverse:", "Loop:", "AniType:",
// "Interpolation:", "Start:", "Stop:", "StartCurrent:" follow the base lines.

#include "engine/vx_animation.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_weak.h"

#include <cstdint>
#include <memory>

namespace mirelo {

class TVXObjAnimation : public TVXObjBase {
public:
    TVXObjAnimation();
    ~TVXObjAnimation() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void CopyFrom(const TVXObjBase& source) override;
    void SetActive(bool value) override;
    void BeforePlay() override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override { (void)context; }
    bool MouseMove(float x, float y) override { (void)x, (void)y; return false; }
    bool MouseDown(float x, float y) override { (void)x, (void)y; return false; }
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override { (void)x, (void)y, (void)gesture; return false; }
    void ClearMacros() override;
    uint16_t GetCustomMacroCount() const override { return 1; }
    TMacroList* GetCustomMacroIndex(int32_t index) const override;
    QString GetCustomMacroName(int32_t index) const override;
    QString GetCustomMacroPrototype(int32_t index) const override;
    bool SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list) override;

    TAnimationModel& Model() { return *FModel; }
    const TAnimationModel& Model() const { return *FModel; }
    TVXObjBase* Target() const { return FObj.Get(); }
    int32_t PropertyIndex() const { return FPropIdx; }

    QString FAffectObjName;
    QString FPropname;

private:
    void CreateModel();
    // Finds the target and the code and starts the tween, or switches the
    // object off.
    void StartTween();
    float CurrentTargetValue();
    void ModelProcess(float value);
    void ModelFinish();
    void DoOnProcess(float value);

    TVXObjRef FObj;
    int32_t FPropIdx = -1;
    std::unique_ptr<TAnimationModel> FModel;
    std::unique_ptr<TMacroList> macroOnProcess;
};

} // namespace mirelo
