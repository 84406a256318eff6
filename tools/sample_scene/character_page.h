#pragma once

// The character page of the sample ("character.gmf"): a guide, drawn here
// frame by frame and stored by our character writer ("guide.chr", a file
// beside the page), falls from the sky onto a wooden plank while it walks to
// the right, stops and waves, and then now and then nods, waves or wanders
// along the plank. A press on the guide makes it wave. The grass at the
// bottom and the plank are solid for it. The page has the course's size
// (sample_pages.h).

#include "sample_scene/sample_pages.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace mirelo {

class TVXScene;

namespace sample {

inline const QString CharacterPageFile = QStringLiteral("character.gmf");
inline constexpr uint32_t CharacterPageColor = 0xFF8A6CC0u;
inline const QString GuideFile = QStringLiteral("guide.chr");
inline const QString GuideName = QStringLiteral("Guide");
inline const QString PlatformName = QStringLiteral("Platform");
inline const QString GroundName = QStringLiteral("Ground");

// The guide is drawn on a grid of 24 x 32 cells of GuideCell pixels each;
// the figure keeps inside the first 23 x 31 cells, so the frames' last
// column and row (which strip frames neither draw nor hit) stay empty.
inline constexpr int32_t GuideCell = 3;
inline constexpr int32_t GuideWidth = 24 * GuideCell;
inline constexpr int32_t GuideHeight = 32 * GuideCell;
// The part of a frame the figure fills: its hot region and collision region.
inline constexpr int32_t GuideBodyWidth = 23 * GuideCell;
inline constexpr int32_t GuideBodyHeight = 31 * GuideCell;
// Where it starts, how fast it falls, how far each walking step goes (every
// second frame) and where its first walk ends.
inline constexpr float GuideStartX = 340;
inline constexpr float GuideStartY = 20;
inline constexpr int16_t GuideGravity = 12;
inline constexpr int32_t GuideStep = 3 * GuideCell;
inline constexpr int16_t GuideWalkEnd = 760;
// The plank and the grass.
inline constexpr float PlatformX = 400;
inline constexpr float PlatformY = 380;
inline constexpr int32_t PlatformWidth = 500;
inline constexpr int32_t PlatformHeight = 24;
inline constexpr float GroundY = 560;
inline constexpr int32_t GroundHeight = PageHeight - int32_t(GroundY);

// Colours (framework colours, opaque).
inline constexpr uint32_t GuideSkinColor = 0xFFF0C8A0u;
inline constexpr uint32_t GuideShirtColor = 0xFF3070D0u;
inline constexpr uint32_t GuideTrousersColor = 0xFF404048u;
inline constexpr uint32_t GuideHairColor = 0xFF5A3A1Au;
inline constexpr uint32_t PlankColor = 0xFFA0703Cu;
inline constexpr uint32_t CharacterSkyColor = 0xFFC8B4E6u; // a soft lilac

// The guide's character file (version 3, one picture strip per gesture):
// "RestPose", "GoRight", "GoLeft", "Wave" and "Nod".
QByteArray GuideCharacterFile();

// Fills the page's scene; the guide reads GuideFile from the page's folder.
void BuildCharacterPage(TVXScene& scene);
// The page's files: the guide's character file.
std::vector<TSampleFile> CharacterPageFiles();

} // namespace sample
} // namespace mirelo
