#pragma once

// TVXObjSkew (kind 41): the object's picture drawn sheared, horizontally or
// vertically, by an angle (CurrentSkew, degrees, -89..89) that a frame-timed
// tween swings between MinSkew and MaxSkew, like a plant or a flag in the
// wind. With Turbulence each run goes to a random angle of that range instead,
// at a random speed. The object can also drift by Dx/Dy inside a region,
// bouncing (Return) or wrapping at its edges, or follow its motion path.
//
// The kind adds nothing to the object record: its settings travel in the
// property text ("DX:", "DY:", "Region:", "Return:", "Orient:", "Center:",
// "Duration:", "AutoReverse:", "AniType:", "Interpolation:", "Min:", "Max:",
// "Current:", "Turbulent:" after the base lines). Random draws come from the
// platform's random source; angles that are not finite are never stored.

#include "engine/vx_animation.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "platform/types.h"

#include <cstdint>
#include <memory>

namespace mirelo {

class TVXObjSkew : public TVXObjBase {
public:
    // The largest shear either way, in degrees.
    static constexpr float MaxShear = 89;

    TVXObjSkew();
    ~TVXObjSkew() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void SetActive(bool value) override;
    void BeforePlay() override;
    void ChangePosition(TPointF offset) override;
    void UpdateLocalRect() override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    TPointF GetCenterPos() const override { return FCenterPos; }

    // ---- Setters with their side effects ----
    // Limited to -89..89; a change recomputes the local rectangle.
    void SetCurrentSkew(float value);
    // Limited to -89..89; CurrentSkew follows into the range.
    void SetMaxSkew(float value);
    void SetMinSkew(float value);
    // Limited to 0..1; the centre point follows the orientation.
    void SetSkewCenter(float value);
    void SetCenterX(float value);
    void SetCenterY(float value);
    // Negative becomes 0; 0 stops the swing where it stands, another value
    // starts it when it is not running and the object is shown and active.
    void SetDuration(int32_t value);

    // A scene point in the unsheared picture's coordinates.
    TPointF AbsolutePoint(float x, float y) const;
    // Starts the tween from MinSkew to MaxSkew (nothing for Duration 0, or
    // while the scene does not play).
    void StartSwing();
    // The swing's tween.
    TAnimationModel& Model() { return *FAni; }
    const TAnimationModel& Model() const { return *FAni; }
    bool Vertical() const { return FOrient != 0; }

    double FDx = 0;
    double FDy = 0;
    bool FReturn = true;
    TRectF FRegion;
    float FCurrent = 0;
    uint16_t FOrient = 0;
    float FMin = -10;
    float FMax = 10;
    float FCenter = 0;
    TPointF FCenterPos {0.5f, 0};
    bool FTurbulence = false;
    int32_t FDuration = 30;

private:
    void MakeTween();
    // The tween's finish: a new random run (used with Turbulence).
    void TurbulenceStep();

    std::unique_ptr<TAnimationModel> FAni;
};

} // namespace mirelo
