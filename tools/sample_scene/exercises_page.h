#pragma once

// The sample's exercise page ("exercises.gmf"): a gap-filling question whose
// answer the learner types into a text field (on a keyboard, through the
// system's input method or on the on-screen keyboard); the Check button
// shows whether it is right and the mark (1 or 0) beside it. The left half of
// the page is this question's; the right half (x from ExercisesRightHalf) is
// kept for the multiple-choice question.
//
// Everything lies above y 380, so the on-screen keyboard (252 units high on a
// page 640 high) leaves it in view.

#include <QString>

#include <cstdint>

namespace mirelo {

class TVXScene;

namespace sample {

// Object names and places the tests look for (scene units).
inline const QString ExercisesQuestionName = QStringLiteral("Question");
inline const QString ExercisesAnswerName = QStringLiteral("Answer");
inline const QString ExercisesCheckName = QStringLiteral("Check");
inline const QString ExercisesRightName = QStringLiteral("Right");
inline const QString ExercisesWrongName = QStringLiteral("Wrong");
inline const QString ExercisesMarkName = QStringLiteral("Mark");
inline constexpr float ExercisesAnswerX = 330;
inline constexpr float ExercisesAnswerY = 180;
inline constexpr int32_t ExercisesAnswerWidth = 200;
inline constexpr int32_t ExercisesAnswerHeight = 44;
inline constexpr float ExercisesCheckX = 130;
inline constexpr float ExercisesCheckY = 260;
inline constexpr int32_t ExercisesCheckWidth = 160;
inline constexpr int32_t ExercisesCheckHeight = 48;
inline constexpr float ExercisesRightHalf = 660;
// The expected answer of "I ___ a pupil."
inline const QString ExercisesAnswer = QStringLiteral("am");

// The Check button's script: the mark, and the right or the wrong note.
QString ExercisesCheckScript();

// Fills an empty scene (with its script runner set) with the exercise page.
void BuildExercisesPage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
