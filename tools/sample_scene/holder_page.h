#pragma once

// The sample page "holder.gmf": a reading document and an exercise holder,
// both fed from "holder.odf", a table our table writer makes
// (HolderPageFiles, put beside the page with its memo file). The document
// object shows the memo "DOC" of record 1: a short text with an object of
// every kind a document holds (a speaker, a large initial, a picture, an
// equation, a drawn apple and a text box). The holder (multiple mode) builds
// three exercises from the packed records in the memo "EX" of records 1 to 3
// - a multiple-choice question, an arranging exercise and the colour-word
// picture matcher of the worksheet page - when the page starts, showing the
// last; the buttons "1", "2", "3" switch between them, a bar above them
// shows the record's help text, "Kiểm tra" checks the one shown (the bar
// then says the mark out of 10, on green when all is right, on red with a
// word on trying again otherwise) and "Làm lại" starts it over.

#include "sample_scene/sample_pages.h"
#include "sample_scene/word_pages.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace mirelo {

class TVXScene;

namespace sample {

inline const QString HolderPageFile = QStringLiteral("holder.gmf");
inline const QString HolderTableFile = QStringLiteral("holder.odf");
inline constexpr uint32_t HolderPageColor = 0xFF2A6A9Au;
// The page's background ($AARRGGBB).
inline constexpr uint32_t HolderDeskColor = 0xFFF4EEE0u;
inline const QString HolderTableName = QStringLiteral("Lessons");
inline const QString HolderStoryName = QStringLiteral("Story");
inline const QString HolderName = QStringLiteral("Holder");
inline const QString HolderMarkName = QStringLiteral("Mark");
// Places on the page (PageWidth x PageHeight scene units).
inline constexpr float HolderStoryX = 120;
inline constexpr float HolderStoryY = 30;
inline constexpr int32_t HolderStoryWidth = 440;
inline constexpr int32_t HolderStoryHeight = 580;
inline constexpr float HolderX = 600;
inline constexpr float HolderY = 30;
inline constexpr int32_t HolderWidth = 600;
inline constexpr int32_t HolderHeight = 430;
inline constexpr int32_t HolderRecordCount = 3;
// The bar of help texts and marks (HolderMarkName), HolderWidth wide, and
// the row of buttons under it: "1", "2", "3" (HolderShowWidth wide from
// HolderX, HolderShowStep apart), then "Kiểm tra" (HolderCheckName) and "Làm
// lại" (HolderAgainName), HolderKeyWidth wide.
inline constexpr float HolderMarkY = 476;
inline constexpr float HolderButtonY = 536;
inline constexpr int32_t HolderButtonHeight = 44;
inline constexpr int32_t HolderShowWidth = 48;
inline constexpr float HolderShowStep = 60;
inline constexpr float HolderCheckX = HolderX + 180;
inline constexpr float HolderAgainX = HolderX + 330;
inline constexpr int32_t HolderKeyWidth = 130;
inline const QString HolderCheckName = QStringLiteral("Check");
inline const QString HolderAgainName = QStringLiteral("Again");
// The bar's colours ($00BBGGRR): with a help text, after a right check, after
// a wrong one.
inline constexpr uint32_t HolderBarColor = 0x009A6A2A;
inline constexpr uint32_t HolderRightColor = NoteRightColor;
inline constexpr uint32_t HolderWrongColor = NoteWrongColor;

// The arranging exercise of record 2: three lines out of their order, each
// with its place (the first belongs second, the second third, the third
// first), shown in this order.
inline const QString HolderArrangerText =
    QStringLiteral("Lan has two apples.\r\nNam gives her three.\r\nThe sun is up.\\\r\n2,3,1");

// The reading document (stored form): text and one object of each kind.
QByteArray HolderStoryDocument();
// The packed exercise records of records 1 to 3.
std::vector<QByteArray> HolderRecords();
// Writes the table at path; false when it cannot be written.
bool WriteHolderTable(const QString& path);
// The table and its memo file, as they go beside the page.
// The help the bar shows for the arranging exercise: how a line is moved.
QString HolderArrangeHelp();
std::vector<TSampleFile> HolderPageFiles();

// Fills an empty scene with the page.
void BuildHolderPage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
