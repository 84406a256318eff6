#include "objects/object_kinds.h"

#include "engine/vx_factory.h"
#include "objects/vx_background.h"
#include "objects/vx_dib_font.h"
#include "objects/vx_downloader.h"
#include "objects/vx_draw.h"
#include "objects/vx_external.h"
#include "objects/vx_label.h"
#include "objects/vx_scrollbar.h"
#include "objects/vx_speech.h"
#include "objects/vx_track_bar.h"

namespace mirelo {

void RegisterObjectKinds()
{
    RegisterEngineKinds();
    // One line per kind of this layer.
    VXKinds::Register(TVXObjBackground::KindInfo());
    VXKinds::Register(TVXObjDraw::KindInfo());
    VXKinds::Register(TVXObjExternal::KindInfo());
    VXKinds::Register(TVXObjScrollbar::KindInfo());
    VXKinds::Register(TVXObjTrackBar::KindInfo());
    VXKinds::Register(TVXObjDibFont::KindInfo());
    VXKinds::Register(TVXObjLabel::KindInfo());
    VXKinds::Register(TVXObjDownloader::KindInfo());
    VXKinds::Register(TVXObjSpeech::KindInfo());
}

} // namespace mirelo
