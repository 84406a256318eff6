#pragma once

// TVXObjExternal (kind 255): a host area, a rectangle of the scene that the
// program hosting the scene draws and handles. The scene's draw pass asks the
// host to draw it (OnTask with its NameID); its pointer events go to the scene's
// OnMouseEvent: mtOver on entering, mtMove on each move inside, mtLeave on
// leaving, mtDown on a press inside, mtUp on every release. It has no picture;
// hit tests treat it as a solid rectangle of its width and height.
//
// The kind adds one property-text line, "NameID:", and nothing to the record.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"

#include <cstdint>

namespace mirelo {

class TVXObjExternal : public TVXObjBase, public IVXExternalKind {
public:
    TVXObjExternal();
    // The descriptor of kind 255 for the kind table.
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    bool MouseMove(float x, float y) override;
    bool MouseDown(float x, float y) override;
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override;

    int16_t NameID() const override { return FNameID; }
    void SetNameID(int16_t value) { FNameID = value; }

    int16_t FNameID = 0;
    // The area would report pointer moves and entries inside it as handled by
    // itself. Nothing sets it; it is not the base's Sensitive setting.
    bool FSensitive = false;

private:
    // Raises OnMouseEvent (assigned) and answers what the handler set.
    bool RaiseMouseEvent(TMouseTask task);
    bool HasHandler() const;
};


} // namespace mirelo
