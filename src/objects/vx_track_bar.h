#pragma once

// TVXObjTrackBar (kind 44): a slider. A box slides along a way and sets a
// Position from 0 to Max: on a horizontal bar from the left edge (0) to the
// right edge (Max), on a vertical bar from the bottom (0) to the top (Max);
// the box is centred on the point of the way that stands for Position, so
// half of it reaches past either end.
//
// The way is the object's own picture (a second frame, when it has one, shows
// the part already passed) or a rounded way painted here in Color with a
// BorderSize border in BorderColor, the passed part filled in PassColor when
// FillPass is on. The box is a scene picture chosen by BoxID (showing frame 1
// while the bar is pressed) or a round knob painted here, as wide as the bar
// is high (as high as it is wide, vertical).
//
// Dragging the box moves Position with the pointer: the click script runs
// after every change while Tracking is on, or once when the box is let go
// while it is off. A press on the way beside the box moves Position 8 toward
// that side when it is let go. The bar does not capture the pointer.
//
// Colours are $00BBGGRR. The kind adds nothing to the object record: its
// settings travel in the property text ("BoxID:", "Max:", "Orient:",
// "Tracking:", "Size:" (the way's thickness), "Color:", "BorderColor:",
// "BorderSize:", "FillPass:", "PassColor:" after the base lines); Position is
// not stored. Orientation 1 is vertical; every other value lays the bar out,
// draws it and drags it as a horizontal one.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "objects/own_picture.h"
#include "platform/types.h"

#include <cstdint>

namespace mirelo {

class TVXObjTrackBar : public TVXObjBase {
public:
    // The parts of the bar (FPressed): before the box means toward 0.
    enum TPart : uint8_t { NoPart = 0, WayBefore = 1, WayAfter = 2, Box = 5 };
    // What a press on the way moves Position when it is let go.
    static constexpr int32_t WayStep = 8;

    TVXObjTrackBar();
    ~TVXObjTrackBar() override;
    // The descriptor of kind 44 for the kind table.
    static TVXKindInfo KindInfo();

    // ---- Overridden operations ----
    const TVXPropertyTable& PropertyTable() const override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void CopyFrom(const TVXObjBase& source) override;
    void SetParent(TVXScene* scene) override;
    void BeforePlay() override;
    void Changed() override;
    void SizeChanged() override;
    void SetDibObject(TDibObject* picture) override;
    void ValidateID(TDibObject* picture, uint16_t id) override;
    void ValidateDibID(TDibObject* picture, uint16_t id) override;
    bool UseDib(const TDibObject* picture) const override;
    void Draw(TVXDibContext& context) override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    // Scene coordinates; the bar takes the pointer itself.
    bool MouseDown(float x, float y) override;
    bool MouseMove(float x, float y) override;
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override;

    // ---- Setters (each does nothing when the value is the current one) ----
    // Ignored while the bar is pressed; kept within 0..Max; no click script.
    void SetPosition(float value);
    // Negative becomes 0; Position keeps its value.
    void SetMax(int32_t value);
    void SetWaySize(int32_t value);
    void SetColor(uint32_t value);
    void SetBorderColor(uint32_t value);
    // Kept within 0..10.
    void SetBorderSize(float value);
    void SetFillPass(bool value);
    void SetPassColor(uint32_t value);
    void SetOrientation(int32_t value);
    void SetBoxID(int32_t value);

    // ---- State ----
    bool Vertical() const { return FOrient == 1; }
    // The box in use: the scene picture of BoxID, else the drawn knob; none
    // before the first refresh.
    TDibObject* BoxPicture() const;
    // The box's frame size (0 x 0 without a box).
    TSize BoxSize() const;
    TPointF BoxPos() const { return FBoxPos; }
    // The box place for the current Position (relative to the object).
    void CalcBoxPos();
    // The rectangle of a part in scene coordinates.
    TRectF PartRect(TPart part) const;
    // The part under a scene point: the box first, then the way before and after it.
    TPart PartAt(TPointF p) const;
    TPart Pressed() const { return TPart(FPressed); }
    TDibObject* DrawnTrack() const { return FTrackDib.Get(); }
    TDibObject* DrawnFill() const { return FFillDib.Get(); }
    TDibObject* DrawnBox() const { return FAutoBoxDib.Get(); }

    // The refresh: the drawn way, the box and its place.
    void FetchPictures();

    // ---- Fields ----
    uint8_t FOrient = 0;
    int16_t FBoxDibID = -1;
    int32_t FMax = 100;
    bool FTracking = true;
    float FPosition = 0;
    TPointF FBoxPos;
    TPointF FOldBoxPos;
    uint8_t FPressed = NoPart;
    int32_t FWaySize = 10;
    uint32_t FColor = 16777215;
    uint32_t FBorderColor = 8421504;
    float FBorderSize = 1;
    bool FFillPass = true;
    uint32_t FPassColor = 16711680;

private:
    // The bar paints its way (it has no picture of its own) and its knob (no
    // scene picture for the box); a picture that did not fit is tried again.
    bool DrawsOwnWay() const;
    bool DrawsOwnBox() const;
    // The way's rectangle in the bar's own frame.
    TRectF WayRect() const;
    void UpdateTrackPicture();
    void UpdateFillPicture();
    void UpdateAutoBox();
    void NotifyChange();

    TOwnPicture FTrackDib;
    TOwnPicture FFillDib;
    TOwnPicture FAutoBoxDib;
};

} // namespace mirelo
