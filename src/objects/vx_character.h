#pragma once

// TVXObjCharacter (kind 29): the animated character of a scene. It shows a
// character file through one gesture player (graphics/dib_char.h) and gives it
// a life of its own: a default pose, idle gestures chosen at random, wandering
// left and right between two bounds, guide sounds with a speaking pose until
// the sound ends, gravity with the scene's solid backgrounds and pictures as
// ground and walls, collision events, and hot regions of its picture that run
// script text when pressed.
//
// The kind adds no data to the object record: its settings travel in the
// property text ("Angle:" ... "MarginBottom:" after the base lines, then one
// "Region:" line per hot region: "l,t,r,b", a TAB and the script text with
// every CR LF written as ESC).
//
// The character file is looked for by the file-name part of Path in the
// scene's folder, then in the scene's character folder, then as Path itself
// inside the content folders; a name that would leave them is refused. The
// object's width and height are the file's dimension (scale 1); scale, angle
// and flips apply around them (engine/transform_geometry.h).
//
// Per frame (Action): idle decisions, guide sounds, one tick of the player,
// then the move the tick asks for. With the collision flag set the move meets
// the scene: under gravity (Gravity above 0) the collision region falls and is
// pushed out of the solid backgrounds and pictures (kinds 0 and 1) of its
// collision level, and other colliding objects are hit pixel by pixel; without
// gravity the move is tested against the scene and made whatever it finds.
//
// Re-entrancy: the player's notifications run the object's OnEnd and OnStop
// scripts in the middle of its tick, and any script the frame runs may load
// another character (Path) or change the pose. A player replaced while the
// object's frame step runs is kept until the step is over, and the step reads
// the player afresh after everything that can run a script.
//
// User-interface thread (or a background run holding the scene's monitor).

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "platform/types.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TDibCharacter;

// A hot region: a rectangle of the character's pixels, relative to the
// object's position (right and bottom edges outside), and its script text.
struct THotRegionInfo {
    TRect hriRect;
    QString hriMacro;
};

// Obstacle rectangles gathered for one gravity step.
using TListRect = std::vector<TRectF>;

class TVXObjCharacter : public TVXObjBase, public IVXCharacterKind {
public:
    // The largest number of guide entries one Guides text gives.
    static constexpr int32_t kMaxGuides = 255;
    // Runs of the step that pushes the region out of one obstacle.
    static constexpr int32_t kMaxPushSteps = 64;
    // Groups nest at most this deep when obstacles are gathered.
    static constexpr int32_t kMaxGroupDepth = 64;

    TVXObjCharacter();
    ~TVXObjCharacter() override;
    // The descriptor of kind 29 for the kind table.
    static TVXKindInfo KindInfo();

    // ---- Operations of the object base ----

    void Moved(double oldX, double oldY, double newX, double newY) override;
    void UpdateLocalRect() override;
    const TVXPropertyTable& PropertyTable() const override;
    void SoundEnded(int32_t soundId) override;
    // A clone: the settings but not the hot regions and the permanent
    // gestures; it loads its own player.
    void CopyFrom(const TVXObjBase& source) override;
    // The record, then the character file is loaded.
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void BeforePlay() override;
    TPointF GetCenterPos() const override { return FCenterPos; }
    TSizeF GetScale() const override { return {FScaleX, FScaleY}; }
    float GetAngle() const override { return FAngle; }
    void ChangePosition(TPointF offset) override;
    // (X + left margin, Y + top margin, X + width - right margin, Y + height -
    // bottom margin), unscaled.
    TRectF ObjRect() const override;
    TRectF CollidedRect() const override { return ObjRect(); }
    // The pixel of the current frame under the point (turned, scaled and
    // flipped back); without a player, the object's rectangle.
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    // The base reaction, then the next pixel test is skipped once.
    void CollideAction(TVXObjBase* other, TCollideEdges edges) override;
    // The base handling, then the hot region under the point runs its text.
    bool MouseDown(float x, float y) override;

    // IVXCharacterKind: the current frame drawn unscaled at (x, y).
    void DrawEx(TVXDibContext& context, int32_t x, int32_t y, int32_t ox, int32_t oy, int32_t w, int32_t h,
        int32_t fx, int32_t fy, int32_t opacity) override;

    // ---- The character ----

    // Frees the player and opens FPath (see the top of this file); true when a
    // file was found and given to a new player.
    bool LoadCharacter();
    TDibCharacter* DibChar() const { return FDibChar.get(); }
    // The object-local pixel under a scene point (the geometry's inverse).
    TPointF AbsolutePoint(float x, float y) const;

    // Setters with their side effects (the property codes use them).
    void SetPose(const QString& name);
    void SetPath(const QString& name);
    void SetPermanentGestures(const QString& names);
    void SetAngle(float value);
    void SetCenterX(float value);
    void SetCenterY(float value);
    // Kept within 0.01..5; with Proportional the other scale follows.
    void SetScaleX(float value);
    void SetScaleY(float value);
    void SetProportional(bool value);
    void SetFast(bool value);
    void SetBoundary(int32_t value);
    // Below 1 becomes 1.
    void SetIdleInterval(int32_t value);
    void SetGuideInterval(int32_t value);
    void SetRepeatTime(int32_t value);
    // Negative becomes 0.
    void SetGravity(int32_t value);

    // Hot regions; none outside the list, -1 for a region not in it.
    const THotRegionInfo* GetHotRegion(int32_t index) const;
    int32_t HotRegionCount() const { return int32_t(FHotRegions.size()); }
    int32_t GetIndexOfHotRegion(const THotRegionInfo* region) const;
    void AddHotRegion(const TRect& rect, const QString& script);
    // The region that meets obstacles under gravity: (x offset, y offset,
    // width, height) relative to the object.
    const std::array<int32_t, 4>& CollideRegion() const { return FCollideRegion; }
    void UpdateCollideRegion();
    // The guide sound entries of the Guides text (after BeforePlay).
    int32_t GuideCount() const { return GuideMax; }
    uint8_t GuideEntry(int32_t index) const { return GuideList[size_t(index) & 0xFF]; }
    void ParseGuides();

    // Random numbers 0 <= n < range for idle, wandering and guides; the
    // platform's random source unless a test gives another.
    using TRandomSource = std::function<int32_t(int32_t range)>;
    void SetRandomSource(TRandomSource source) { FRandom = std::move(source); }

    // ---- Gravity and obstacles ----

    // Appends the collision rectangles of the visible, colliding backgrounds
    // and pictures of the character's level in the list (groups searched).
    void CollectObstacles(TVXObjList& list, TListRect& obstacles, int32_t depth = 0) const;
    // The top-left corner of the region (x, y, w, h) moved by (dx, dy) and
    // pushed out of the obstacles; sets FOnGround.
    TPointF ResolveObstacles(float x, float y, float w, float h, float dx, float dy, const TListRect& obstacles);
    // The edges of a move by (dx, dy) hitting another colliding object (not a
    // background or picture) pixel by pixel, and the object hit; nothing once
    // after a reported collision.
    TCollideEdges TestObjectCollision(double dx, double dy, TVXObjBase*& hit);
    TCollideEdges CollideWithObjects(TVXObjList& list, double dx, double dy, TVXObjBase*& hit);

    // ---- Fields, named as the data model names them ----

    QString FPath;
    QString FPose = QStringLiteral("RestPose");
    QString FDefPose;
    int16_t FBoundary = 640;
    bool FForcePlay = true;
    bool FFast = false;
    int16_t FGravity = 0;
    bool FNotReturn = false;
    bool FEnableIdle = false;
    bool FEnableGoing = false;
    bool FEnableGuide = false;
    QStringList FIdleList;
    int16_t FIdleInterval = 40;
    int16_t FTimeCount = 0;
    QString FGuides;
    int16_t FGuideInterval = 800;
    int16_t FGuideCount = 0;
    int16_t FLeftBound = 20;
    int16_t FRightBound = 440;
    QString FGoLeft = QStringLiteral("GoLeft");
    QString FGoRight = QStringLiteral("GoRight");
    QString FSpeaking = QStringLiteral("Speaking");
    int16_t FRepeatTime = 3;
    int16_t FPlayingTime = 0;
    bool FIdleActing = false;
    std::array<uint8_t, 256> GuideList {};
    int32_t GuideMax = 0;
    bool Speaking = false;
    float FAngle = 0;
    float FScaleX = 1;
    float FScaleY = 1;
    TPointF FCenterPos {0.5f, 0.5f};
    bool FProportional = true;
    std::vector<THotRegionInfo> FHotRegions;
    bool FEnableHotRegions = false;
    // Left, top, right, bottom.
    TRect FCollideMargin;
    bool FOnGround = false;
    QString FPermanentGestures;

private:
    // One scale (and the other when proportional), clamped; nothing for NaN.
    void SetScaleAxis(float value, float& axis, float& other);
    // The player, the collision region and the local rectangle follow the scales.
    void ScalesChanged();
    // The player's notifications as events.
    void PlayerNotified(TDibCharacter* sender, int32_t code);
    void DoIdle();
    bool Wander();
    void PlayGuide();
    // The move of one tick against the scene (Action, collision flag set).
    void MoveWithCollisions(TDibCharacter& player, TPointF p0);
    // The player is no longer the one the step started with.
    bool Replaced(uint32_t generation) const { return generation != FGeneration; }
    int32_t Random(int32_t range) const;
    // The file FPath names, or empty.
    QString FindCharacterFile() const;
    // Hands the player that goes over to the end of the frame step when one runs.
    void DropPlayer();

    std::unique_ptr<TDibCharacter> FDibChar;
    // Players replaced while a frame step of this object runs.
    std::vector<std::unique_ptr<TDibCharacter>> FRetiredChars;
    int32_t FStepDepth = 0;
    // Counts the players this object has had.
    uint32_t FGeneration = 0;
    std::array<int32_t, 4> FCollideRegion {};
    TRandomSource FRandom;
};

} // namespace mirelo
