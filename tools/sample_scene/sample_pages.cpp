#include "sample_scene/sample_pages.h"

#include "sample_scene/sample_scene.h"
#include "sample_scene/sound_data_page.h"
#include "sample_scene/text_page.h"

namespace mirelo::sample {

const std::vector<TSamplePage>& SamplePages()
{
    static const std::vector<TSamplePage> pages = {
        { QStringLiteral("sample.gmf"), &BuildSampleScene, 0xFF3C9A3Cu },
        { QStringLiteral("text.gmf"), &BuildTextPage, 0xFFC08040u },
        { SoundDataFile, &BuildSoundDataPage, 0xFF3060D0u, &SoundDataFiles },
    };
    return pages;
}

} // namespace mirelo::sample
