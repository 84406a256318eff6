#include "sample_scene/sample_pages.h"

#include "sample_scene/character_page.h"
#include "sample_scene/effects_page.h"
#include "sample_scene/rich_page.h"
#include "sample_scene/motion_page.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/holder_page.h"
#include "sample_scene/sample_scene.h"
#include "sample_scene/sound_data_page.h"
#include "sample_scene/speech_page.h"
#include "sample_scene/text_page.h"
#include "sample_scene/worksheet_page.h"

#include "platform/files.h"

#include <QDir>
#include <QFile>

namespace mirelo::sample {

std::vector<TSampleFile> WrittenFiles(bool (*write)(const QString& folder))
{
    platform::TTempFolder folder(QStringLiteral("mirelo-page-files"));
    if (!folder.Valid() || !write(folder.Path()))
        return {};
    std::vector<TSampleFile> files;
    for (const QString& name : QDir(folder.Path()).entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.FilePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        files.emplace_back(name, file.readAll());
    }
    return files;
}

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
        { HolderPageFile, &BuildHolderPage, HolderPageColor, &HolderPageFiles },
        { SoundDataFile, &BuildSoundDataPage, 0xFF3060D0u, &SoundDataFiles },
    };
    return pages;
}

} // namespace mirelo::sample
