#pragma once

// TVXObjScrollbox (kind 57): a window onto a row (or column) of objects, its
// items. A group whose members are laid out one after another along the box's
// axis, centred across it, and drawn clipped to the box. The learner drags the row, flings it or turns the wheel; a
// linked scroll bar shows and drives the position. With AutoCenter on (the
// default) the row glides after every drag or fling until the item nearest
// the centre line is centred, and the custom scripts OnObjCenter and
// OnObjDeCenter($ItemIndex, $Object) say which item came and went.
//
// Record: the group's (the base record, u16 item count, the item records);
// "Orient:", "Spacing:", "AutoCenter:", "Leading:", "MoreSpace:" and
// "Scrollbar:" follow the base lines of the property text. A count or an item
// record that does not fit the data refuses the scene (the group's reading).
//
// Motion counts in frames: a fling moves the origin by |velocity| / 100 and
// slows by 0.2 a frame, a glide covers its way in eight equal steps.

#include "engine/kind_services.h"
#include "engine/vx_group.h"
#include "engine/vx_weak.h"
#include "platform/types.h"

#include <cstdint>
#include <memory>

namespace mirelo {

class TMacroList;
class TVXObjScrollbar;

class TVXObjScrollbox : public TVXObjGroup, public IVXScrollboxKind {
public:
    // A drag becomes a pan (no clicks for the items) past this distance.
    static constexpr float PanThreshold = 20;
    static constexpr float WheelStep = 10;

    TVXObjScrollbox();
    ~TVXObjScrollbox() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void CopyFrom(const TVXObjBase& source) override;
    void BeforePlay() override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void Moved(double oldX, double oldY, double newX, double newY) override;
    void SizeChanged() override;
    // The scene's scroll moves the box (unless locked); the items follow it.
    void ChangePosition(TPointF offset) override;
    void SetVisible(bool value) override;
    TRectF ObjRect() const override;
    void UpdateLocalRect() override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    bool MouseDown(float x, float y) override;
    bool MouseMove(float x, float y) override;
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override;
    bool MouseWheel(int32_t delta, float x, float y) override;
    void VScroll(int32_t dy) override { SetOrigin(FOrg + float(dy)); }
    void HScroll(int32_t dx) override { SetOrigin(FOrg + float(dx)); }
    void ClearMacros() override;
    uint16_t GetCustomMacroCount() const override { return 2; }
    TMacroList* GetCustomMacroIndex(int32_t index) const override;
    QString GetCustomMacroName(int32_t index) const override;
    QString GetCustomMacroPrototype(int32_t index) const override;
    bool SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list) override;

    // ---- IVXScrollboxKind ----
    void Scroll(float dx, float dy) override;

    // ---- Layout and motion ----
    void LayoutItems();
    // Limited to MinOrigin .. MaxScroll; a change lays the items out again.
    void SetOrigin(float value);
    void ScrollTo(float position) { SetOrigin(position); }
    float MinOrigin() const;
    float Origin() const { return FOrg; }
    float MaxScroll() const { return FMaxScroll; }
    // The first item across the centre line; the last index when none, -1
    // for an empty box.
    int32_t CenteredIndex() const;
    // Glides item i to the centre (AutoCenter only).
    void CenterItem(int32_t i);
    // Brings item i's start to the box's start (without AutoCenter).
    void ShowItemAtStart(int32_t i);
    void SnapToCenter() { CenterItem(CenteredIndex()); }
    // A fling with a release velocity (units per second as the recogniser
    // measures it).
    void StartSwipe(float velocity);
    void StopSwipe();
    void StopMotion();
    void SetItemIndex(int32_t i);
    int32_t ItemIndex() const { return FItemIndex; }
    bool Swiping() const { return FSwiping; }
    bool Gliding() const { return FRebouncing; }
    bool Dragging() const { return FLeftDown; }
    bool Panning() const { return FPanning; }
    // The linked bar takes the box's side: right of a vertical box as high
    // as it, below a horizontal one as wide as it (a bar with a picture of
    // its own keeps its place).
    void AlignScrollbar();
    TVXObjScrollbar* Scrollbar() const;

    // ---- Setters ----
    void SetScrollbarName(const QString& name);
    void SetLeading(int32_t value);
    void SetMoreSpace(int32_t value);
    void SetEnableUpdate(bool value);
    void SetOrientation(int32_t value);
    void SetItemIndexByScript(int32_t value);

    bool Vertical() const { return FOrient != 0; }

    bool FEnableUpdate = true;
    int32_t FItemIndex = -1;
    uint8_t FOrient = 0;
    float FOrg = 0;
    float FMaxScroll = 0;
    int32_t FSpacing = 8;
    bool FAutoCenter = true;
    int32_t FLeading = 0;
    int32_t FMoreSpace = 0;
    QString FScrollbarName;

private:
    float ItemStart(const TVXObjBase& item) const { return Vertical() ? item.Fy : item.Fx; }
    float ItemSize(const TVXObjBase& item) const { return float(Vertical() ? item.FHeight : item.FWidth); }
    float BoxStart() const { return Vertical() ? Fy : Fx; }
    float BoxLength() const { return float(Vertical() ? FHeight : FWidth); }
    bool Inside(float x, float y) const;
    void StartGlide(float target, float step);
    void GlideStep();
    void SwipeStep();
    void UpdateItemIndex() { SetItemIndex(CenteredIndex()); }
    void UpdateScrollbar(int32_t max, int32_t position);
    void LinkScrollbar();
    void RunCenterEvent(int32_t slot, int32_t index);
    void TapClick(float x, float y);

    TVXObjRef FScrollbar;
    bool FLeftDown = false;
    bool FPanning = false;
    float FMouseX = 0;
    float FMouseY = 0;
    TPointF FMousePressed;
    double FSwipeDistance = 0;
    int32_t FSwipeDirection = 1;
    bool FSwiping = false;
    bool FRebouncing = false;
    float FBounceDelta = 0;
    float FRequirePos = 0;
    bool FMovingBox = false;
    std::unique_ptr<TMacroList> macroOnCenter;
    std::unique_ptr<TMacroList> macroOnDecenter;
};

} // namespace mirelo
