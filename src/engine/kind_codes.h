#pragma once

// Kind codes: the byte every object record stores before its body, which
// selects the class that reads it (the kind table of vx_factory.h). Codes 3,
// 4, 5, 14 to 18, 23 and 64 to 253 are no kinds.

#include <cstdint>

namespace mirelo::kind {

inline constexpr uint8_t Background = 0;
inline constexpr uint8_t Draw = 1;
inline constexpr uint8_t Float = 2;
inline constexpr uint8_t DistortY = 6;
inline constexpr uint8_t DistortX = 7;
inline constexpr uint8_t Rotate = 8;
inline constexpr uint8_t ScaleRotate = 9;
inline constexpr uint8_t RunHorz = 10;
inline constexpr uint8_t RunVert = 11;
inline constexpr uint8_t Sprite = 12;
inline constexpr uint8_t Scale = 13;
inline constexpr uint8_t Bright = 19;
inline constexpr uint8_t RunScale = 20;
inline constexpr uint8_t Merge = 21;
inline constexpr uint8_t Stars = 22;
inline constexpr uint8_t Squares = 24;
inline constexpr uint8_t Button = 25;
inline constexpr uint8_t SpriteEx = 26;
inline constexpr uint8_t ButtonEx = 27;
inline constexpr uint8_t Marker = 28;
inline constexpr uint8_t Character = 29;
inline constexpr uint8_t Label = 30;
inline constexpr uint8_t Textfield = 31;
inline constexpr uint8_t Particle = 32;
inline constexpr uint8_t Scrollbar = 33;
inline constexpr uint8_t Tracker = 34;
inline constexpr uint8_t Dialog = 35;
inline constexpr uint8_t Group = 36;
inline constexpr uint8_t Timer = 37;
inline constexpr uint8_t ODF = 38;
inline constexpr uint8_t ListBox = 39;
inline constexpr uint8_t DibFont = 40;
inline constexpr uint8_t Skew = 41;
inline constexpr uint8_t PathMover = 42;
inline constexpr uint8_t DataTable = 43;
inline constexpr uint8_t TrackBar = 44;
inline constexpr uint8_t SoundPlayer = 45;
inline constexpr uint8_t Document = 46;
inline constexpr uint8_t Complex = 47;
inline constexpr uint8_t Filling = 48;
inline constexpr uint8_t Arranger = 49;
inline constexpr uint8_t ExerQA = 50;
inline constexpr uint8_t Checker = 51;
inline constexpr uint8_t MultiChecker = 52;
inline constexpr uint8_t Connector = 53;
inline constexpr uint8_t PicMatcher = 54;
inline constexpr uint8_t Questioner = 55;
inline constexpr uint8_t ExerHolder = 56;
inline constexpr uint8_t Scrollbox = 57;
inline constexpr uint8_t Downloader = 58;
inline constexpr uint8_t Animation = 59;
inline constexpr uint8_t Zoomer = 60;
inline constexpr uint8_t KeyControl = 61;
inline constexpr uint8_t Speech = 62;
inline constexpr uint8_t StringList = 63;
// A picture a script made and holds (never stored, never in a scene list).
inline constexpr uint8_t ScriptPicture = 254;
inline constexpr uint8_t External = 255;

} // namespace mirelo::kind
