#pragma once

// The sample's worksheet page ("worksheets.gmf"): a gap-filling exercise of
// five sentences, and a picture matcher whose colour words the
// learner drags into the boxes beside their colours. Under each a note and a
// "Kiểm tra" (check) and a "Làm lại" (again) button: the check scores the
// exercise (wrong words turn red, a word in a wrong box is crossed) and its
// note says the mark out of 10, green when all is right, red with a word on
// trying again otherwise; "Làm lại" starts it over.
//
// A tap beside the gaps, a check and a press on a word put the on-screen
// keyboard away, and the gaps, the notes and the buttons lie above
// KeyboardFreeBottom, which the keyboard leaves in view (word_pages.h).
//
// The gap-filling text travels in the scene file. A picture matcher's data
// never does (it reaches the object through a script data handle or the
// exercise holder): the page's start script hands the matcher a data handle
// read from the memo "DATA" of "worksheets_match.odf", a table our table
// writer makes beside the page (WorksheetPageFiles). The same data is written
// beside the page as "worksheets_match.dat" for scripts that hand it over.

#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace mirelo {

class TVXScene;

namespace sample {

inline const QString WorksheetPageFile = QStringLiteral("worksheets.gmf");
inline const QString WorksheetMatchFile = QStringLiteral("worksheets_match.dat");
inline const QString WorksheetMatchTable = QStringLiteral("worksheets_match.odf");
inline const QString WorksheetMatchTableName = QStringLiteral("MatchTable");
inline const QString WorksheetFillName = QStringLiteral("Fill");
inline const QString WorksheetMatchName = QStringLiteral("Match");
inline constexpr uint32_t WorksheetPageColor = 0xFF4F7F2Au;
// The page's background ($AARRGGBB).
inline constexpr uint32_t WorksheetDeskColor = 0xFFE6F2F0u;
// The places of the two exercises (scene units).
inline constexpr float WorksheetFillX = 130;
inline constexpr float WorksheetFillY = 40;
inline constexpr int32_t WorksheetFillWidth = 560;
inline constexpr int32_t WorksheetFillHeight = 230;
inline constexpr float WorksheetMatchX = 740;
inline constexpr float WorksheetMatchY = 40;
inline constexpr int32_t WorksheetMatchWidth = 460;
inline constexpr int32_t WorksheetMatchHeight = 230;
// The matcher's boxes (content units): row i's box at (WorksheetBoxLeft,
// WorksheetBoxTop(i)), WorksheetBoxWidth x WorksheetBoxHeight, right of the
// swatch of WorksheetSwatches[i] (WorksheetSwatchLeft, WorksheetSwatchWidth
// wide); the words wait in a column left of the swatches, word j at
// (WorksheetWordLeft, WorksheetWordTop(j)) being
// WorksheetSwatches[WorksheetWordOrder[j]].
//
// A word dragged out of the matcher and dropped beside it stays where the
// drag left the matcher (at most its own width, or height, in from the left
// and top edges, and at most half of it out past the right and bottom
// ones): the words wait farther in than that, so that such a word covers
// none of them. It rests on blank paper left of them, below the rows, on a
// swatch, or in a box it reaches.
inline constexpr int32_t WorksheetBoxLeft = 328;
inline constexpr int32_t WorksheetBoxWidth = 120;
inline constexpr int32_t WorksheetBoxHeight = 44;
constexpr int32_t WorksheetBoxTop(int32_t i) { return 40 + 54 * i; }
inline constexpr int32_t WorksheetSwatchLeft = 244;
inline constexpr int32_t WorksheetSwatchWidth = 70;
inline constexpr const char* WorksheetSwatches[3] = {"red", "green", "blue"};
inline constexpr int32_t WorksheetWordOrder[3] = {2, 0, 1};
inline constexpr int32_t WorksheetWordLeft = 118;
// Each word is a picture WorksheetWordWidth x WorksheetWordHeight with its
// text right of a blank WorksheetWordBlank wide: the check's wrong mark (20
// units square, at the word's top-left) lands there, not on the letters. A
// box's target is the word's size in the middle of its outline, so a dropped
// word sits centred in the box.
inline constexpr int32_t WorksheetWordWidth = 112;
inline constexpr int32_t WorksheetWordHeight = 36;
inline constexpr int32_t WorksheetWordBlank = 26;
constexpr int32_t WorksheetWordTop(int32_t j)
{
    return WorksheetBoxTop(j) + (WorksheetBoxHeight - WorksheetWordHeight) / 2;
}
constexpr TRect WorksheetBoxTarget(int32_t i)
{
    return {WorksheetBoxLeft + (WorksheetBoxWidth - WorksheetWordWidth) / 2,
        WorksheetBoxTop(i) + (WorksheetBoxHeight - WorksheetWordHeight) / 2,
        WorksheetBoxLeft + (WorksheetBoxWidth + WorksheetWordWidth) / 2,
        WorksheetBoxTop(i) + (WorksheetBoxHeight + WorksheetWordHeight) / 2};
}
// Under each exercise: its notes (name + "NoteRight" / "NoteWrong") at
// WorksheetNoteY, and its buttons at WorksheetButtonY, "Kiểm tra" at the
// exercise's left, "Làm lại" WorksheetButtonStep right of it.
inline constexpr float WorksheetNoteY = 276;
inline constexpr int32_t WorksheetNoteHeight = 40;
inline constexpr float WorksheetButtonY = 324;
inline constexpr int32_t WorksheetButtonWidth = 150;
inline constexpr float WorksheetButtonStep = 170;

// The gap-filling text of the page. Each gap's right answers end with the
// longest in capitals: a gap is as wide as its widest right answer, so a
// word typed with Shift on fits whole (the check ignores case), and a
// revealed gap shows the first, as written.
QString WorksheetFillText();
// The picture matcher's data: under a title that says what to do, three
// colour swatches with a box beside each, and the three colour words as
// buttons waiting on a tray.
QByteArray WorksheetMatchData();
// Writes the table of the matcher's data at path; false when it cannot.
bool WriteWorksheetMatchTable(const QString& path);
std::vector<std::pair<QString, QByteArray>> WorksheetPageFiles();

// Fills an empty scene (with its script runner set) with the worksheet page.
void BuildWorksheetPage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
