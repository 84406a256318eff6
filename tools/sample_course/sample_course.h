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
// Every scene is a page a child finds the way through without reading the
// code: the menu's buttons say which volume they open ("Tập 1" and its name),
// a volume's page says which volume it is, its lesson buttons say what they
// open ("1. Ngoài trời"), and every button to go home or back carries a
// picture of it (a house, an arrow) and lies wholly inside the part of the
// stage every window shows.
//
// Each of the menu's buttons opens its volume when it is installed
// ("Available_N"). Otherwise the first two ask the program to unpack their
// archive (user event 2000), opening the volume when the program answers that
// it is ready (application data 900), and the third asks for volume 3 to be
// downloaded (string event 10003), opening it once it came (application text
// 10000). The third's name says "(tải về)" until the menu's start script
// finds the volume on the disk. A volume's entry scene "User.gmf" has a
// button back to the menu (user event 102) and plays a tone when its picture
// is clicked. Every volume also holds lesson pages, reached from its entry
// scene by a grid of lesson buttons: volume 1 the pages of the sample (one
// scene per group of object kinds, with the files their objects read),
// volumes 2 and 3 a few exercises of their own (volume_lessons.h); each page
// gets a button back to the entry scene.
//
// To add a volume scene: build it in a function like BuildUserScene and add
// its file to VolumeEntries.

#include "engine/vx_scene.h"
#include "sample_scene/sample_pages.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace mirelo::course {

// The scene size of every scene of the course: the stage's aspect, 1300 :
// 640. A window narrower than that cuts the sides off, never more than 75 on
// each, so everything that matters lies between x SafeLeft and SafeRight.
inline constexpr int32_t SceneWidth = 1300;
inline constexpr int32_t SceneHeight = 640;
inline constexpr float SafeLeft = 75;
inline constexpr float SafeRight = 1225;
// Volumes shipped as archives, and the one offered for download.
inline constexpr int32_t ShippedVolumes = 2;
inline constexpr int32_t DownloadedVolume = 3;

// Colours ($AARRGGBB, opaque) the tests look for.
inline constexpr uint32_t MenuColor = 0xFF2E7DB8u; // the menu's background
inline constexpr uint32_t VolumeButtonColor[3] = { 0xFFF5B82Eu, 0xFF6CC04Au, 0xFFC0392Bu };
inline constexpr uint32_t VolumeColor[3] = { 0xFF7B4FB0u, 0xFF2F9E8Fu, 0xFFB04F6Eu }; // a volume's background
inline constexpr uint32_t HomeColor = 0xFFFFFFFFu; // the face of a home button and of a button back
inline constexpr uint32_t SignColor = 0xFF1F3A5Fu; // the house and the arrow on them
inline constexpr uint32_t StarColor = 0xFFFBF964u; // a volume's picture
// The ink of a button's words: dark on light faces, white on dark ones.
inline constexpr uint32_t DarkInk = 0xFF1A1A2Eu;
inline constexpr uint32_t LightInk = 0xFFFFFFFFu;
// The ink that reads best on a face of that colour (by relative luminance).
uint32_t InkOn(uint32_t face);

// Where the buttons are (scene units): volume button n (1 to 3) at
// (ButtonLeft(n), ButtonTop), ButtonWidth x ButtonHeight, its number in the
// upper part and its name (VolumeName) below; a volume's home button at
// (HomeX, HomeY), HomeSize square.
inline constexpr float ButtonTop = 260;
inline constexpr int32_t ButtonWidth = 220;
inline constexpr int32_t ButtonHeight = 150;
constexpr float ButtonLeft(int32_t n) { return 250.0f + float(n - 1) * 300.0f; }
inline constexpr float HomeX = 100;
inline constexpr float HomeY = 40;
inline constexpr int32_t HomeSize = 80;
inline constexpr float StarX = 590;
inline constexpr float StarY = 140;
inline constexpr int32_t StarSize = 120;
// A volume's page says its number and name across the top.
inline constexpr float VolumeTitleY = 50;
inline constexpr int32_t VolumeTitleHeight = 60;
// A volume's lessons (volume 1's the pages of the sample, sample_scene/
// sample_pages.h; volume 2's and 3's their own, volume_lessons.h): a button
// per page, LessonColumns to a row, each LessonWidth x LessonHeight at
// (LessonLeft(i), LessonTop(i)) for the page of index i, saying the page's
// number and title ("1. Ngoài trời") in LessonFontSize points with room on
// both sides.
inline constexpr int32_t LessonColumns = 4;
inline constexpr int32_t LessonWidth = 250;
inline constexpr int32_t LessonHeight = 60;
inline constexpr float LessonStepX = 270;
inline constexpr float LessonStepY = 72;
inline constexpr int16_t LessonFontSize = 21;
constexpr float LessonLeft(size_t i) { return 120.0f + float(i % LessonColumns) * LessonStepX; }
constexpr float LessonTop(size_t i) { return 290.0f + float(i / LessonColumns) * LessonStepY; }
// Each page's button back to "User.gmf": BackSize square at (BackX, BackY),
// inside the part of the stage every window shows with a margin to its edge,
// in the corner the pages keep clear (sample_pages.h).
inline constexpr float BackX = 84;
inline constexpr float BackY = 8;
inline constexpr int32_t BackSize = 44;

// What the buttons say.
QString VolumeNumber(int32_t n); // "Tập 1"
QString VolumeName(int32_t n);   // "Khám phá"
// The name of a volume not yet downloaded: "Bầu trời (tải về)".
QString OfferedVolumeName(int32_t n);
// The sizes of a volume button's name: the offered one smaller, to fit.
inline constexpr int16_t VolumeNameSize = 26;
inline constexpr int16_t OfferedNameSize = 20;
QString LessonCaption(size_t i); // "1. Ngoài trời", of volume 1
QString LessonCaption(int32_t n, size_t i); // of volume n

// The lesson pages of volume n (none for a volume without lessons).
const std::vector<sample::TSamplePage>& VolumePages(int32_t n);

// The scripts.
QString VolumeButtonScript(int32_t n);
QString MenuAppScript();
// The menu's start script: names the downloaded volume as the others once it
// is on the disk.
QString MenuStartScript();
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
