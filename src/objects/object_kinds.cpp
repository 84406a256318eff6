#include "objects/object_kinds.h"

#include "engine/vx_factory.h"
#include "objects/vx_background.h"
#include "objects/vx_data_table.h"
#include "objects/vx_dialog.h"
#include "objects/vx_dib_font.h"
#include "objects/vx_draw.h"
#include "objects/vx_external.h"
#include "objects/vx_key_control.h"
#include "objects/vx_label.h"
#include "objects/vx_marker.h"
#include "objects/vx_odf.h"
#include "objects/vx_scrollbar.h"
#include "objects/vx_sound_player.h"
#include "objects/vx_string_list.h"
#include "objects/vx_timer.h"
#include "objects/vx_track_bar.h"
#include "objects/vx_zoomer.h"

namespace mirelo {

void RegisterObjectKinds()
{
    RegisterEngineKinds();
    // One line per kind of this layer.
    VXKinds::Register(TVXObjBackground::KindInfo());
    VXKinds::Register(TVXObjDraw::KindInfo());
    VXKinds::Register(TVXObjExternal::KindInfo());
    VXKinds::Register(TVXObjMarker::KindInfo());
    VXKinds::Register(TVXObjDialog::KindInfo());
    VXKinds::Register(TVXObjTimer::KindInfo());
    VXKinds::Register(TVXObjODF::KindInfo());
    VXKinds::Register(TVXObjDataTable::KindInfo());
    VXKinds::Register(TVXObjSoundPlayer::KindInfo());
    VXKinds::Register(TVXObjZoomer::KindInfo());
    VXKinds::Register(TVXObjKeyControl::KindInfo());
    VXKinds::Register(TVXStringList::KindInfo());
    VXKinds::Register(TVXObjScrollbar::KindInfo());
    VXKinds::Register(TVXObjTrackBar::KindInfo());
    VXKinds::Register(TVXObjDibFont::KindInfo());
    VXKinds::Register(TVXObjLabel::KindInfo());
}

} // namespace mirelo
