#pragma once

// The sample page "pictures.gmf": three exercises over one picture of our own
// drawing (a house, a tree and the sun on a hill), side by side.
//   - an image map (kind 34): a tap on a thing names it in English and
//     Vietnamese below the picture;
//   - a picture worksheet (kind 47): the gaps under the things take their
//     English words (typed on the on-screen keyboard), with check and again
//     buttons above the part of the stage the keyboard covers (the check
//     puts the keyboard away);
//   - a questioner (kind 55): numbered buttons on the picture ask a question
//     each, shown below it, answered by a tap on one of the answers under
//     it, with check and again buttons.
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
// The picture's size and where the three copies of it are (scene units),
// their titles above them.
inline constexpr int32_t PictureWidth = 340;
inline constexpr int32_t PictureHeight = 300;
inline constexpr float PictureTop = 48;
constexpr float PictureLeft(int32_t i) { return 145.0f + float(i) * 360.0f; }
// The row under the pictures: the worksheet's and the questioner's buttons
// (PictureButtonWidth wide, the again button PictureAgainStep right of the
// check), the image map's word and the question; the questioner's buttons
// stand below its answers.
inline constexpr float PictureRowY = PictureTop + PictureHeight + 4;
inline constexpr int32_t PictureButtonWidth = 150;
inline constexpr float PictureAgainStep = 170;
// The worksheet's gaps (picture units): under the house, under the tree and
// in the sky, with the words they take.
// Each is PictureGapBorder inside a white box: a closed gap's text and the
// caret sit within the white.
inline constexpr TRect PictureGaps[3] = {{50, 262, 170, 294}, {200, 262, 300, 294}, {150, 24, 225, 56}};
inline constexpr int32_t PictureGapBorder = 4;
inline const char* const PictureGapWords[3] = {"house", "tree", "sun"};
// The answers to tap (two rows of two under the question, each
// PictureAnswerWidth x PictureAnswerHeight); the questions' answers are
// answers 0, 1 and 2 in turn.
inline const char* const PictureAnswers[4] = {"the sun", "red", "one", "two"};
inline constexpr int32_t PictureAnswerWidth = 165;
inline constexpr int32_t PictureAnswerHeight = 40;
constexpr float PictureAnswerX(int32_t i) { return PictureLeft(2) + float(i % 2) * 175.0f; }
constexpr float PictureAnswerY(int32_t i) { return PictureRowY + 40 + float(i / 2) * 46.0f; }
inline constexpr float PictureQuestionButtonY = PictureRowY + 40 + 2 * 46.0f;
// The questioner's numbered buttons (picture units): PictureQuestionWidth x
// PictureQuestionHeight at (PictureQuestionX(i), PictureQuestionY), the number
// centred, the left clear for the wrong mark (20 units square at the
// top-left).
inline constexpr int32_t PictureQuestionWidth = 64;
inline constexpr int32_t PictureQuestionHeight = 34;
inline constexpr int32_t PictureQuestionY = 10;
constexpr float PictureQuestionX(int32_t i) { return 10.0f + 74.0f * float(i); }
// The sky's colour in the picture ($AARRGGBB).
inline constexpr uint32_t PictureSkyColor = 0xFFB8DCF4u;

// The picture (w x h = PictureWidth x PictureHeight).
QByteArray PictureMapData();
QByteArray PictureSheetData();
QByteArray PictureQuestionsData();
bool WritePictureTable(const QString& path);
std::vector<TSampleFile> PicturePageFiles();

void BuildPicturePage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
