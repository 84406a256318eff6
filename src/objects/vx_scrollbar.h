#pragma once

// TVXObjScrollbar (kind 33): a vertical or horizontal scroll bar - a track, an
// optional up and down button beside its ends and a box (thumb) - holding a
// Position from 0 to Max. Pressing a button or the track beside the box
// moves Position once per frame while held (1 for a button, 8 for the track),
// dragging the box moves it with the pointer; every change the user makes
// scrolls the linked object (VScroll for a vertical bar, HScroll for a
// horizontal one) by the change and runs the bar's click script. Scripts and
// hosts set Position, Max and Orientation without either.
//
// Each piece is a scene picture or drawn here: the track is the object's own
// picture or one painted in Color; the buttons and the box are scene pictures
// chosen by index (-1 none), showing frame 1 while pressed; without a box
// picture the bar paints its own thumb in BoxColor, max(50, L - Max) long on
// a track of length L. The whole bar turns by Angle degrees about its centre
// point; hit tests undo the turn.
//
// Colours are $00BBGGRR. The kind adds nothing to the object record: its
// settings travel in the property text ("UpID:", "DownID:", "BoxID:", "Max:",
// "RelObj:", "Orient:", "Color:", "BoxColor:", "Small:", "Angle:",
// "CenterX:", "CenterY:" after the base lines); Position is not stored.
//
// Objects that scroll content (documents, exercises, list boxes, the scroll
// box) find a bar by name, make themselves its linked object (SetRelObject)
// and set Max, Position, Orientation and visibility as their content changes.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_weak.h"
#include "objects/own_picture.h"
#include "platform/types.h"

#include <cstdint>

namespace mirelo {

class TVXObjScrollbar : public TVXObjBase, public IVXScrollbarKind {
public:
    // The parts of the bar (FPressed).
    enum TPart : uint8_t { NoPart = 0, UpButton = 1, DownButton = 2, TrackBefore = 3, TrackAfter = 4, Box = 5 };
    // Steps of a held button and of a held track, per frame.
    static constexpr int32_t ButtonStep = 1;
    static constexpr int32_t TrackStep = 8;
    // The shortest drawn thumb.
    static constexpr int32_t MinThumbSize = 50;

    TVXObjScrollbar();
    ~TVXObjScrollbar() override;
    // The descriptor of kind 33 for the kind table.
    static TVXKindInfo KindInfo();

    // ---- Overridden operations ----
    const TVXPropertyTable& PropertyTable() const override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void CopyFrom(const TVXObjBase& source) override;
    void SetParent(TVXScene* scene) override;
    void BeforePlay() override;
    void Changed() override;
    // The picture's side wins over the value while the bar has a picture.
    void SetWidth(int32_t value) override;
    void SetHeight(int32_t value) override;
    void SizeChanged() override;
    void UpdateLocalRect() override;
    void SetDibObject(TDibObject* picture) override;
    void ValidateID(TDibObject* picture, uint16_t id) override;
    void ValidateDibID(TDibObject* picture, uint16_t id) override;
    bool UseDib(const TDibObject* picture) const override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    // Scene coordinates; the bar takes the pointer itself (no click, drag or
    // press scripts of the base).
    bool MouseDown(float x, float y) override;
    bool MouseMove(float x, float y) override;
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override;

    // ---- IVXScrollbarKind ----
    void SetBoxButtonID(int32_t id) override;
    void SetUpButtonID(int32_t id) override;
    void SetDownButtonID(int32_t id) override;
    void SetSmallStyle(bool value) override;

    // ---- Setters with their side effects ----
    // Clamped to 0, then to Max; no scroll, no click script.
    void SetScrollPosition(float value);
    void SetMax(int32_t value);
    void SetColor(uint32_t value);
    void SetBoxColor(uint32_t value);
    // Values above 1 become 1 (vertical).
    void SetOrientation(int32_t value);
    void SetAngle(float value);
    void SetCenterX(float value);
    void SetCenterY(float value);
    // Only the name is kept; the link follows at the next refresh.
    void SetAffectObject(const QString& name) { FRelObjName = name; }
    // The object the bar scrolls (a host links itself; none unlinks).
    void SetRelObject(TVXObjBase* obj) { FRelObj = obj; }
    TVXObjBase* RelObject() const { return FRelObj.Get(); }

    // ---- Geometry (scene coordinates of the unturned bar unless said) ----
    bool Vertical() const { return FOrient == 1; }
    // The length of the track: the height of a vertical bar, the width of a
    // horizontal one.
    int32_t TrackLength() const { return Vertical() ? FHeight : FWidth; }
    int64_t ThumbSize() const { return FThumbSize; }
    float ThumbTravel() const;
    float ThumbOffset() const;
    // The drawn thumb in the bar's own frame.
    TRectF ThumbRect() const;
    // The rectangle of a part (empty for a button without a picture).
    TRectF PartRect(TPart part) const;
    // The part under a scene point of the unturned bar, tested up, down, track
    // before, track after, box.
    TPart PartAt(TPointF p) const;
    // A scene point with the bar's turn undone, in scene coordinates.
    TPointF UnturnedPoint(float x, float y) const;
    TPart Pressed() const { return TPart(FPressed); }

    // Script DibID below 0: the picture goes back to the scene and the drawn
    // track returns at the current size.
    void DropPicture();
    // The refresh: button pictures, link, drawn track and thumb, local rectangle.
    void FetchPictures();

    // The scene pictures of the buttons and the box (none for -1 or an index
    // the scene does not hold). Looked up at each use, so a picture entry
    // the scene replaces or removes is never drawn after it went.
    TDibObject* UpPicture() const { return ScenePicture(FUpID); }
    TDibObject* DownPicture() const { return ScenePicture(FDownID); }
    TDibObject* BoxPicture() const { return ScenePicture(FBoxID); }
    // The drawn track and thumb, when there are.
    TDibObject* DrawnTrack() const { return FDibBk.Get(); }
    TDibObject* DrawnThumb() const { return FDibThumb.Get(); }

    // ---- Fields ----
    bool FSmallStyle = true;
    uint32_t FColor = 5263440;
    uint8_t FOrient = 1;
    uint32_t FThumbColor = 2105376;
    int64_t FThumbSize = MinThumbSize;
    float FAngle = 0;
    TPointF FCenterPos {0.5f, 0.5f};
    int32_t FUpID = -1;
    int32_t FDownID = -1;
    int32_t FBoxID = -1;
    int32_t FMax = 100;
    float FPosition = 0;
    float FOffs = 0;
    QString FRelObjName;
    TVXObjRef FRelObj;
    uint8_t FPressed = NoPart;

private:
    TDibObject* ScenePicture(int32_t id) const;
    // The frame size of a picture (0 x 0 for none).
    static TSizeF FrameSize(const TDibObject* dib);
    TPointF BoxStart() const;
    float BoxLength() const;
    void UpdateThumbSize();
    void UpdateThumbPicture();
    void UpdateTrackPicture();
    // A user's change of Position: clamped, then the linked object scrolls
    // and the click script runs when it changed.
    void MoveBy(float newPosition);

    TOwnPicture FDibBk;
    TOwnPicture FDibThumb;
};

} // namespace mirelo
