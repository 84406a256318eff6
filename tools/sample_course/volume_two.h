#pragma once

// Volume 2's lessons ("Ngôi sao"): three pages of the night sky, each one
// exercise of a kind the sample already has, with words of its own, a
// "Kiểm tra" that writes the result in a note beside it and a "Làm lại":
//   - "sky.gmf": the things of the sky joined to their Vietnamese (a
//     connector, kind 53; a line drawn from a word's button to its
//     meaning's);
//   - "stars.gmf": true or false for three sentences about the night (a
//     checker, kind 51; a tap on a box crosses it, a second one ticks it);
//   - "evening.gmf": the lines of an evening put back in order (an arranger,
//     kind 49; a tap picks a line, a second lifts it, a tap on another line
//     puts it there), always given in the same mixed order.
// Every page keeps its exercise, its buttons and its note above the part of
// the stage the on-screen keyboard could cover, and clear of the corner of
// the button back (sample_pages.h).

#include "sample_scene/sample_pages.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace mirelo::course {

// Where a page's parts are (scene units).
inline constexpr float StarExerciseX = 200;
inline constexpr float StarExerciseY = 90;
inline constexpr int32_t StarExerciseWidth = 900;
inline constexpr int32_t StarExerciseHeight = 250;
inline constexpr float StarButtonY = 356;
inline constexpr float StarCheckX = 200;
inline constexpr float StarAgainX = 370;
inline constexpr int32_t StarButtonWidth = 150;
inline constexpr float StarNoteX = 540;
inline constexpr int32_t StarNoteWidth = 360;
// The names of a page's exercise and note.
inline const QString StarExerciseName = QStringLiteral("Exercise");
inline const QString StarNoteName = QStringLiteral("Note");

// The exercises' texts.
QString StarSkyText();
QString StarTrueFalseText();
QString StarEveningText();
QStringList StarEveningLines();
inline const QString StarEveningTargets = QStringLiteral("3,1,4,2");

// The pages, in the order the volume numbers them.
const std::vector<sample::TSamplePage>& VolumeTwoPages();

} // namespace mirelo::course
