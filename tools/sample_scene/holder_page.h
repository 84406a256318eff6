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
// last; the buttons "1", "2", "3" switch between them, a label shows the
// record's help text, and "Kiểm tra" checks the one shown.

#include "sample_scene/sample_pages.h"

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
inline constexpr int32_t HolderHeight = 500;
inline constexpr int32_t HolderRecordCount = 3;

// The reading document (stored form): text and one object of each kind.
QByteArray HolderStoryDocument();
// The packed exercise records of records 1 to 3.
std::vector<QByteArray> HolderRecords();
// Writes the table at path; false when it cannot be written.
bool WriteHolderTable(const QString& path);
// The table and its memo file, as they go beside the page.
std::vector<TSampleFile> HolderPageFiles();

// Fills an empty scene with the page.
void BuildHolderPage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
