#include "objects/object_kinds.h"

#include "engine/vx_factory.h"
#include "objects/exercise/vx_exer_complex.h"
#include "objects/exercise/vx_exer_filling.h"
#include "objects/exercise/vx_pic_matcher.h"
#include "objects/exercise/vx_questioner.h"
#include "objects/exercise/vx_textfield.h"
#include "objects/vx_background.h"
#include "objects/vx_dib_font.h"
#include "objects/vx_draw.h"
#include "objects/vx_external.h"
#include "objects/vx_label.h"
#include "objects/vx_scrollbar.h"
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
    VXKinds::Register(TVXObjTextfield::KindInfo());
    VXKinds::Register(TVXObjComplex::KindInfo());
    VXKinds::Register(TVXObjFilling::KindInfo());
    VXKinds::Register(TVXObjPicMatcher::KindInfo());
    VXKinds::Register(TVXObjQuestioner::KindInfo());
}

} // namespace mirelo
