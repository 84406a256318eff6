#pragma once

// Bounds and inverse mappings for scene objects that turn, scale, flip or shear
// their picture, in matching pairs: a *Bounds function gives the scene
// rectangle that the transformed object covers (culling, hit tests, its
// UpdateLocalRect), the matching Un* function maps a scene point back into the
// object's own, untransformed pixels (hit tests on the picture, its
// AbsolutePoint). ScaleRotatePoint maps an object-local point forward (members
// carried by a group or a transformed parent).
//
// Conventions:
// - an object-local point is relative to the object's top-left corner, in the
//   untransformed picture's pixels;
// - the centre C is a fraction of the size; the pivot is P = (C.X * W, C.Y * H)
//   from the top-left corner; the centred variants use C = (0.5, 0.5);
// - angles and shear distances are degrees, positive turning clockwise on the
//   screen: (x, y) turned by a is (x cos a - y sin a, x sin a + y cos a);
// - the shear with orientation false is horizontal, x' = x + tan(d) (y - P.Y);
//   with orientation true it is vertical, y' = y + tan(d) (x - P.X);
// - single precision throughout, as the drawing code computes.
//
// The skew inverse turns before it shears, like the forward chain, so with both
// a turn and a shear it is not the exact inverse of the forward mapping; hit
// tests use it exactly as it is.
//
// Guards: an inverse whose scale is 0 or not finite, or whose result is not
// finite (a NaN angle, an infinite position), answers NoLocalPoint, which lies
// outside every object, so a hit test misses; a bounds function whose result is
// not finite answers the empty rectangle at the object's corner; a forward
// point that is not finite answers the pivot. No NaN or infinity leaves these
// functions.

#include "platform/types.h"

#include <cstdint>

namespace mirelo {

class TVXObjBase;

// What the geometry reads of a scene object: its position (`Fx`, `Fy`), its
// size (`FWidth`, `FHeight`), its flips (`FFlipX`, `FFlipY` < 0) and its
// `ObjRect`, which only ScaleRotateBounds reads.
struct TTransformFrame {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    bool FlippedX = false;
    bool FlippedY = false;
    TRectF ObjRect;

    // A frame whose ObjRect is (x, y, x + width, y + height); a negative flip
    // factor means mirrored on that axis.
    static TTransformFrame Make(float x, float y, float width, float height, int32_t flipX = 1, int32_t flipY = 1);
};

// The pixel under an object-local point of an object of width x height (the
// point rounded, halves to even), or false when it falls outside the object
// (NoLocalPoint always does).
bool LocalPixel(TPointF local, int32_t width, int32_t height, TPoint& pixel);

// The answer of an inverse mapping that has none: left of and above every
// object, finite, and within 32-bit integers when rounded.
inline constexpr TPointF NoLocalPoint { -1.0e9f, -1.0e9f };

inline constexpr TPointF CentrePoint { 0.5f, 0.5f };

// The frame of a scene object: its position, size and flips, and its ObjRect
// (virtual: a kind's own rectangle).
TTransformFrame TransformFrameOf(const TVXObjBase& Obj);

// Object-local (X, Y) scaled by (sx, sy) about the pivot, flipped, then turned
// by angle about the pivot; the result is object-local.
TPointF ScaleRotatePoint(float X, float Y, const TTransformFrame& Obj, TPointF C, float angle, float sx, float sy);
// The scene rectangle of the object's ObjRect scaled, flipped and turned about
// the pivot.
TRectF ScaleRotateBounds(const TTransformFrame& Obj, TPointF C, float angle, float sx, float sy);
// Scene (X, Y) turned back by angle about the pivot, flipped, then unscaled about
// the pivot. NoLocalPoint for a zero scale.
TPointF UnscaleRotatePoint(float X, float Y, const TTransformFrame& Obj, TPointF C, float angle, float sx, float sy);

// The scene rectangle of the object flipped, then turned about the pivot.
TRectF RotateBounds(const TTransformFrame& Obj, TPointF C, float angle);
// Scene (X, Y) turned back about the pivot, then flipped.
TPointF UnrotatePoint(float X, float Y, const TTransformFrame& Obj, TPointF C, float angle);

// The scene rectangle of the object turned about the pivot and, when skew is
// set and distance is not 0, sheared. Flips are not applied.
TRectF RotateSkewBounds(const TTransformFrame& Obj, float angle, bool skew, bool orientation, float distance, TPointF C);
// Scene (X, Y) turned back about the pivot and, when skew is set and distance
// is not 0, sheared by -distance. Flips are not applied.
TPointF UnrotateSkewPoint(float X, float Y, const TTransformFrame& Obj, float angle, bool skew, bool orientation,
                          float distance, TPointF C);
TRectF RotateSkewBoundsCentered(const TTransformFrame& Obj, float angle, bool skew, bool orientation, float distance);
TPointF UnrotateSkewPointCentered(float X, float Y, const TTransformFrame& Obj, float angle, bool skew,
                                  bool orientation, float distance);

// The scene rectangle of the object scaled by (scale.X, scale.Y) and turned
// about the pivot, then sheared by distance. The skew flag is not consulted: a
// distance of 0 does not shear, any other distance does.
TRectF ScaleRotateSkewBounds(const TTransformFrame& Obj, float angle, TPointF scale, bool skew, bool orientation,
                             float distance, TPointF C);
// Scene (X, Y) unscaled, turned back about the pivot, then sheared by
// -distance; the skew flag is not consulted. NoLocalPoint for a zero scale.
TPointF UnscaleRotateSkewPoint(float X, float Y, const TTransformFrame& Obj, float angle, TPointF scale, bool skew,
                               bool orientation, float distance, TPointF C);

} // namespace mirelo
