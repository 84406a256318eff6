#pragma once

// The pages of the sample: scene files written beside the first sample scene
// ("sample.gmf"), each showing the object kinds of one part of the program.
// The first scene carries one link per page in its grass, from the right
// edge leftwards (a small square; its click script loads the page), and every page carries a
// link back in its top-left corner.
//
// To add a page: write its builder in a source file of its own (see
// sound_data_page.cpp) and add one line to the list in sample_pages.cpp.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace mirelo {

class TScriptRunner;
class TVXScene;

namespace sample {

// The first scene's file name, which the pages link back to.
inline const QString MainSceneFile = QStringLiteral("sample.gmf");

struct TSamplePage {
    QString File;    // the page's scene file, beside the first scene
    uint32_t Color;  // its link's colour (framework colour, opaque)
    // Fills the empty scene; may write files the page reads into folder
    // (the folder of the scene files). False when that fails.
    std::function<bool(TVXScene& scene, const QString& folder)> Build;
};

// Every page, in the order of their links.
const std::vector<TSamplePage>& SamplePages();

// The links to the pages on the first scene: squares of LinkSize pixels at
// y = LinkY, the first at x = LinkX, each next one LinkStep to the left.
inline constexpr int32_t LinkSize = 16;
inline constexpr float LinkX = 300;
inline constexpr float LinkY = 220;
inline constexpr float LinkStep = 20;
void AddPageLinks(TVXScene& scene);
// The link back to the first scene, in a page's top-left corner.
inline const QString BackLinkName = QStringLiteral("Back");
void AddBackLink(TVXScene& scene);
// The name of the link to page index.
QString PageLinkName(int32_t index);

// Writes the first scene to mainPath and every page beside it, with scripts
// compiled through runner (none: kept as their text, which reads the same).
// Answers false when a file could not be written.
bool WriteSampleScenes(const QString& mainPath, TScriptRunner* runner);

// A scene macro (OnInit and the like) set from its text.
void SetSceneScript(TVXScene& scene, uint8_t code, const QString& text);

} // namespace sample
} // namespace mirelo
