#pragma once

// Drawing an object's own picture the way the exercise and document objects
// show their content: turned by an angle (degrees) about the object's centre
// and, with a shear, sheared by a distance (degrees) along one axis, at the
// object's opacity; and the geometry that goes with it.

#include "platform/types.h"

#include <cstdint>

namespace mirelo {

class TDibObject;
class TVXDibContext;
class TVXObjBase;

// How the content is turned and sheared.
struct TTurnShear {
    float Angle = 0;
    bool Skew = false;
    uint8_t Orient = 0; // 0: horizontal shear, otherwise vertical
    float Distance = 0; // degrees, -89 .. 89
};

// The steepest shear, in degrees either way.
inline constexpr float kMaxShear = 89;
// A shear distance kept within -kMaxShear .. kMaxShear (NaN: no shear).
float ClampShear(float value);

// Draws picture (nothing when hidden, empty or missing) for obj with its
// position, size and opacity.
void DrawTurnedPicture(TVXDibContext& context, const TVXObjBase& obj, const TDibObject* picture, const TTurnShear& t);
// The bounding rectangle of the turned and sheared object.
TRectF TurnedBounds(const TVXObjBase& obj, const TTurnShear& t);
// A scene point as an object-local point (the turn and shear undone about the centre).
TPointF UnturnedPoint(const TVXObjBase& obj, const TTurnShear& t, float x, float y);

} // namespace mirelo
