#pragma once

// The lessons of volumes 2 and 3: pages of their own, each one exercise of a
// kind the sample already has, with words of its own, a "Kiểm tra" that
// writes the result in a note beside it and a "Làm lại".
//
// Volume 2 ("Ngôi sao"), the night sky:
//   - "sky.gmf": the things of the sky joined to their Vietnamese (a
//     connector, kind 53; a line dragged from a word's button to its
//     meaning's, as the line under the heading says);
//   - "stars.gmf": "Đúng" or "Sai" for three sentences about the night (a
//     multi-check grid in the option style, kind 52; one tap a row; each
//     sentence begins with its number, right of where a wrong row's mark
//     shows);
//   - "evening.gmf": the lines of an evening put back in order (an arranger,
//     kind 49; a tap picks a line, a second a moment later lifts it, a tap on
//     another line puts it there, as the line under the heading says),
//     always given in the same mixed order.
// Volume 3 ("Bầu trời", downloaded), the weather:
//   - "weather.gmf": the weather's words joined to their Vietnamese (a
//     connector, as the sky's);
//   - "birds.gmf": "Đúng" or "Sai" for three sentences about what flies (a
//     multi-check grid in the option style, kind 52; one tap a row; the
//     sentences numbered as the night's);
//   - "rainbow.gmf": the lines of a rainy day put back in order (an
//     arranger), always given in the same mixed order.
// Every page keeps its exercise, its buttons and its note above the part of
// the stage the on-screen keyboard could cover, and clear of the corner of
// the button back (sample_pages.h).

#include "sample_scene/sample_pages.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace mirelo::course {

// Where a page's parts are (scene units).
inline constexpr float OwnExerciseX = 200;
inline constexpr float OwnExerciseY = 90;
// An arranging page's line on how a line is moved, under the heading.
inline constexpr float OwnHintY = 62;
inline constexpr int32_t OwnExerciseWidth = 900;
inline constexpr int32_t OwnExerciseHeight = 250;
inline constexpr float OwnButtonY = 356;
inline constexpr float OwnCheckX = 200;
inline constexpr float OwnAgainX = 370;
inline constexpr int32_t OwnButtonWidth = 150;
inline constexpr float OwnNoteX = 540;
inline constexpr int32_t OwnNoteWidth = 360;
// The names of a page's exercise and note.
inline const QString OwnExerciseName = QStringLiteral("Exercise");
inline const QString OwnNoteName = QStringLiteral("Note");
// The arrangers' lines are given in the order of their places 3, 1, 4, 2.
inline const QString OwnArrangeTargets = QStringLiteral("3,1,4,2");

// Volume 2's exercises.
QString StarSkyText();
QString StarTrueFalseText();
QString StarEveningText();
QStringList StarEveningLines();
// Volume 3's exercises.
QString SkyWeatherText();
QString SkyBirdsText();
QString SkyRainbowText();
QStringList SkyRainbowLines();

// The pages, in the order their volume numbers them.
const std::vector<sample::TSamplePage>& VolumeTwoPages();
const std::vector<sample::TSamplePage>& VolumeThreePages();

} // namespace mirelo::course
