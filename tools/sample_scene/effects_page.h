#pragma once

// The sample's effects page ("effects.gmf"): a striped flag that ripples
// (distortion along columns), a lake whose rows sway and fade towards the
// bottom (distortion along rows), clouds that scroll endlessly past a window
// and rain that runs down another (scrolling runs), a star field drifting
// across a night sky, and squares that grow and fade. Every picture is drawn
// here by code.

#include <QString>

#include <cstdint>

namespace mirelo {

class TVXScene;

namespace sample {

// Object names and places the tests look for (scene units).
inline const QString EffectsFlagName = QStringLiteral("Flag");
inline const QString EffectsLakeName = QStringLiteral("Lake");
inline const QString EffectsCloudsName = QStringLiteral("Clouds");
inline const QString EffectsRainName = QStringLiteral("Rain");
inline const QString EffectsSkyName = QStringLiteral("Sky");
inline const QString EffectsSquaresName = QStringLiteral("Squares");
inline constexpr float EffectsFlagX = 140;
inline constexpr float EffectsFlagY = 60;
inline constexpr int32_t EffectsFlagWidth = 360;
inline constexpr int32_t EffectsFlagHeight = 200;

// Fills an empty scene (with its script runner set) with the effects page.
void BuildEffectsPage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
