#include "sample_scene/sample_pages.h"

#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_draw.h"
#include "sample_scene/character_page.h"
#include "sample_scene/sample_scene.h"

#include <QDir>

#include <cstdlib>

namespace mirelo::sample {

const std::vector<TSamplePage>& SamplePages()
{
    // One line per page.
    static const std::vector<TSamplePage> pages = {
        {CharacterPageFile, QStringLiteral("PageCharacter"), CharacterButtonPicture, BuildCharacterPage},
    };
    return pages;
}

QString LoadSceneScript(const QString& fileName) { return QStringLiteral("LoadScene \"%1\"").arg(fileName); }

namespace {

// A picture object whose click runs the script.
void AddButton(TVXScene& scene, const QString& name, std::unique_ptr<TDibObject> picture, float x, float y,
    const QString& script)
{
    TVXObjDraw* button = AddPictureObject(scene, name, std::move(picture), name.toLower(), x, y);
    button->SetIgnoreClick(false);
    button->SetEventMacro(EventSlotOfCode(ecClick), button->CompileMacroText(script));
}

// A white arrow pointing left on a dark blue square.
std::unique_ptr<TDibObject> BackPicture()
{
    return PaintPicture(PageButtonSize, PageButtonSize, [](int32_t x, int32_t y) {
        const int32_t dy = std::abs(2 * y + 1 - PageButtonSize);
        const bool head = x >= 4 && x < 11 && dy <= 2 * (x - 4) + 1;
        const bool shaft = x >= 10 && x < 16 && dy <= 3;
        return head || shaft ? 0xFFFFFFFFu : 0xFF30407Au;
    });
}

} // namespace

void AddPageButtons(TVXScene& scene)
{
    float x = PageButtonX;
    for (const TSamplePage& page : SamplePages()) {
        AddButton(scene, page.ButtonName, page.ButtonPicture(), x, PageButtonY, LoadSceneScript(page.FileName));
        x += PageButtonStep;
    }
}

void AddBackButton(TVXScene& scene, const QString& backTo)
{
    AddButton(scene, BackButtonName, BackPicture(), BackButtonX, BackButtonY, LoadSceneScript(backTo));
}

QString WriteSampleScenes(const QString& folder, TScriptRunner* runner)
{
    const QDir dir(folder);
    for (const TSamplePage& page : SamplePages()) {
        TVXScene scene;
        scene.SetScriptRunner(runner);
        scene.ScenePath = dir.absolutePath() + u'/';
        scene.SetDibAttr(SceneWidth, SceneHeight);
        scene.SetViewTo(SceneWidth, SceneHeight);
        page.Build(scene, dir.absolutePath());
        AddBackButton(scene, SampleFileName);
        if (!scene.SaveToFile(dir.filePath(page.FileName)))
            return {};
    }
    TVXScene scene;
    scene.SetScriptRunner(runner);
    sample::BuildSampleScene(scene);
    const QString path = dir.filePath(SampleFileName);
    return scene.SaveToFile(path) ? path : QString();
}

} // namespace mirelo::sample
