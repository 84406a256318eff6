#include "sample_scene/sample_pages.h"

#include "sample_scene/character_page.h"
#include "sample_scene/effects_page.h"
#include "sample_scene/rich_page.h"
#include "sample_scene/motion_page.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/sample_scene.h"
#include "sample_scene/sound_data_page.h"
#include "sample_scene/speech_page.h"
#include "sample_scene/text_page.h"
#include "sample_scene/worksheet_page.h"

namespace mirelo::sample {

const std::vector<TSamplePage>& SamplePages()
{
    static const std::vector<TSamplePage> pages = {
        { QStringLiteral("sample.gmf"), &BuildSampleScene, 0xFF3C9A3Cu },
        { CharacterPageFile, &BuildCharacterPage, CharacterPageColor, &CharacterPageFiles },
        { QStringLiteral("text.gmf"), &BuildTextPage, 0xFFC08040u },
        { QStringLiteral("effects.gmf"), &BuildEffectsPage, 0xFF5060C0u },
        { QStringLiteral("rich.gmf"), &BuildRichPage, 0xFF8050C0u },
        { MotionPageFile, &BuildMotionPage, 0xFF7A3FC8u },
        { SpeechPageFile, &BuildSpeechPage, SpeakerColor },
        { QStringLiteral("exercises.gmf"), &BuildExercisesPage, 0xFF2E8B8Bu },
        { WorksheetPageFile, &BuildWorksheetPage, WorksheetPageColor, &WorksheetPageFiles },
        { SoundDataFile, &BuildSoundDataPage, 0xFF3060D0u, &SoundDataFiles },
    };
    return pages;
}

} // namespace mirelo::sample
