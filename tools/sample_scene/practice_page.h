#pragma once

// The sample page "practice.gmf": the exercise kinds that take their
// exercise as text, on one page of practice for a morning at school.
//   - a status checker (kind 51) of three states: the false sentences of
//     three crossed, one tap each (a second tap ticks the box, a third
//     empties it); the true one's box stays empty;
//   - a connector (kind 53): English animal words joined to their Vietnamese
//     by a line drawn from a word's button to its meaning's (its title says
//     so: JoinHint), the buttons as large as a fingertip;
//   - a multi-check grid (kind 52) in the option style: "Đúng" or "Sai" for
//     three sentences, one column a row; the sentences carry their numbers,
//     right of where a wrong row's mark shows, and the numbers the grid
//     draws itself, under the mark, are drawn in the page's colour
//     (TrueFalseGridText);
//   - an arranger (kind 49): four lines of a morning put back in order (a tap
//     picks a line, a second tap a moment later lifts it, a tap on another
//     line puts it there: its title says so), always given in the same mixed
//     order (PracticeArrangerLines);
//   - a list box (kind 39) of the seven days of the week, all in view; a tap
//     on a day shows it.
// "Kiểm tra" checks the four exercises at once and writes each one's result
// in the note under it; "Làm lại" starts them over.

#include <QString>

#include <cstdint>
#include <initializer_list>

namespace mirelo {

class TVXScene;

namespace sample {

inline const QString PracticePageFile = QStringLiteral("practice.gmf");
inline constexpr uint32_t PracticePageColor = 0xFFC0506Au;
// The page's background ($00BBGGRR).
inline constexpr uint32_t PracticeBackColor = 0x00E8F4FB;
inline const QString PracticeCheckerName = QStringLiteral("TrueFalse");
inline const QString PracticeConnectorName = QStringLiteral("Animals");
inline const QString PracticeGridName = QStringLiteral("YesNo");
inline const QString PracticeArrangerName = QStringLiteral("Morning");
inline const QString PracticeDaysName = QStringLiteral("Days");
inline const QString PracticeDayName = QStringLiteral("Day");
// How a child joins a word to its meaning, for the titles of the matching
// exercises: a drag from the button beside the word to the one beside its
// meaning (a tap on each does nothing).
QString JoinHint();
// The gap between a matching exercise's columns: room for the buttons of
// both and for the line between them.
inline constexpr int32_t JoinSpacing = 160;
// The text of a true/false grid (a multi-check grid with a Đúng and a Sai
// column): a row a sentence, true or false, each sentence numbered from 1.
struct TTrueFalseRow
{
    bool True;
    const char* Sentence; // UTF-8
};
QString TrueFalseGridText(std::initializer_list<TTrueFalseRow> rows);
// The notes beside the titles: the exercise's name and "Note".
QString PracticeNoteName(const QString& exercise);
// The checker's title: what a tap does.
QString PracticeCheckerTitle();

// Where the exercises are (scene units, left, top, width, height).
struct TPracticePlace
{
    float X, Y;
    int32_t Width, Height;
};
// Each title stands in the 30 units above its exercise (the connector's, two
// lines, in PracticeConnectorTitleHeight), its note in the 30 under it. The
// connector is as high as its three rows, each as high as its buttons and 8
// more.
inline constexpr TPracticePlace PracticeChecker {150, 58, 500, 140};
inline constexpr int32_t PracticeConnectorTitleHeight = 48;
inline constexpr TPracticePlace PracticeConnector {690, 58, 510, 146};
inline constexpr TPracticePlace PracticeGrid {150, 310, 500, 190};
// The grid's rows: PracticeGridSpacing apart (their circles are a fingertip
// large; the whole cell takes the tap).
inline constexpr int32_t PracticeGridSpacing = 4;
inline constexpr TPracticePlace PracticeArranger {690, 310, 335, 190};
// The arranger's title, which says how a line is moved, is three lines high.
inline constexpr int32_t PracticeArrangerTitleHeight = 68;
// The days' list shows all seven, each row PracticeDayRow high (a finger's
// width), with nothing to scroll.
inline constexpr int32_t PracticeDayRow = 34;
inline constexpr TPracticePlace PracticeDays {1040, 310, 160, 7 * PracticeDayRow};
inline constexpr float PracticeButtonY = 560;
inline constexpr float PracticeCheckX = 150;
inline constexpr float PracticeAgainX = 320;
inline constexpr int32_t PracticeButtonWidth = 150;

// The exercises' texts.
QString PracticeCheckerText();
QString PracticeConnectorText();
QString PracticeGridText();
QString PracticeArrangerText();
// The arranger's lines as the page gives them, and their places (from 1).
QStringList PracticeArrangerLines();
inline const QString PracticeArrangerTargets = QStringLiteral("3,1,4,2");
QString PracticeDaysText();

// Fills an empty scene (with its script runner set) with the page.
void BuildPracticePage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
