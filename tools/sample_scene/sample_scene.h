#pragma once

// The sample scene: a small scene made entirely by our own code, to try the
// player and the object kinds with. Its pictures are drawn here pixel by pixel
// and stored in the scene as picture entries; its objects are a background, a
// plain picture, a cut-out, tiled rows side by side and stacked, and a host
// area. While it plays, a cloud drifts to and fro and a ball bobs up and down
// (property animations stored with the objects), and a click on the red button
// runs its click script, which moves the half sun down to the button's row.
// It carries one sound entry, a short tone made here as a WAV file.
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
inline constexpr uint32_t CloudColor = 0xFFFFFFFFu;
inline constexpr uint32_t BallColor = 0xFF2050E0u;
inline constexpr uint32_t ButtonColor = 0xFFE02020u;
inline constexpr uint32_t KiteColor = 0xFFE040C0u;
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
inline const QString CloudName = QStringLiteral("Cloud");
inline const QString BallName = QStringLiteral("Ball");
inline const QString ButtonName = QStringLiteral("Button");
inline const QString KiteName = QStringLiteral("Kite");
inline const QString ToneName = QStringLiteral("tone");

// Where the moving and clickable things are (scene units).
inline constexpr float CloudY = 30;
inline constexpr float CloudLeft = 60;  // the cloud's x goes from here ...
inline constexpr float CloudRight = 200; // ... to here and back
inline constexpr int32_t CloudFrames = 60; // frames for one way
inline constexpr float BallX = 200;
inline constexpr float BallTop = 110;
inline constexpr float BallBottom = 150;
inline constexpr int32_t BallFrames = 20;
inline constexpr float ButtonX = 140;
inline constexpr float ButtonY = 120;
// The click script moves the half sun to this row.
inline constexpr float HalfSunClickedY = 120;
// The kite flies along a straight path, two pixels a frame, set by the
// scene's start script.
inline constexpr int32_t KiteFromX = 10;
inline constexpr int32_t KiteFromY = 100;
inline constexpr int32_t KiteToX = 290;
inline constexpr int32_t KiteToY = 60;
inline const QString SceneStartScript =
    QStringLiteral("$moving := MOVEONLINE(Kite, %1, %2, %3, %4, 2)").arg(KiteFromX).arg(KiteFromY).arg(KiteToX).arg(KiteToY);
// The click script, run by the button's click event: the half sun moves and
// the tone plays (as sound 1 of the button).
inline const QString ButtonClickScript = QStringLiteral("HalfSun.YPos := 120\nPlaySound Button \"tone\", 1");

// A w x h picture whose pixels (framework colours, 0 = transparent) come
// from paint(x, y); with an alpha plane.
std::unique_ptr<TDibObject> PaintPicture(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& paint);

// The pictures of the sample.
std::unique_ptr<TDibObject> SunPicture();     // 32 x 32, a disc on transparency
std::unique_ptr<TDibObject> BrickPicture();   // 24 x 12, a brick with mortar lines
std::unique_ptr<TDibObject> RungPicture();    // 20 x 8, a ladder rung and rails
std::unique_ptr<TDibObject> GrassPicture();   // 320 x 40
std::unique_ptr<TDibObject> CloudPicture();   // 48 x 20, an ellipse on transparency
std::unique_ptr<TDibObject> BallPicture();    // 16 x 16, a disc on transparency
std::unique_ptr<TDibObject> ButtonPicture();  // 24 x 24, a square
std::unique_ptr<TDibObject> KitePicture();    // 12 x 12, a diamond on transparency

// A WAV file (PCM, 16-bit, mono, 22050 Hz) of a sine tone of that many
// milliseconds and frequency at half amplitude.
QByteArray ToneWav(int32_t milliseconds, int32_t frequency);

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

// Writes the sample scene into folder as "sample.gmf" (for the tests and
// benchmarks that play it in the program); answers its path, or an empty text
// when it cannot be written.
QString WriteSampleScene(const QString& folder);

} // namespace mirelo
