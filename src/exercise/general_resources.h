#pragma once

// TGeneralResources: the small pictures that several exercise controls share
// (the drop-down arrow of choice lists, the red marker arrow of the arranging
// exercise, the two selection handles of the edit control and the document
// viewer, and a few button and panel pictures). One module serves the whole
// program; it is created on the first GetGeneralResources.
//
// Every picture is a strip of equal frames without a frame table, at Scale 2
// (two pixels per display unit):
//   dexCombo           1 frame   50 x 50 pixels
//   dexRedArrow        1 frame   50 x 50
//   dexSelector        2 frames  44 x 150 (frame 0 start handle, 1 end handle)
//   dexOK              4 frames 180 x 165 (normal, pressed, disabled, hot)
//   dexCancel          4 frames 164 x 180 (normal, pressed, disabled, hot)
//   dexSmallBackDark   1 frame   51 x 34
//   dexSmallBackLight  1 frame   51 x 34
//   dexExtentDark      1 frame   22 x 50
//   dexExentLight      1 frame   22 x 50
//
// Threads: only the user-interface thread creates, uses and frees the module.

#include "platform/component.h"

namespace mirelo {

class TDEXImage;

class TGeneralResources : public TComponent {
public:
    // The nine picture components, owned by the module, each holding its artwork.
    explicit TGeneralResources(TComponent* AOwner = nullptr);
    ~TGeneralResources() override;

    // Owned by the module (as its components); valid for its whole life.
    TDEXImage* dexCombo = nullptr;
    TDEXImage* dexRedArrow = nullptr;
    TDEXImage* dexSelector = nullptr;
    TDEXImage* dexOK = nullptr;
    TDEXImage* dexCancel = nullptr;
    TDEXImage* dexSmallBackDark = nullptr;
    TDEXImage* dexSmallBackLight = nullptr;
    TDEXImage* dexExtentDark = nullptr;
    TDEXImage* dexExentLight = nullptr;

private:
    friend TGeneralResources& GetGeneralResources();
    struct TWithoutPictures {};
    // The nine components, still empty; LoadPictures fills them.
    TGeneralResources(TComponent* AOwner, TWithoutPictures);
    void CreateComponents();
    void LoadPictures();
    // Forgets the shared instance when it is this module, whoever frees it.
    void DataModuleDestroy();
};

// The one shared module, created on the first call (without an owner) and kept
// until FreeGeneralResources or the end of the program (it is freed when the
// Qt application object goes, or at exit when there is none). Never fails to
// answer; a call made while the module draws its pictures (from a listener of
// their change messages) gets the same module.
TGeneralResources& GetGeneralResources();

// Frees the shared module when there is one; the next GetGeneralResources
// creates a new one. References into the old module become invalid.
void FreeGeneralResources();

// True while a shared module exists.
bool GeneralResourcesExist();

} // namespace mirelo
