#pragma once

// The sample's page of things that move ("motion.gmf"): a bird that flaps
// (a sprite) and flies to and fro, a pinwheel that turns and a button whose
// click script turns it the other way, a balloon that floats and bounces, a
// star carried along an arc by a path mover, a flower that pulses, a leaf
// that turns and grows, a ghost that fades in and out, a car that comes
// closer, a ladybird that wanders (a moving button whose click sends the
// balloon up) and a lamp. The pictures are drawn small and shown three times
// their size; the top-left corner is left to the course's button back.

#include <QString>

namespace mirelo {

class TVXScene;

namespace sample {

inline const QString MotionPageFile = QStringLiteral("motion.gmf");

// Object names.
inline const QString BirdName = QStringLiteral("Bird"); // sprite
inline const QString WheelName = QStringLiteral("Wheel"); // rotating picture
inline const QString SpinName = QStringLiteral("Spin"); // button
inline const QString BalloonName = QStringLiteral("Balloon"); // floating picture
inline const QString RailName = QStringLiteral("Rail"); // path mover
inline const QString RiderName = QStringLiteral("Rider"); // what the rail carries
inline const QString FlowerName = QStringLiteral("Flower"); // scaling picture
inline const QString LeafName = QStringLiteral("Leaf"); // scale-rotate picture
inline const QString GhostName = QStringLiteral("Ghost"); // merge picture
inline const QString CarName = QStringLiteral("Car"); // travelling-scale picture
inline const QString BugName = QStringLiteral("Bug"); // moving button
inline const QString LampName = QStringLiteral("Lamp"); // brightness picture

// Where things are (scene units, on a page of PageWidth x PageHeight).
inline constexpr int32_t MotionZoom = 3; // page pixels per picture pixel
inline constexpr float SpinX = 140;
inline constexpr float SpinY = 40;
inline constexpr int32_t SpinWidth = 48 * MotionZoom; // one frame of the button
inline constexpr int32_t SpinHeight = 20 * MotionZoom;
inline constexpr float WheelX = 330;
inline constexpr float WheelY = 20;
inline constexpr int32_t WheelSize = 40 * MotionZoom;
inline constexpr float WheelSpin = 4; // degrees a frame
// The rail: an arc over the centre, from its left end to its right end; the
// star it carries is StarSize square.
inline constexpr float RailCentreX = 1070;
inline constexpr float RailCentreY = 560;
inline constexpr float RailRadius = 160;
inline constexpr int RailPoints = 121;
inline constexpr int32_t StarSize = 12 * MotionZoom;

// The click scripts.
inline const QString SpinScript = QStringLiteral("Wheel.AngleIncrease := 0 - Wheel.AngleIncrease");
inline const QString BugScript = QStringLiteral("Balloon.YPos := 310");

void BuildMotionPage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
