#pragma once

// The main window's pictures, drawn by our own code: the intro picture and
// its feature strip, the tile of the decorative bands, the title picture and
// the logo of the bottom band, and the picture of the waiting panel.

#include "platform/bitmap.h"

namespace mirelo::artwork {

// Source sizes, in pixels.
inline constexpr int32_t IntroWidth = 387, IntroHeight = 250;
inline constexpr int32_t FeatureWidth = 392, FeatureHeight = 51;
inline constexpr int32_t TitleWidth = 380, TitleHeight = 160;
inline constexpr int32_t LogoWidth = 264, LogoHeight = 54;
inline constexpr int32_t WaitingWidth = 187, WaitingHeight = 143;
inline constexpr int32_t TileSize = 32;

// The colours the tests look for.
inline constexpr TAlphaColor IntroColor = 0xFF2BA4C8u; // the intro picture's face
inline constexpr TAlphaColor TileColor = 0xFF163A48u; // the bands' ground
inline constexpr TAlphaColor WaitingColor = 0xFFFFFFFFu; // the waiting picture's dial

TBitmap IntroPicture();
TBitmap FeatureStrip();
TBitmap BandTile();
TBitmap TitlePicture();
TBitmap LogoPicture();
TBitmap WaitingPicture();

} // namespace mirelo::artwork
