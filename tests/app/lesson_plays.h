#pragma once

// What a child does on the pages of the sample course, pressed through the
// real window (play_steps.h): each check answered wrong and then right by
// taps alone (the on-screen keyboard for words), each step waiting for what
// the page must show then (a mark, a score, a note) and every page left by
// its button back. The play-through test runs them in a window of 1280 x 720,
// and those of the pages where a child types on a whole screen of 1920 x
// 1080 too.

#include "play_steps.h"

#include "sample_scene/exercises_page.h"

#include <QString>

#include <vector>

namespace mirelo::test {

#ifdef MIRELO_X11_PROBE

// A page of volume 1 (its file, as sample::SamplePages names it) and what a
// child does there once it shows; pages with nothing to answer have none.
struct TLessonPlay {
    QString Page;
    void (*Play)(TSteps& steps);
};

// The pages that take words: the text page, the exercise page, the worksheet
// page and the holder page (lesson_plays_words.cpp).
std::vector<TLessonPlay> WordLessonPlays();
// Whether a child types on the page (the pages that take words, and the
// picture page's worksheet): where the on-screen keyboard and the caret
// follow the window's size.
bool TypedOn(const QString& page);
// The records those plays leave in the learners' results table, in order.
std::vector<sample::TExerciseResult> WordLessonResults();
// Checks the windows those plays saved in folder (played in window): after
// each right answer, no wrong note beside the right one.
void CheckWordLessonShots(const TempFolder& folder, const TPlayWindow& window);
// The practice page, the picture page and the toys page
// (lesson_plays_practice.cpp).
std::vector<TLessonPlay> PracticeLessonPlays();
// Checks the windows those plays and the plays of volumes 2 and 3 saved in
// folder (played in window): after each last answer of volumes 2 and 3 the
// right note alone; no matching row coloured as chosen; the word on the toys
// page's signpost in the middle of its board, its ball on the flag a step a
// press, and the hint alone once the ball has rolled past the flag.
void CheckPracticeLessonShots(const TempFolder& folder, const TPlayWindow& window);
// Checks the window the picture page's play saved while a worksheet gap was
// typed into: the keyboard shown, and the questioner's answers, its check and
// the question asked drawn above it.
void CheckPictureLessonShots(const TempFolder& folder, const TPlayWindow& window);

// Checks the menu's shots: volume 3's button says it is to be downloaded on
// the first start ("menu"), and no more once the volume is on the disk (the
// shot PlayVolume3Again saved) (lesson_plays_practice.cpp).
void CheckMenuShots(const TempFolder& folder, const TPlayWindow& window);

// On the menu: volume 2 opened and its lessons played, back on the menu at
// the end (lesson_plays_practice.cpp).
void PlayVolume2(TSteps& steps);
// On the menu, volume 3 already downloaded: its button saved as it shows
// then ("menu-volume3-there"), and a press opens it with no offer to
// download it again, its lessons are played, back on the menu at the end
// (lesson_plays_practice.cpp).
void PlayVolume3Again(TSteps& steps);

#endif

} // namespace mirelo::test
