/*
 * Fills the object factory with the scene object kinds. The engine's own kinds go in first, then
 * each kind of this layer. Each kind hands VXKinds::Register the TVXKindInfo from its static
 * KindInfo; as TVXObjAnimation::KindInfo shows, that info is built from the kind's number, its
 * class name and its flags. Each header included above supplies the classes registered here.
 */
#include "objects/object_kinds.h"

#include "engine/vx_factory.h"
#include "objects/exercise/vx_arranger.h"
#include "objects/exercise/vx_checker.h"
#include "objects/exercise/vx_connector.h"
#include "objects/exercise/vx_document.h"
#include "objects/exercise/vx_exer_complex.h"
#include "objects/exercise/vx_exer_filling.h"
#include "objects/exercise/vx_exer_holder.h"
#include "objects/exercise/vx_exer_qa.h"
#include "objects/exercise/vx_listbox.h"
#include "objects/exercise/vx_multi_checker.h"
#include "objects/exercise/vx_pic_matcher.h"
#include "objects/exercise/vx_questioner.h"
#include "objects/exercise/vx_textfield.h"
#include "objects/exercise/vx_tracker.h"
#include "objects/vx_animation.h"
#include "objects/vx_background.h"
#include "objects/vx_bright.h"
#include "objects/vx_button.h"
#include "objects/vx_button_ex.h"
#include "objects/vx_character.h"
#include "objects/vx_data_table.h"
#include "objects/vx_dialog.h"
#include "objects/vx_dib_font.h"
#include "objects/vx_distort.h"
#include "objects/vx_downloader.h"
#include "objects/vx_draw.h"
#include "objects/vx_external.h"
#include "objects/vx_float.h"
#include "objects/vx_key_control.h"
#include "objects/vx_label.h"
#include "objects/vx_marker.h"
#include "objects/vx_merge.h"
#include "objects/vx_odf.h"
#include "objects/vx_particle.h"
#include "objects/vx_path_mover.h"
#include "objects/vx_rotate.h"
#include "objects/vx_run.h"
#include "objects/vx_run_scale.h"
#include "objects/vx_scale.h"
#include "objects/vx_scale_rotate.h"
#include "objects/vx_scrollbar.h"
#include "objects/vx_scrollbox.h"
#include "objects/vx_skew.h"
#include "objects/vx_sound_player.h"
#include "objects/vx_speech.h"
#include "objects/vx_sprite.h"
#include "objects/vx_sprite_ex.h"
#include "objects/vx_squares.h"
#include "objects/vx_stars.h"
#include "objects/vx_string_list.h"
#include "objects/vx_timer.h"
#include "objects/vx_track_bar.h"
#include "objects/vx_zoomer.h"

namespace mirelo {

void RegisterObjectKinds()
{
    // Engine kinds are registered before the 55 kinds of this layer. A new kind of this layer
    // needs its header included above and one Register line below.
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
    VXKinds::Register(TVXObjCharacter::KindInfo());
    VXKinds::Register(TVXObjFloat::KindInfo());
    VXKinds::Register(TVXObjRotate::KindInfo());
    VXKinds::Register(TVXObjScaleRotate::KindInfo());
    VXKinds::Register(TVXObjSprite::KindInfo());
    VXKinds::Register(TVXObjScale::KindInfo());
    VXKinds::Register(TVXObjBright::KindInfo());
    VXKinds::Register(TVXObjRunScale::KindInfo());
    VXKinds::Register(TVXObjMerge::KindInfo());
    VXKinds::Register(TVXObjButton::KindInfo());
    VXKinds::Register(TVXObjButtonEx::KindInfo());
    VXKinds::Register(TVXObjPathMover::KindInfo());
    VXKinds::Register(TVXObjScrollbar::KindInfo());
    VXKinds::Register(TVXObjTrackBar::KindInfo());
    VXKinds::Register(TVXObjDibFont::KindInfo());
    VXKinds::Register(TVXObjLabel::KindInfo());
    VXKinds::Register(TVXObjDownloader::KindInfo());
    VXKinds::Register(TVXObjSpeech::KindInfo());
    // vx_distort.h supplies two kinds, X and Y, and each gets its own line.
    VXKinds::Register(TVXObjDistortX::KindInfo());
    VXKinds::Register(TVXObjDistortY::KindInfo());
    // vx_run.h supplies two kinds in the same way, horizontal and vertical.
    VXKinds::Register(TVXObjRunHorz::KindInfo());
    VXKinds::Register(TVXObjRunVert::KindInfo());
    VXKinds::Register(TVXObjStars::KindInfo());
    VXKinds::Register(TVXObjSquares::KindInfo());
    VXKinds::Register(TVXObjSpriteEx::KindInfo());
    VXKinds::Register(TVXObjScrollbox::KindInfo());
    VXKinds::Register(TVXObjAnimation::KindInfo());
    VXKinds::Register(TVXObjParticle::KindInfo());
    VXKinds::Register(TVXObjSkew::KindInfo());
    VXKinds::Register(TVXObjTextfield::KindInfo());
    VXKinds::Register(TVXObjListBox::KindInfo());
    VXKinds::Register(TVXObjArranger::KindInfo());
    VXKinds::Register(TVXObjExerQA::KindInfo());
    VXKinds::Register(TVXObjChecker::KindInfo());
    VXKinds::Register(TVXObjMultiChecker::KindInfo());
    VXKinds::Register(TVXObjConnector::KindInfo());
    VXKinds::Register(TVXObjTracker::KindInfo());
    VXKinds::Register(TVXObjDocument::KindInfo());
    VXKinds::Register(TVXObjExerHolder::KindInfo());
    VXKinds::Register(TVXObjComplex::KindInfo());
    VXKinds::Register(TVXObjFilling::KindInfo());
    VXKinds::Register(TVXObjPicMatcher::KindInfo());
    VXKinds::Register(TVXObjQuestioner::KindInfo());
}

} // namespace mirelo
