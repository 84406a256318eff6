#pragma once

// TFEPublicResources: the pictures the document objects share. Only
// dexSpeaker is drawn (the sound object's button: picture 0 closed, 1 open,
// two equal squares at display scale 1); the other strips are kept for hosts
// and stay empty. The artwork is drawn by our own code.
//
// Threads: created, used and freed on the user-interface thread only.

#include "platform/component.h"

namespace mirelo {

class TDEXImage;

class TFEPublicResources : public TComponent {
public:
    explicit TFEPublicResources(TComponent* AOwner = nullptr);
    ~TFEPublicResources() override;

    // Owned by the module, valid for its whole life.
    TDEXImage* dexSpeaker = nullptr;
    TDEXImage* dexTools = nullptr;
    TDEXImage* dexIDs = nullptr;
    TDEXImage* dexIndents = nullptr;
    TDEXImage* dexTabs = nullptr;
    TDEXImage* dexSwitch = nullptr;

    // Pixels of one speaker picture (each side).
    static constexpr int32_t kSpeakerSize = 72;
};

// The one module, made on first use and kept until the application ends.
TFEPublicResources& GetPublicResources();

} // namespace mirelo
