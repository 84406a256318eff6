#pragma once

// The sample course: a small course made entirely by our own code, so that
// the program has something to start with until the real course is
// installed. It is laid out as the program expects a course folder:
//
//   Data/Main.gmf       the menu: a button per volume
//   Data/GUI.rsf        the resource package: the three on-screen keyboards
//                       (keyboards.h)
//   Data/results.odf    the learners' results: the exercise page's Check
//                       appends a record per check (exercises_page.h)
//   Data/English1.zip   volume 1, unpacked on first use
//   Data/English2.zip   volume 2
//
// The menu's first two buttons open their volume when it is installed and
// otherwise ask the program to unpack its archive (user event 2000), opening
// it when the program answers that it is ready (application data 900). The
// third button asks for volume 3 to be downloaded (string event 10003). A
// volume's entry scene "User.gmf" has a button back to the menu (user event
// 102) and plays a tone when its picture is clicked. Volume 1 also holds the
// pages of the sample (the sample scene and one scene per group of object
// kinds, with the files their objects read), reached from its entry scene by
// a row of lesson buttons.
//
// To add a volume scene: build it in a function like BuildUserScene and add
// its file to VolumeEntries.

#include "engine/vx_scene.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace mirelo::course {

// The scene size of every scene of the course: the stage's aspect, 1300 :
// 640. A window narrower than that cuts the sides off, never more than 75 on
// each, so everything that matters lies between x 75 and 1225.
inline constexpr int32_t SceneWidth = 1300;
inline constexpr int32_t SceneHeight = 640;
// Volumes shipped as archives, and the one offered for download.
inline constexpr int32_t ShippedVolumes = 2;
inline constexpr int32_t DownloadedVolume = 3;

// Colours ($AARRGGBB, opaque) the tests look for.
inline constexpr uint32_t MenuColor = 0xFF2E7DB8u; // the menu's background
inline constexpr uint32_t VolumeButtonColor[3] = { 0xFFF5B82Eu, 0xFF6CC04Au, 0xFFE8503Au };
inline constexpr uint32_t VolumeColor[3] = { 0xFF7B4FB0u, 0xFF2F9E8Fu, 0xFFB04F6Eu }; // a volume's background
inline constexpr uint32_t HomeColor = 0xFFFFFFFFu; // the home button of a volume
inline constexpr uint32_t StarColor = 0xFFFBF964u; // a volume's picture

// Where the buttons are (scene units): volume button n (1 to 3) at
// (ButtonLeft(n), ButtonTop), ButtonWidth x ButtonHeight; a volume's home
// button at (HomeX, HomeY), HomeSize square.
inline constexpr float ButtonTop = 260;
inline constexpr int32_t ButtonWidth = 220;
inline constexpr int32_t ButtonHeight = 150;
constexpr float ButtonLeft(int32_t n) { return 250.0f + float(n - 1) * 300.0f; }
inline constexpr float HomeX = 100;
inline constexpr float HomeY = 40;
inline constexpr int32_t HomeSize = 80;
inline constexpr float StarX = 590;
inline constexpr float StarY = 260;
inline constexpr int32_t StarSize = 120;
// Volume 1's lessons: a button per page of the sample (sample_scene/
// sample_pages.h) in a row from (LessonLeft, LessonTop), LessonSize square,
// LessonStep apart; each page has a button back to "User.gmf" in its top-left
// corner.
inline constexpr float LessonLeft = 100;
inline constexpr float LessonTop = 480;
inline constexpr int32_t LessonSize = 70;
inline constexpr float LessonStep = 80;

// The scripts.
QString VolumeButtonScript(int32_t n);
QString MenuAppScript();
QString HomeButtonScript();
QString LessonButtonScript(const QString& page);
QString BackButtonScript();

// The scenes, built into an empty scene that has a script runner.
void BuildMenuScene(TVXScene& scene);
void BuildUserScene(TVXScene& scene, int32_t n);
void BuildVolumeScene(TVXScene& scene, int32_t n);
void BuildGlobalsScene(TVXScene& scene);
// Adds the button back to the volume's entry scene to a page of the sample.
void AddBackButton(TVXScene& page);

// The files of volume n's archive: name and bytes.
std::vector<std::pair<QString, QByteArray>> VolumeEntries(int32_t n);
// Volume n's archive (zip); empty when it could not be made.
QByteArray VolumeArchive(int32_t n);
// The resource package; empty when it could not be made.
QByteArray ResourcePackage();

// Writes the whole course into folder (made when missing); false when a file
// could not be written. The object kinds must be registered.
bool WriteSampleCourse(const QString& folder);

} // namespace mirelo::course
