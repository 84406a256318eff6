#pragma once

// TVXObjDraw (kind 1): the plain picture of a scene. It shows its scene picture
// entry once (optionally a cut-out: origin plus width and height) or as a strip
// of equal tiles side by side or stacked. Its collision rectangle can be inset
// by four margins, and with AutoDie it gives its picture back to the scene while
// it lies outside the view, taking it again when it is drawn in view.
//
// The kind adds no data to the object record: its settings travel in the
// property text only ("AutoDie:", "Repeat:", "Spacing:", "Orient:" and the four
// "Margin...:" lines after the base lines).
//
// Width and height change as a side effect of drawing: a single picture never
// draws larger than the picture, and a tiled object always takes the tiled size.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "platform/types.h"

#include <cstdint>

namespace mirelo {

class TVXObjDraw : public TVXObjBase {
public:
    TVXObjDraw();
    // The descriptor of kind 1 for the kind table.
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    TRectF CollidedRect() const override;
    // A hit where the tile under the point has a pixel that is not transparent;
    // gaps between tiles, and any point when the tile pitch is 0 or less, miss.
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    // Gives the picture back to the scene when AutoDie is set, one is held and
    // the scene is not being designed.
    void ReleaseResource() override;

    // One tile at the current position, from the origin, the picture's full
    // size (clipped to the picture by the context); nothing when the tile lies
    // outside the context.
    void DrawOriginDib(TVXDibContext& context);

    // Setters with their side effects.
    // Stores n (0 or less becomes 1); below 2 the size becomes the picture's,
    // from 2 on the tiled size.
    void SetRepeatTime(int32_t n);
    // Stores n only; the size follows at the next tiled draw.
    void SetSpacing(int32_t n) { FRepSpace = n; }
    // Stores the low 8 bits; a change applies the tiled size when tiled.
    void SetOrientation(int32_t n);
    void SetMarginLeft(int32_t v) { FCollideRect.Left = v; }
    void SetMarginTop(int32_t v) { FCollideRect.Top = v; }
    void SetMarginRight(int32_t v) { FCollideRect.Right = v; }
    void SetMarginBottom(int32_t v) { FCollideRect.Bottom = v; }

    bool AutoDie() const { return FAutoDie; }
    int16_t RepeatTime() const { return FRepeat; }
    int32_t Spacing() const { return FRepSpace; }
    uint8_t Orientation() const { return FOrient; }
    const TRect& Margins() const { return FCollideRect; }
    // Tiles run top to bottom (any orientation but 0).
    bool Stacked() const { return FOrient != 0; }

    bool FAutoDie = false;
    int16_t FRepeat = 1;
    int32_t FRepSpace = 0;
    uint8_t FOrient = 0;
    // The margins: left, top, right, bottom.
    TRect FCollideRect;

private:
    // Width and height of the whole strip; nothing without a picture.
    void ApplyTiledSize();
    // The hit test with p relative to the object.
    bool HitRelative(double px, double py) const;
};


} // namespace mirelo
