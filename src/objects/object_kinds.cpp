#include "objects/object_kinds.h"

#include "engine/vx_factory.h"
#include "objects/vx_background.h"
#include "objects/vx_downloader.h"
#include "objects/vx_draw.h"
#include "objects/vx_external.h"
#include "objects/vx_speech.h"

namespace mirelo {

void RegisterObjectKinds()
{
    RegisterEngineKinds();
    // One line per kind of this layer.
    VXKinds::Register(TVXObjBackground::KindInfo());
    VXKinds::Register(TVXObjDraw::KindInfo());
    VXKinds::Register(TVXObjExternal::KindInfo());
    VXKinds::Register(TVXObjDownloader::KindInfo());
    VXKinds::Register(TVXObjSpeech::KindInfo());
}

} // namespace mirelo
