#pragma once

// The engine's own pictures, independent of any scene file: the drawn
// pointer's normal and hot pictures and the star of the star field.
//
// The artwork is ours, drawn by code when the module is made:
//   dexCursorNormal  42 x 42, display scale 1, one picture: an orange arrow
//                    pointing up and to the left, its tip near (4, 4);
//   dexCursorHot     84 x 42, display scale 1, Count 2: two 42 x 42 cells side
//                    by side, a pointing hand raised (cell 0) and pressing (cell 1);
//   dexStar          20 x 20, display scale 1, one picture: a white sparkle with
//                    a soft alpha edge (every pixel white, only alpha varies), so
//                    a user that replaces the colour of every pixel keeps its shape.
// No keyboard key pictures are held here: the on-screen keyboards bring the
// pictures of their keys with them.

#include "platform/component.h"

namespace mirelo {

class TDEXImage;
class TDibObject;

class TVeltoResource final : public TComponent {
public:
    explicit TVeltoResource(TComponent* AOwner = nullptr);
    ~TVeltoResource() override;

    // Picture components, owned by the module.
    TDEXImage* dexCursorNormal = nullptr;
    TDEXImage* dexCursorHot = nullptr;
    TDEXImage* dexStar = nullptr;

    // The components' pictures (never null), owned by the module. Users that
    // change a picture work on a copy (TDibObject::CopyFrom).
    TDibObject* CursorNormalDib() const;
    TDibObject* CursorHotDib() const;
    TDibObject* StarDib() const;
};

// The module, made on the first call (safe from any thread) and kept for the
// whole run: pictures taken from it stay valid until the program ends.
TVeltoResource& GetVeltoResource();

} // namespace mirelo
