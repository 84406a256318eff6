#pragma once

// The sample's worksheet page ("worksheets.gmf"): a gap-filling exercise of
// five sentences, and a picture matcher whose colour words the
// learner drags into the boxes beside their colours. Under each a "Kiểm tra"
// (check) and a "Làm lại" (again) button run the exercise's status commands.
//
// The gap-filling text travels in the scene file. A picture matcher's data
// never does (it reaches the object through a script data handle or the
// exercise holder): the page's start script hands the matcher a data handle
// read from the memo "DATA" of "worksheets_match.odf", a table our table
// writer makes beside the page (WorksheetPageFiles). The same data is written
// beside the page as "worksheets_match.dat" for scripts that hand it over.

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
// The places of the two exercises (scene units).
inline constexpr float WorksheetFillX = 130;
inline constexpr float WorksheetFillY = 40;
inline constexpr int32_t WorksheetFillWidth = 560;
inline constexpr int32_t WorksheetFillHeight = 440;
inline constexpr float WorksheetMatchX = 740;
inline constexpr float WorksheetMatchY = 40;
inline constexpr int32_t WorksheetMatchWidth = 460;
inline constexpr int32_t WorksheetMatchHeight = 440;

// The gap-filling text of the page.
QString WorksheetFillText();
// The picture matcher's data: three colour swatches with a box beside each and
// the three colour words as buttons.
QByteArray WorksheetMatchData();
// Writes the table of the matcher's data at path; false when it cannot.
bool WriteWorksheetMatchTable(const QString& path);
std::vector<std::pair<QString, QByteArray>> WorksheetPageFiles();

// Fills an empty scene (with its script runner set) with the worksheet page.
void BuildWorksheetPage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
