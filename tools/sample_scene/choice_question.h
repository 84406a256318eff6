#pragma once

// The multiple-choice question of the sample's exercise page (its right
// half): two questions of two answers each; the learner taps an answer's
// round box (as large as a fingertip), the button beside them scores the
// picks into a mark out of 10 with a note under the buttons (all right, or
// some wrong: the wrong picks are marked in red), and the one below it starts
// the question over.
// A tap on the question or a check puts the on-screen keyboard away.
// Everything lies inside x ChoiceLeft .. 1225 (what a window of the stage's
// aspect shows) and above KeyboardFreeBottom (word_pages.h).

#include <QString>

#include <cstdint>

namespace mirelo {

class TVXScene;

namespace sample {

inline const QString ChoiceName = QStringLiteral("Choice");
inline const QString ChoiceCheckName = QStringLiteral("ChoiceCheck");
inline const QString ChoiceMarkName = QStringLiteral("ChoiceMark");
inline const QString ChoiceRedoName = QStringLiteral("ChoiceRedo");
inline constexpr float ChoiceLeft = 700;
inline constexpr float ChoiceX = 700;
inline constexpr float ChoiceY = 85;
inline constexpr int32_t ChoiceWidth = 340;
inline constexpr int32_t ChoiceHeight = 290;
inline constexpr float ChoiceCheckX = 1055;
inline constexpr float ChoiceCheckY = 150;
inline constexpr float ChoiceRedoY = 280;
// The notes: ChoiceNotesName + "Right" or "Wrong", under the buttons.
inline const QString ChoiceNotesName = QStringLiteral("ChoiceNote");
inline constexpr float ChoiceNoteY = 334;
inline constexpr int32_t ChoiceNoteWidth = 170;
inline constexpr int32_t ChoiceNoteHeight = 36;
// The questions (the first answer of the first, the second of the second are
// right).
// Two answers each: with boxes a fingertip large, both questions stand whole
// above KeyboardFreeBottom.
inline const QString ChoiceText = QStringLiteral("What colour is the sky?\\1\\blue\r\nred\\"
                                                 "How many legs has a cat?\\2\\two\r\nfour\\");

// The check button's script: the keyboard put away, the score as a mark out
// of 10 and its note (the picks stay until the question starts over); the
// redo button's: the question starts over, the mark goes back to 0 and the
// note away.
QString ChoiceCheckScript();
QString ChoiceRedoScript();

// Adds the question, its title, its check and redo buttons (showing the
// scene picture keyPicture, a strip of three key frames of the page's check
// button size) and its mark.
void AddChoiceQuestion(TVXScene& scene, int16_t keyPicture);

} // namespace sample
} // namespace mirelo
