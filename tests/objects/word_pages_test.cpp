// The sample's pages that take words: everything on them a child types into,
// presses or reads while typing lies above the on-screen keyboard in every
// window, and each puts the keyboard away on a tap that no object takes and
// on Escape (word_pages.h).

#include "sample_scene/picture_page.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/text_page.h"
#include "sample_scene/word_pages.h"
#include "sample_scene/worksheet_page.h"

#include "engine/vx_scene.h"
#include "objects/object_kinds.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace mirelo {
namespace {

TEST(WordPages, AllTheyShowLiesAboveTheKeyboardAndATapBesideOrEscapePutsItAway)
{
    RegisterObjectKinds();
    const std::vector<sample::TSamplePage>& pages = sample::SamplePages();
    // Each page, and what on it a child does not need while typing, which
    // may lie lower: the picture page's image map, its title and the word it
    // names.
    const struct {
        QString File;
        std::vector<QString> Lower;
    } wordPages[] = {
        {QStringLiteral("text.gmf"), {}},
        {QStringLiteral("exercises.gmf"), {}},
        {sample::WorksheetPageFile, {}},
        {sample::PicturePageFile, {sample::PictureMapName, QStringLiteral("Title1"), sample::PictureWordName}},
    };
    for (const auto& [file, lower] : wordPages) {
        SCOPED_TRACE(file.toStdString());
        const auto page = std::find_if(pages.begin(), pages.end(), [&](const sample::TSamplePage& p) { return p.FileName == file; });
        ASSERT_NE(page, pages.end());
        TVXScene scene;
        scene.SetScriptRunner(&DefaultMacroRunner());
        page->Build(scene);
        int32_t placed = 0;
        for (const auto& obj : scene.Objects()) {
            // The page's background covers it all.
            if (obj->Height() >= sample::PageHeight || obj->Height() <= 0
                || std::find(lower.begin(), lower.end(), obj->FName) != lower.end())
                continue;
            ++placed;
            EXPECT_LE(obj->Fy + float(obj->Height()), sample::KeyboardFreeBottom) << obj->FName.toStdString();
        }
        EXPECT_GT(placed, 5);
        for (const uint8_t code : {SceneMacro::OnMouseDown, uint8_t(7)}) {
            const TMacroList* script = scene.SceneMacro(code);
            ASSERT_NE(script, nullptr) << int(code);
            EXPECT_EQ(script->Decode(), sample::KeyboardAwayScript) << int(code);
        }
    }
}

} // namespace
} // namespace mirelo
