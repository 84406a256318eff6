#pragma once

// The scrolling-run twins: a window onto a picture that scrolls endlessly
// through the object's frame while the object stays in place; where the
// picture runs out its beginning follows again.
//   TVXObjRunHorz (kind 10): scrolls horizontally (DX pixels a frame);
//   TVXObjRunVert (kind 11): scrolls vertically (DY pixels a frame; a script
//                            value is rounded to a whole number).
// The scroll position is the base's picture origin (OX or OY), kept in a float
// as well so that steps below a pixel add up. The size across the scroll is
// fixed once read: the horizontal run ignores height changes, the vertical one
// width changes.
//
// The kinds add no data to the object record: the step travels in the
// property text ("DX:" or "DY:"). Pieces are drawn through the drawing
// context, which cuts every source rectangle to the picture, so an origin
// beyond the picture draws what exists of it.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <cstdint>

namespace mirelo {

class TVXObjRun : public TVXObjBase {
public:
    void CopyFrom(const TVXObjBase& source) override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    // The object's rectangle, left and top edges inside; no picture alpha.
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;

    // Horizontal (kind 10) or vertical (kind 11).
    bool Horizontal() const { return FStyle == kind::RunHorz; }
    // The exact scroll position (the origin on the scroll axis, unrounded).
    float Org() const { return FOrg; }

    // Pixels a frame; positive runs the picture left (up), negative right (down).
    float FDelta = 1;

protected:
    explicit TVXObjRun(uint8_t kindCode);

private:
    // The picture, fetched again from the scene when none is held.
    TDibObject* Picture();

    float FOrg = 0;
};

class TVXObjRunHorz final : public TVXObjRun {
public:
    TVXObjRunHorz();
    // The descriptor of kind 10 for the kind table.
    static TVXKindInfo KindInfo();
    const TVXPropertyTable& PropertyTable() const override;
    // The height is fixed: nothing changes it.
    void SetHeight(int32_t value) override { (void)value; }
    void SetSize(int32_t width, int32_t height) override;
};

class TVXObjRunVert final : public TVXObjRun {
public:
    TVXObjRunVert();
    // The descriptor of kind 11 for the kind table.
    static TVXKindInfo KindInfo();
    const TVXPropertyTable& PropertyTable() const override;
    // The width is fixed: nothing changes it.
    void SetWidth(int32_t value) override { (void)value; }
    void SetSize(int32_t width, int32_t height) override;
};

} // namespace mirelo
