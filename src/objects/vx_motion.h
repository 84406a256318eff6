#pragma once

// The motion the sprite (kind 12) and the moving button (kind 27) share:
// drifting by a step per frame inside a region, bouncing off its edges and off
// other objects; wandering from one random point of the region to the next;
// moving to a point along a straight or a wavy path after turning to face it
// for five frames; following such a path. A kind holds one TVXMotion and
// calls its operations with itself and its angle; the few rules in which the
// two kinds differ are switches the kind sets when it is made.
//
// Positions are scene units; the region is in the same coordinates as the
// owner's position (it moves with the owner when the scene scrolls), while
// the points of the path are unscrolled, so the owner stands on a point plus
// the scroll offset. Random targets come from the platform's random source.

#include "engine/vx_types.h"
#include "platform/types.h"

#include <cstdint>

namespace mirelo {

class TVXObjBase;

struct TVXMotion {
    // ---- Settings (property text and codes) ----

    float FDx = 0; // drift per scene frame
    float FDy = 0;
    TRectF FRegion;
    bool FFlip = false; // mirror to face the direction of travel
    bool FEnableFlipX = true;
    bool FEnableFlipY = true;
    bool FAutoMove = false; // wander between random points of the region
    bool FAutoRotate = false; // turn to face the direction of a move
    int32_t FStep = 3; // distance between path points, 1..50 through SetStep
    bool FTurbulent = false; // paths are sine lines
    float FAmplifier = 5; // amplitude of sine paths, at least 0.5 through SetAmplify
    float FFreq = 3; // wavelength divisor of sine paths, at least 2 through SetFrequency

    // ---- Run state ----

    bool FAutoMoving = false; // an automatic move along the path is under way
    float FAutoRotateDelta = 0; // angle added per scene frame while turning
    int32_t FAutoRotateCount = 0; // scene frames of turning left

    // ---- Where the kinds differ (not stored, not copied) ----

    // A random move mirrors the owner towards its target (the sprite).
    bool MirrorOnRandomMove = true;
    // A new target after a collision mirrors the owner on the hit axis (the
    // moving button).
    bool MirrorOnRetarget = false;
    // MoveTo with AutoRotate gives the path's points the direction angle (the
    // sprite).
    bool AngleOnMovePath = true;

    // ---- Setters with their limits ----

    void SetStep(int32_t value);
    void SetFrequency(float value);
    void SetAmplify(float value);
    // Turning AutoMove off ends an automatic move under way.
    void SetAutoMove(bool value);

    // ---- Operations; obj is the owner, angle its current angle ----

    // False when the owner is hidden or inactive; with AutoMove whether an
    // automatic move is under way, else whether it drifts.
    bool Moving(const TVXObjBase& obj) const;
    // On: resumes a paused automatic move (or starts a random one); off:
    // pauses it, or stops the drift. Nothing when already so.
    void SetMoving(TVXObjBase& obj, float angle, bool value);
    // One frame of turning towards a move's direction; false when not turning.
    bool Turn(float& angle);
    // A move to the unscrolled scene point (x, y): the path is built from the
    // owner's unscrolled position, turning is set up with AutoRotate, and the
    // move starts at the path's first point.
    void MoveTo(TVXObjBase& obj, float angle, float x, float y);
    // The path to (x, y) as MoveTo builds it, followed by the owner's own path
    // steps (turning the owner with AutoRotate).
    void PathTo(TVXObjBase& obj, float x, float y);
    // A move to a random point of the region less the scroll offset.
    void StartRandomMove(TVXObjBase& obj, float angle);
    // One point of an automatic move; at the last point the next random move
    // starts (AutoMove) or the Move event runs with the path ended. A path
    // that could not be built ends the move where the owner stands. Positions
    // are set on the fields; the caller runs Moved.
    void AutoMoveStep(TVXObjBase& obj, float angle);
    // A new target after a collision, on the side of the region away from
    // the obstacle; the owner is first placed against another object it hit.
    void RetargetAfterCollision(TVXObjBase& obj, float angle, TVXObjBase* other, TCollideEdges edges);
    // The rest of a drift step once the owner's collision test has run: the
    // owner moves by (Dx, Dy); without a hit object the region gives the
    // edges; non-empty edges go to the owner's CollideAction; the cached
    // rectangle follows.
    void Drift(TVXObjBase& obj, TCollideEdges edges, TVXObjBase* hit);
    // Reverses the drift on the hit axes and steps back once, mirroring with Flip.
    void BounceOff(TVXObjBase& obj, TCollideEdges edges);
    // The region's edges after a drift step: left or right, top or bottom,
    // each only when the owner moves towards it (the right and bottom edges
    // count the owner's size).
    TCollideEdges RegionEdges(const TVXObjBase& obj) const;
    // The region moved by a scroll offset unless the owner is Locked.
    void ScrollRegion(const TVXObjBase& obj, TPointF offset);
};

} // namespace mirelo
