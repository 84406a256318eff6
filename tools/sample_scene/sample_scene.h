#pragma once

// The sample scene: a small scene made entirely by our own code, to try the
// player and the object kinds with. Its pictures are drawn here pixel by pixel
// and stored in the scene as picture entries; its objects are a background, a
// plain picture, a cut-out, tiled rows side by side and stacked, and a host
// area.
//
// To add something: draw its picture with a TSamplePainter function (or a new
// one), add it with AddPicture, and place an object with one of the Add...
// helpers in BuildSampleScene.

#include "engine/vx_scene.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo {

class TDibObject;
class TVXObjDraw;
class TVXObjExternal;

namespace sample {

// Scene size (also the view size).
inline constexpr int32_t SceneWidth = 320;
inline constexpr int32_t SceneHeight = 240;

// Colours of the pictures, framework order ($AARRGGBB, opaque).
inline constexpr uint32_t GrassColor = 0xFF3C9A3Cu;
inline constexpr uint32_t SunColor = 0xFFF8D030u;
inline constexpr uint32_t BrickColor = 0xFFB04A2Cu;
inline constexpr uint32_t MortarColor = 0xFFD8D0C0u;
inline constexpr uint32_t WoodColor = 0xFF8A5A2Au;
// The background's colour, $00BBGGRR: a light sky blue.
inline constexpr uint32_t SkyColor = 0x00F0C890u;

// Object names.
inline const QString BackgroundName = QStringLiteral("Sky");
inline const QString GrassName = QStringLiteral("Grass");
inline const QString SunName = QStringLiteral("Sun");
inline const QString WallName = QStringLiteral("Wall");
inline const QString LadderName = QStringLiteral("Ladder");
inline const QString HalfSunName = QStringLiteral("HalfSun");
inline const QString HostName = QStringLiteral("HostArea");
inline constexpr int16_t HostNameID = 1;

// A w x h picture whose pixels (framework colours, 0 = transparent) come
// from paint(x, y); with an alpha plane.
std::unique_ptr<TDibObject> PaintPicture(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& paint);

// The pictures of the sample.
std::unique_ptr<TDibObject> SunPicture();     // 32 x 32, a disc on transparency
std::unique_ptr<TDibObject> BrickPicture();   // 24 x 12, a brick with mortar lines
std::unique_ptr<TDibObject> RungPicture();    // 20 x 8, a ladder rung and rails
std::unique_ptr<TDibObject> GrassPicture();   // 320 x 40

// Picture objects and host areas placed in the scene; the picture is added as a
// new entry named pictureName.
TVXObjDraw* AddPictureObject(TVXScene& scene, const QString& name, std::unique_ptr<TDibObject> picture,
    const QString& pictureName, float x, float y);
TVXObjExternal* AddHostArea(TVXScene& scene, const QString& name, int16_t nameID, float x, float y, int32_t w, int32_t h);

// Fills an empty scene with the sample. The object kinds must be registered
// (RegisterObjectKinds) before the scene is saved and loaded again.
void BuildSampleScene(TVXScene& scene);

} // namespace sample

// The sample scene builder under its short name.
inline void BuildSampleScene(TVXScene& scene) { sample::BuildSampleScene(scene); }

} // namespace mirelo
