/*
 * Mirrors an invisible object's zoom onto its scene. While the object is active, the zoom and the
 * object's position become the scene's zoom and zoom centre, and each move updates that centre.
 * Loading or copying leaves the object inactive, so the scene takes no zoom until SetActive
 * switches it on.
 */
#include "objects/vx_zoomer.h"

#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"

#include <cmath>

namespace mirelo {

TVXObjZoomer::TVXObjZoomer()
{
    FStyle = kind::Zoomer;
    FID = -1;
    FActive = false;
}

TVXKindInfo TVXObjZoomer::KindInfo()
{
    return VXKinds::KindOf<TVXObjZoomer>(kind::Zoomer, QStringLiteral("TVXObjZoomer"), {.NoScenePicture = true});
}

const TVXPropertyTable& TVXObjZoomer::PropertyTable() const
{
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&TVXObjZoomer::FZoom>(pcZoom, u"Zoom").Default(1).Set<&TVXObjZoomer::SetZoom>(),
    });
    return table;
}

void TVXObjZoomer::CopyFrom(const TVXObjBase& source)
{
    TVXObjBase::CopyFrom(source);
    FStyle = kind::Zoomer;
    FActive = false;
}

void TVXObjZoomer::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjBase::ReadFromStream(stream, version);
    FActive = false;
}

void TVXObjZoomer::UpdateZoomCenter()
{
    if (FParent && FActive)
        FParent->SetZoomCenter({Fx, Fy});
}

void TVXObjZoomer::SetZoom(float value)
{
    // Not a number, or none at all, is no zoom.
    FZoom = !std::isfinite(value) || value < 1 ? 1.0f : value;
    // The value is clamped before the scene sees it. For example, 0.5, NaN or infinity reach the
    // scene as 1, and 2.5 stays 2.5. While inactive, only FZoom changes, and SetActive applies it
    // later.
    if (FParent && FActive)
        FParent->SetZoom(FZoom);
}

void TVXObjZoomer::SetActive(bool value)
{
    TVXObjBase::SetActive(value);
    if (!FParent)
        return;
    if (FActive) {
        UpdateZoomCenter();
        FParent->SetZoom(FZoom);
    } else {
        // Zoom 1 is written without checking which object set the scene's current zoom.
        FParent->SetZoom(1);
    }
}

void TVXObjZoomer::Moved(double oldX, double oldY, double newX, double newY)
{
    TVXObjBase::Moved(oldX, oldY, newX, newY);
    // Keeps the scene's zoom centre on the object after each move; nothing happens while inactive
    // or without a scene.
    UpdateZoomCenter();
}

} // namespace mirelo
