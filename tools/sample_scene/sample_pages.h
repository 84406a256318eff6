#pragma once

// Pages of the sample: scene files written beside the first sample scene, each
// showing the object kinds of one kind of thing (the character, ...). The
// first scene has a row of page buttons along the bottom, one per page, whose
// click script loads the page; every page has a back button in its top-left
// corner whose click script loads the first scene again.
//
// To add a page: write its builder in a source file of its own (a function
// that fills a scene of SceneWidth x SceneHeight and writes any file the page
// needs into the folder), and add one line to the list in sample_pages.cpp.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TDibObject;
class TScriptRunner;
class TVXScene;

namespace sample {

// The first scene's file name.
inline const QString SampleFileName = QStringLiteral("sample.gmf");
// Page and back buttons: 20 x 20 pictures.
inline constexpr int32_t PageButtonSize = 20;
// Page buttons run along the bottom of the first scene from the left, on the
// grass; the back button of a page sits in its top-left corner.
inline constexpr float PageButtonX = 8;
inline constexpr float PageButtonY = 212;
inline constexpr float PageButtonStep = 24;
inline constexpr float BackButtonX = 4;
inline constexpr float BackButtonY = 4;
inline const QString BackButtonName = QStringLiteral("Back");

struct TSamplePage {
    // The page's scene file, written beside the first scene.
    QString FileName;
    // The name of its button in the first scene.
    QString ButtonName;
    // The button's 20 x 20 picture.
    std::function<std::unique_ptr<TDibObject>()> ButtonPicture;
    // Fills the empty scene; files the page needs go into folder, which is
    // also the scene's folder (ScenePath) while it is built.
    std::function<void(TVXScene& scene, const QString& folder)> Build;
};

// The pages, in the order of their buttons.
const std::vector<TSamplePage>& SamplePages();

// The click script that loads a scene file.
QString LoadSceneScript(const QString& fileName);

// Adds the first scene's page buttons.
void AddPageButtons(TVXScene& scene);
// Adds a page's back button to the scene named backTo.
void AddBackButton(TVXScene& scene, const QString& backTo);

// Writes the first scene (SampleFileName) and every page into folder, their
// scripts compiled by the runner; the first scene's path, or empty when a
// file could not be written.
QString WriteSampleScenes(const QString& folder, TScriptRunner* runner);

} // namespace sample
} // namespace mirelo
