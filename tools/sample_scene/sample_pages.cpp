#include "sample_scene/sample_pages.h"

#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_draw.h"
#include "platform/paths.h"
#include "sample_scene/sample_scene.h"
#include "sample_scene/sound_data_page.h"

#include <QDir>
#include <QFileInfo>

namespace mirelo::sample {

const std::vector<TSamplePage>& SamplePages()
{
    // One line per page.
    static const std::vector<TSamplePage> pages = {
        {SoundDataFile, 0xFF3060D0u, &BuildSoundDataPage},
    };
    return pages;
}

QString PageLinkName(int32_t index)
{
    return QStringLiteral("Page%1").arg(index + 1);
}

namespace {

// A square link in one colour with a white arrow pointing right (or left).
std::unique_ptr<TDibObject> LinkPicture(uint32_t color, bool back)
{
    return PaintPicture(LinkSize, LinkSize, [color, back](int32_t x, int32_t y) {
        const int32_t ax = back ? LinkSize - 1 - x : x;
        const int32_t dy = std::abs(2 * y + 1 - LinkSize);
        const bool arrow = ax >= 4 && ax <= 11 && dy <= 2 * (11 - ax) && dy <= 8;
        return arrow ? 0xFFFFFFFFu : color;
    });
}

void AddLink(TVXScene& scene, const QString& name, uint32_t color, bool back, float x, float y, const QString& file)
{
    TVXObjDraw* link = AddPictureObject(scene, name, LinkPicture(color, back), name.toLower(), x, y);
    link->SetIgnoreClick(false);
    link->SetEventMacro(EventSlotOfCode(ecClick), link->CompileMacroText(QStringLiteral("LoadScene \"%1\"").arg(file)));
}

} // namespace

void AddPageLinks(TVXScene& scene)
{
    const auto& pages = SamplePages();
    for (size_t i = 0; i < pages.size(); ++i)
        AddLink(scene, PageLinkName(int32_t(i)), pages[i].Color, false, LinkX - LinkStep * float(i), LinkY,
                pages[i].File);
}

void AddBackLink(TVXScene& scene)
{
    AddLink(scene, BackLinkName, 0xFF606060u, true, 4, 4, MainSceneFile);
}

void SetSceneScript(TVXScene& scene, uint8_t code, const QString& text)
{
    TScriptRunner* runner = scene.ScriptRunner();
    scene.SetSceneMacro(code, runner ? runner->ParseMacroText(text, false) : std::make_unique<TMacroList>(text));
}

bool WriteSampleScenes(const QString& mainPath, TScriptRunner* runner)
{
    const QString folder = QFileInfo(mainPath).absolutePath();
    {
        TVXScene scene;
        scene.SetScriptRunner(runner);
        sample::BuildSampleScene(scene);
        if (!scene.SaveToFile(mainPath))
            return false;
    }
    for (const TSamplePage& page : SamplePages()) {
        TVXScene scene;
        scene.SetScriptRunner(runner);
        if (!page.Build(scene, folder) || !scene.SaveToFile(QDir(folder).filePath(page.File)))
            return false;
    }
    return true;
}

} // namespace mirelo::sample
