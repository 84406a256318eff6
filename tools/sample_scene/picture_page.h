#pragma once

// The sample page "pictures.gmf": three exercises over one picture of our own
// drawing (a house, a tree and the sun on a hill).
//   - a picture worksheet (kind 47), at the top left: the gaps under the
//     things and in the sky take their English words (typed on the on-screen
//     keyboard, each gap wide enough for its word in capitals), with check
//     and again buttons and a note under the picture;
//   - a questioner (kind 55), at the top right: numbered buttons on the
//     picture ask a question each, shown right of it, answered by a tap on
//     one of the answers under the question, with check and again buttons
//     and a note under them (again takes the question asked away);
//   - an image map (kind 34), smaller, at the bottom left: a tap on a thing
//     names it in English and Vietnamese beside the picture.
// Whatever a child needs while typing into the worksheet (its gaps, buttons
// and note, and all of the questioner) lies above KeyboardFreeBottom, which
// the on-screen keyboard leaves in view (word_pages.h); only the image map
// lies lower. A tap that no object takes, Escape and each check put the
// keyboard away.
// Each check writes its result in a note (sample_pages.h).
// The worksheet's and the questioner's data are never in a scene file: the
// page's start script hands them over from "pictures.odf", a table our table
// writer puts beside the page (PicturePageFiles).

#include "platform/types.h"
#include "sample_scene/sample_pages.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace mirelo {

class TVXScene;

namespace sample {

inline const QString PicturePageFile = QStringLiteral("pictures.gmf");
inline const QString PictureTableFile = QStringLiteral("pictures.odf");
inline constexpr uint32_t PicturePageColor = 0xFF4A8A30u;
inline const QString PictureMapName = QStringLiteral("Things");
inline const QString PictureSheetName = QStringLiteral("Sheet");
inline const QString PictureQuestionsName = QStringLiteral("Questions");
inline const QString PictureWordName = QStringLiteral("Word");
inline const QString PictureAskName = QStringLiteral("Ask");
inline const QString PictureSheetNoteName = QStringLiteral("SheetNote");
inline const QString PictureQuestionsNoteName = QStringLiteral("QuestionsNote");
// The picture is drawn from one drawing, 340 x 300 drawing units, at a
// scale: the worksheet's and the questioner's copies PictureWidth x
// PictureHeight at PictureScale (with more sky and hill on both sides and
// more grass below), side by side at PictureLeft(1) and PictureLeft(2),
// PictureTop, with their titles above them; the image map's copy the whole
// drawing at PictureMapScale (PictureMapWidth x PictureMapHeight) at
// (PictureLeft(0), PictureMapTop), its title and the word it names right of
// it.
inline constexpr int32_t PictureWidth = 320;
inline constexpr int32_t PictureHeight = 244;
inline constexpr float PictureScale = 0.75f;
inline constexpr float PictureTop = 48;
// The left of picture i: 0 the image map, 1 the worksheet, 2 the questioner.
constexpr float PictureLeft(int32_t i) { return i <= 1 ? 145.0f : 485.0f; }
inline constexpr float PictureMapScale = 0.8f;
inline constexpr int32_t PictureMapWidth = 272;
inline constexpr int32_t PictureMapHeight = 240;
inline constexpr float PictureMapTop = 390;
inline constexpr float PictureMapTextX = PictureLeft(0) + PictureMapWidth + 24;
inline constexpr float PictureMapTitleY = PictureMapTop + 60;
inline constexpr float PictureWordY = PictureMapTitleY + 48;
// Under the worksheet's picture its buttons (PictureButtonWidth wide, the
// again button PictureAgainStep right of the check) and its note under them.
inline constexpr float PictureRowY = PictureTop + PictureHeight + 4;
inline constexpr int32_t PictureButtonWidth = 150;
inline constexpr float PictureAgainStep = 170;
inline constexpr float PictureNoteStep = 48;
// The worksheet's gaps (picture units): under the house, under the tree and
// in the sky, with the words they take; each wider than its word in
// capitals, a line high, PictureGapBorder inside a white box: a closed
// gap's text and the caret sit within the white.
inline constexpr TRect PictureGaps[3] = {{64, 200, 160, 232}, {176, 200, 256, 232}, {128, 24, 198, 56}};
inline constexpr int32_t PictureGapBorder = 4;
inline const char* const PictureGapWords[3] = {"house", "tree", "sun"};
// Right of the questioner's picture, from PictureColumnX to the edge every
// window shows (PictureColumnWidth wide): the question asked (with the answer
// tapped), the answers to tap (two rows of two, each PictureAnswerWidth x
// PictureAnswerHeight; the questions' answers are answers 0, 1 and 2 in
// turn), the check and again buttons as wide as the answers below them, at
// PictureQuestionButtonY, and the note.
inline constexpr float PictureColumnX = PictureLeft(2) + PictureWidth + 20;
inline constexpr int32_t PictureColumnWidth = 400;
inline constexpr float PictureAskY = PictureTop;
inline constexpr int32_t PictureAskHeight = 36;
// What the place of the question asked says while none is: at the start and
// after the questioner's Làm lại.
QString PictureAskPrompt();
inline const char* const PictureAnswers[4] = {"the sun", "red", "one", "two"};
inline constexpr int32_t PictureAnswerWidth = 195;
inline constexpr int32_t PictureAnswerHeight = 48;
constexpr float PictureAnswerX(int32_t i) { return PictureColumnX + float(i % 2) * 205.0f; }
constexpr float PictureAnswerY(int32_t i) { return PictureAskY + 48 + float(i / 2) * 56.0f; }
inline constexpr float PictureQuestionButtonY = PictureAnswerY(2) + 64;
// The words' colour, the answers' and the buttons' ($00BBGGRR).
inline constexpr uint32_t PictureInkColor = 0x00403020;
inline constexpr uint32_t PictureAnswerColor = 0x00A0602A;
inline constexpr uint32_t PictureButtonColor = 0x00307A4A;
// The questioner's numbered buttons (picture units): PictureQuestionWidth x
// PictureQuestionHeight at (PictureQuestionX(i), PictureQuestionY), in the
// sky left of the sun, the number centred, the left clear for the wrong mark
// (20 units square at the top-left).
inline constexpr int32_t PictureQuestionWidth = 60;
inline constexpr int32_t PictureQuestionHeight = 40;
inline constexpr int32_t PictureQuestionY = 8;
constexpr float PictureQuestionX(int32_t i) { return 8.0f + 68.0f * float(i); }
// The sky's colour in the picture ($AARRGGBB).
inline constexpr uint32_t PictureSkyColor = 0xFFB8DCF4u;

// The image map's data (its picture PictureMapWidth x PictureMapHeight), the
// worksheet's and the questioner's (theirs PictureWidth x PictureHeight).
QByteArray PictureMapData();
QByteArray PictureSheetData();
QByteArray PictureQuestionsData();
bool WritePictureTable(const QString& path);
std::vector<TSampleFile> PicturePageFiles();

void BuildPicturePage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
