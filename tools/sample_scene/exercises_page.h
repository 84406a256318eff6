#pragma once

// The sample's exercise page ("exercises.gmf"): a gap-filling question whose
// answer the learner types into a text field (on a keyboard, through the
// system's input method or on the on-screen keyboard); the Check button
// shows whether it is right and the mark (1 or 0) beside it, and the Again
// button empties the box and takes the mark and the note away. The left half of
// the page is this question's; the right half (x from ExercisesRightHalf) is
// kept for the multiple-choice question.
//
// Each answer checked is also kept: the Check button appends a record (the
// lesson and the mark) to the learners' results table "results.odf", found
// beside the page or in the course's data folder (the course ships it empty,
// made by WriteResultsTable), so marks outlive the program. A check of the
// answer checked last keeps nothing more (a child who taps Check three times
// leaves one record). Without the table the page works the same and keeps
// nothing.
//
// Every check and a tap beside the boxes put the on-screen keyboard away, and
// everything lies above KeyboardFreeBottom, which the keyboard leaves in view
// (word_pages.h).

#include "sample_scene/word_pages.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace mirelo {

class TVXObjLabel;
class TVXScene;

namespace sample {

// Object names and places the tests look for (scene units).
inline const QString ExercisesQuestionName = QStringLiteral("Question");
inline const QString ExercisesAnswerName = QStringLiteral("Answer");
inline const QString ExercisesCheckName = QStringLiteral("Check");
inline const QString ExercisesAgainName = QStringLiteral("Again");
inline const QString ExercisesRightName = QStringLiteral("Right");
inline const QString ExercisesWrongName = QStringLiteral("Wrong");
inline const QString ExercisesMarkName = QStringLiteral("Mark");
// The title and the hint under it start here, a finger's width right of
// the corner the course's button back takes (x up to 128, sample_pages.h).
inline constexpr float ExercisesTitleX = 150;
inline constexpr float ExercisesAnswerX = 330;
inline constexpr float ExercisesAnswerY = 180;
inline constexpr int32_t ExercisesAnswerWidth = 200;
inline constexpr int32_t ExercisesAnswerHeight = 44;
// The ink of the words typed into the answer box ($00BBGGRR).
inline constexpr uint32_t ExercisesAnswerColor = 0x00802010;
inline constexpr float ExercisesCheckX = ExercisesTitleX;
inline constexpr float ExercisesCheckY = 260;
inline constexpr int32_t ExercisesCheckWidth = 160;
inline constexpr int32_t ExercisesCheckHeight = 48;
// The Again button right of Check, the mark right of both.
inline constexpr float ExercisesAgainX = ExercisesCheckX + ExercisesCheckWidth + 12;
inline constexpr float ExercisesMarkX = ExercisesAgainX + ExercisesCheckWidth + 20;
inline constexpr float ExercisesRightHalf = 660;
// The page's background ($AARRGGBB, pale green).
inline constexpr uint32_t ExercisesPageColor = 0xFFE8F6E8u;
// The ink of the right and the wrong note ($00BBGGRR).
inline constexpr uint32_t ExercisesRightColor = NoteRightColor;
inline constexpr uint32_t ExercisesWrongColor = NoteWrongColor;
// Where the notes show (scene units): under the buttons.
inline constexpr float ExercisesNoteX = ExercisesCheckX;
inline constexpr float ExercisesNoteY = ExercisesCheckY + ExercisesCheckHeight + 12;
inline constexpr int32_t ExercisesNoteWidth = 500;
inline constexpr int32_t ExercisesNoteHeight = 40;
inline const QString ExercisesResultsName = QStringLiteral("Results");
// The results table: LESSON (text) and MARK (0 or 1), a record per check.
inline const QString ExercisesResultsTable = QStringLiteral("results.odf");
inline const QString ExercisesLesson = QStringLiteral("exercises");
// The expected answer of "I ___ a pupil."
inline const QString ExercisesAnswer = QStringLiteral("am");

// The Check button's script: the keyboard put away, the mark, the right or
// the wrong note, and a record when the answer differs from the one checked
// last (the page's start script declares that one, $Kept, empty).
QString ExercisesCheckScript();
// The Again button's script: the keyboard put away, the box emptied, the mark
// back to 0 and the note away.
QString ExercisesAgainScript();
QString ExercisesStartScript();

// A key of the Check button's size and look showing keyPicture (a strip of
// three key frames), with its caption on it in white, running script when
// pressed; the caption is a label named name + "Caption".
void AddKeyButton(TVXScene& scene, const QString& name, const QString& caption, float x, float y, int16_t keyPicture,
    const QString& script);

// A label of the page: one line of bold text in the colour given ($00BBGGRR).
TVXObjLabel* AddLabel(TVXScene& scene, const QString& name, const QString& text, float x, float y, int32_t w,
    int32_t h, int16_t size, uint32_t color);

// Writes the empty results table at path (replacing nothing: false when a
// file is there or it cannot be written).
bool WriteResultsTable(const QString& path);

struct TExerciseResult
{
    QString Lesson;
    int32_t Mark = 0;
    bool operator==(const TExerciseResult&) const = default;
};
// The records of the results table at path, in order; nothing when it cannot
// be read.
std::optional<std::vector<TExerciseResult>> ReadResultsTable(const QString& path);

// Fills an empty scene (with its script runner set) with the exercise page.
void BuildExercisesPage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
