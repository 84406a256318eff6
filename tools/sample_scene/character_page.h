#pragma once

// The character page of the sample ("character.gmf"): a guide, drawn here
// frame by frame and stored by our character writer ("guide.chr"), falls from
// the sky onto a wooden platform while it walks to the right, stops and
// waves, and then idles and wanders on the platform. A press on the guide
// makes it wave. The grass at the bottom and the platform are solid for it.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TDibObject;
class TVXScene;

namespace sample {

inline const QString CharacterPageFile = QStringLiteral("character.gmf");
inline const QString GuideFile = QStringLiteral("guide.chr");
inline const QString GuideName = QStringLiteral("Guide");
inline const QString PlatformName = QStringLiteral("Platform");
inline const QString GroundName = QStringLiteral("Ground");

// The guide's frames: 24 x 32 pixels, the figure inside the first 23 x 31.
inline constexpr int32_t GuideWidth = 24;
inline constexpr int32_t GuideHeight = 32;
// Where it starts, how it falls and where its walk ends.
inline constexpr float GuideStartX = 64;
inline constexpr float GuideStartY = 4;
inline constexpr int16_t GuideGravity = 4;
inline constexpr int16_t GuideWalkEnd = 150;
// The platform (a plank) and the ground (the grass).
inline constexpr float PlatformX = 60;
inline constexpr float PlatformY = 140;
inline constexpr int32_t PlatformWidth = 120;
inline constexpr int32_t PlatformHeight = 8;
inline constexpr float GroundY = 200;

// Colours of the guide and the plank (framework colours, opaque).
inline constexpr uint32_t GuideSkinColor = 0xFFF0C8A0u;
inline constexpr uint32_t GuideShirtColor = 0xFF3070D0u;
inline constexpr uint32_t GuideTrousersColor = 0xFF404048u;
inline constexpr uint32_t GuideHairColor = 0xFF5A3A1Au;
inline constexpr uint32_t PlankColor = 0xFFA0703Cu;
// The page's sky, $00BBGGRR: a soft lilac.
inline constexpr uint32_t CharacterSkyColor = 0x00E6B4C8u;

// The guide's character file (version 3, one picture strip per gesture):
// "RestPose", "GoRight", "GoLeft", "Wave" and "Nod".
QByteArray GuideCharacterFile();

// The page's button in the first scene: the guide's face.
std::unique_ptr<TDibObject> CharacterButtonPicture();

// Fills the page's scene and writes the guide's file into folder.
void BuildCharacterPage(TVXScene& scene, const QString& folder);

} // namespace sample
} // namespace mirelo
