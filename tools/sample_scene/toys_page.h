#pragma once

// The sample page "toys.gmf": a corner of small games and helpers, made of
// the object kinds that work behind a lesson.
//   - a bitmap-font object (kind 40) reads "chalk.dfu", a font our own font
//     writer makes from DejaVu Sans (ChalkFontBytes, put beside the page), and
//     the greeting at the top is drawn with it;
//   - a data table (kind 43) of words gives the word of the day, and a string
//     list (kind 63) the colours, both read by the start script into labels;
//   - a key pad (kind 61) holds the scene's arrow keys, whose scene scripts
//     roll the ball a step a press; a marker (kind 28) at the flag says well
//     done, in green, while the ball lies on it (each roll sets the marker
//     again and puts the hint back);
//   - a signpost made of a pole and a board kept as one group (kind 36);
//   - a timer (kind 37) blinks a lamp;
//   - "Nghe nhạc" switches a sound player (kind 45) on, which plays the
//     page's tune; "Phóng to" switches a zoom (kind 60) on, which grows the
//     page about its top-left corner, so that the signpost, the button itself
//     and the button back stay in view, and then says "Thu nhỏ" and switches
//     it off; a downloader (kind 58) names a word list on the school's
//     server, but no button switches it on: the course has no server.

#include "sample_scene/sample_pages.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace mirelo {

class TVXScene;

namespace sample {

inline const QString ToysPageFile = QStringLiteral("toys.gmf");
inline const QString ToysFontFile = QStringLiteral("chalk.dfu");
inline constexpr uint32_t ToysPageColor = 0xFFD08A20u;
inline const QString ToysGreeting = QStringLiteral("Hello, children!");
inline constexpr float ToysGreetingX = 150;
inline constexpr float ToysGreetingY = 12;
// The greeting's colour ($00BBGGRR) and the lamp's ($AARRGGBB).
inline constexpr uint32_t ToysGreetingColor = 0x00A04010;
inline constexpr uint32_t ToysLampColor = 0xFFFFD020u;
inline constexpr float ToysLampX = 1120;
inline constexpr float ToysLampY = 60;
inline constexpr int32_t ToysLampSize = 60;
inline constexpr uint32_t ToysBallColor = 0xFFE04080u;
inline constexpr float ToysBallX = 400;
inline constexpr float ToysBallY = 490;
inline constexpr int32_t ToysBallSize = 40;
// Each press of an arrow of the pad rolls the ball ToysBallStep, its corner
// kept between ToysBallLeft and ToysBallRight, ToysBallTop and
// ToysBallBottom: five presses of the right arrow take it onto the flag.
inline constexpr float ToysBallStep = 60;
inline constexpr float ToysBallLeft = 340;
inline constexpr float ToysBallRight = 1160;
inline constexpr float ToysBallTop = 190;
inline constexpr float ToysBallBottom = 560;
inline constexpr float ToysFlagX = 700;
inline constexpr float ToysFlagY = 480;
inline constexpr int32_t ToysFlagSize = 60;
// The note under the playground: the hint in ink, and the marker's well
// done in NoteRightColor while the ball lies on the flag ($00BBGGRR).
inline const QString ToysGoalNoteName = QStringLiteral("GoalNote");
inline constexpr uint32_t ToysHintColor = 0x00403020;
QString ToysRollHint(); // "Lăn bóng tới lá cờ."
QString ToysWellDone(); // "Giỏi lắm!"
inline constexpr float ToysPadX = 150;
inline constexpr float ToysPadY = 400;
inline constexpr int32_t ToysPadSize = 180;
// The zoom's button and its factor; the signpost's board.
inline const QString ToysZoomName = QStringLiteral("ZoomIn");
inline constexpr float ToysZoomX = 400;
inline constexpr float ToysZoomY = 250;
inline constexpr float ToysZoom = 2;
inline constexpr float ToysBoardX = 180;
inline constexpr float ToysBoardY = 175;
inline constexpr int32_t ToysBoardWidth = 140;
inline constexpr int32_t ToysBoardHeight = 60;
// The board's face inside its frame of 4 ($AARRGGBB).
inline constexpr uint32_t ToysBoardColor = 0xFFF0E0B0u;

// What the zoom's button says: what its next press does.
QString ToysZoomInCaption();  // "Phóng to"
QString ToysZoomOutCaption(); // "Thu nhỏ"
// Its script: the zoom switched, the caption the other one.
QString ToysZoomScript();

// The bitmap font: the printable ASCII letters of DejaVu Sans Bold, 30
// pixels, as a font file of our writer.
QByteArray ChalkFontBytes();
std::vector<TSampleFile> ToysPageFiles();

void BuildToysPage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
