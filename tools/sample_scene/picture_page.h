#pragma once

// The sample page "pictures.gmf": three exercises over one picture of our own
// drawing (a house, a tree and the sun on a hill), side by side.
//   - an image map (kind 34): a tap on a thing names it in English and
//     Vietnamese below the picture;
//   - a picture worksheet (kind 47): the gaps under the things take their
//     English words, with check and again buttons;
//   - a questioner (kind 55): numbered buttons on the picture ask a question
//     each, shown below it.
// The worksheet's and the questioner's data are never in a scene file: the
// page's start script hands them over from "pictures.odf", a table our table
// writer puts beside the page (PicturePageFiles).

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
// The picture's size and where the three copies of it are (scene units).
inline constexpr int32_t PictureWidth = 340;
inline constexpr int32_t PictureHeight = 300;
inline constexpr float PictureTop = 70;
constexpr float PictureLeft(int32_t i) { return 120.0f + float(i) * 370.0f; }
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
