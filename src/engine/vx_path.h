#pragma once

// Motion paths: the points a scene object steps through, one per frame.
//
// TPathItem is one point (unscrolled scene coordinates and an angle in
// compass degrees), TPathItemList an owning list of them with its text form
// (path movers keep their points as text), and TVXPathObject the path an
// object follows, made as a straight line, a sine wave along a line or a copy
// of a path mover's points.
//
// Path building is bounded: a line or sine path longer than kMaxPathTrace
// traced points is refused (the path stays empty and one line is logged), and
// a sampling step below 1 counts as 1.

#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace mirelo {

class TVXObjBase;

// The longest straight or sine path traced, in points before sampling (at one
// point per frame this is several hours of travel).
inline constexpr int64_t kMaxPathTrace = int64_t(1) << 20;

struct TPathItem {
    float X = 0;
    float Y = 0;
    float Angle = 0; // compass degrees

    static TPathItem Create(float x, float y, float angle) { return { x, y, angle }; }
    // (X − size, Y − size, X + size, Y + size).
    TRectF BoundRectSize(float size) const;
    friend bool operator==(const TPathItem&, const TPathItem&) = default;
};

// The old stored point buffer of path movers: 1,025 integer points, each as
// x and y (i32, little-endian), 8,200 bytes.
inline constexpr int32_t kOldPathPointCount = 1025;
inline constexpr int32_t kOldPathPointsSize = kOldPathPointCount * 8;
using TPathPoints = std::array<TPoint, kOldPathPointCount>;

// Reads an old point buffer from its stored bytes; false (and the buffer left
// zero) when fewer than kOldPathPointsSize bytes are given. Extra bytes are
// not read.
bool ReadOldPathPoints(const QByteArray& bytes, TPathPoints& points);
QByteArray WriteOldPathPoints(const TPathPoints& points);

class TPathItemList {
public:
    int32_t Count() const { return int32_t(FList.size()); }
    // Point i; none outside 0 … Count − 1. The pointer stays valid until the
    // list changes.
    const TPathItem* GetItem(int32_t i) const;
    TPathItem* GetItem(int32_t i);
    // Sets point i's X and Y; ignored outside the range.
    void SetPoint(int32_t i, int32_t x, int32_t y);
    void Add(const TPathItem& point) { FList.push_back(point); }
    // Inserts before point i, only for 0 ≤ i < Count (appending is Add).
    void Insert(int32_t i, const TPathItem& point);
    void DeleteItem(int32_t i);
    // Deletes every point from max(i, 0) to the end.
    void DeleteFrom(int32_t i);
    // Removes point i and hands it out; none outside the range.
    std::optional<TPathItem> ExtractItem(int32_t i);
    void Clear() { FList.clear(); }
    // Replaces the points by copies of the source's; nothing for no source.
    void CopyFrom(const TPathItemList* source);

    // "X:Y:Angle," per point, each number with two decimals ("." whatever
    // the locale): 10.00:20.00:0.00,30.00:40.00:90.00,
    QString ToText() const;
    // Replaces the points from the text form. Pieces are split at ","; a
    // piece without ":" is skipped; "x:y" (one colon) gives (x, 0, 0).
    void SetItemsFromText(const QString& text);
    // Replaces the points by points 0 … min(max, 1024) of an old buffer, each
    // with angle 0 (nothing for a negative max).
    void SetItemsFromOldBuffer(const TPathPoints& points, int32_t max);

    const std::vector<TPathItem>& Items() const { return FList; }

private:
    std::vector<TPathItem> FList;
};

class TVXPathObject {
public:
    // Each step also sets the object's angle to the point's angle.
    bool EnableRotating = false;

    int32_t Index() const { return FIndex; }
    void SetIndex(int32_t value) { FIndex = value; }
    // Number of points.
    int32_t MaxPoint() const { return FPath.Count(); }
    // The point at Index; (0, 0) and angle 0 outside the path.
    TPointF CurrentPoint() const { return GetPoint(FIndex); }
    float CurrentAngle() const { return GetAngle(FIndex); }

    // Empties the path and the scratch list; Index is kept.
    void Clear();
    TPointF GetPoint(int32_t i) const;
    float GetAngle(int32_t i) const;

    // A straight path from (x1, y1) to (x2, y2), every step-th traced point
    // kept (step below 1 counts as 1); every point gets the direction angle.
    // EnableRotating becomes false. The trace counts both ends in its deltas
    // (|x2 − x1| + 1), as the stored content expects: on the minor axis it
    // may end one unit beyond the end point.
    void CreateLinear(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t step);
    // A sine wave along the line from (x1, y1) to (x2, y2): every step-th of
    // L + 1 points (L the rounded length), swinging by amplitude × sin(i /
    // frequency) across the line, the last one moved onto (x2, y2). A
    // frequency of 0 or a non-finite amplitude or frequency makes no swing.
    void CreateSineLine(float x1, float y1, float x2, float y2, float amplitude, float frequency, int32_t step);
    // The path := copies of the list's points shifted so that the first lies
    // on firstPosition; only cleared for no list or an empty one.
    void CreateFromPathMover(const TPathItemList* list, TPointF firstPosition);
    // Every point's angle := value.
    void SetAngle(float value);
    // Appends copies of every point to the list; nothing for no list.
    void CopyToPathMover(TPathItemList* list) const;

    const TPathItemList& Path() const { return FPath; }
    TPathItemList& Path() { return FPath; }

    // ---- The owning object's travel along this path ----
    //
    // Path points are unscrolled scene coordinates: the object stands on a
    // point plus its scroll offset. The object's operations of the same names
    // hand themselves in.

    // The scene's PositionX and PositionY; (0, 0) for a Locked object and for
    // one without a scene.
    static TPointF ScrollOffset(const TVXObjBase& obj);
    // Nothing without points; else Index := 0, the object is placed on point 0
    // (with its position-change reaction) and starts moving.
    void StartPathMoving(TVXObjBase& obj);
    // Stops moving and clears the path.
    void StopPathMoving(TVXObjBase& obj);
    // Off: stops and clears when moving. On: moves only with points, the
    // index clamped onto the path.
    void SetPathMoving(TVXObjBase& obj, bool value);
    // One step (once per frame while moving): the next point, stored directly
    // (no Move event, no collision test, children stay); at the last point the
    // object stops, the path is cleared and the Move event runs once with
    // path ended. Moving with no points at all just stops, in place.
    void PathStep(TVXObjBase& obj);
    // From a path mover's points: stops, sets EnableRotating, and takes the
    // points shifted so that the first lies on the object (unscrolled);
    // Index := 0 and moving is not started. Nothing more for no mover.
    void PathFrom(TVXObjBase& obj, const TPathItemList* mover, bool autoRotate);
    // Jumps to point index (clamped onto the path; -1 for an empty one, which
    // stands for the origin); the position-change reaction runs once.
    void SetPathIndex(TVXObjBase& obj, int32_t index);

private:
    void Keep(int32_t x, int32_t y);
    // Stores the object's position on point i directly and turns it when
    // EnableRotating.
    void PlaceOn(TVXObjBase& obj, int32_t i, TPointF offset);
    void FocusNotice(TVXObjBase& obj);

    int32_t FIndex = 0;
    TPathItemList FPath;
    TPathItemList FTempPath;
    int32_t FStep = 1;
    int32_t FCount = 0;
    bool FNeedReverse = false;
};

} // namespace mirelo
