#pragma once

// The sample's first page, "outdoors.gmf": the sample scene (sample_scene.h)
// made again at the course's page size, 1300 x 640, so that on the stage its
// sun and ball are round and its edges sharp where the 320 x 240 scene would
// be stretched. The same kinds in the same roles: a sky, grass along the
// bottom, a sun, a wall of bricks side by side and a ladder of rungs stacked,
// the right half of a second sun cut out of its picture, a host area, a
// cloud drifting to and fro and a ball bobbing (property animations), a kite
// whose path the start script sets, and a red button whose click moves the
// half sun down and plays the page's tone. A label above the button tells
// the child to press it.

#include <QString>

#include <cstdint>

namespace mirelo {

class TVXScene;

namespace sample {

inline const QString OutdoorsPageFile = QStringLiteral("outdoors.gmf");
// The colour of its button in the course ($AARRGGBB), the grass's.
inline constexpr uint32_t OutdoorsPageColor = 0xFF3C9A3Cu;

// Places (scene units) the tests look at: the sun, SunSize square; the
// button, OutdoorsButtonSize square; the row the half sun moves to when the
// button is clicked.
inline constexpr float OutdoorsSunX = 1060;
inline constexpr float OutdoorsSunY = 40;
inline constexpr int32_t OutdoorsSunSize = 110;
inline constexpr float OutdoorsButtonX = 520;
inline constexpr float OutdoorsButtonY = 420;
inline constexpr int32_t OutdoorsButtonSize = 80;
inline constexpr float OutdoorsHalfSunY = 150;
inline constexpr float OutdoorsHalfSunClickedY = 330;

// Fills an empty scene (with its script runner set) with the page.
void BuildOutdoorsPage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
