/*
 * Builds motion paths and walks an owning object along them. TPathItemList holds the points and
 * converts them to and from their text form and the old fixed point buffer. TVXPathObject fills
 * its list FPath in one of three ways: a traced line (collected in the scratch list FTempPath), a
 * sampled sine wave, or a shifted copy of a path mover's points. It then steps a TVXObjBase
 * through those points, placing it on each point plus the scene's scroll offset. The usual order
 * is PathFrom or a Create call, then StartPathMoving or SetPathMoving(true), then one PathStep per
 * frame until the last point clears the path.
 */
#include "engine/vx_path.h"

#include "engine/engine_log.h"
#include "engine/property_codes.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "engine/vx_types.h"
#include "equation/geometry.h"
#include "platform/arith.h"
#include "platform/byte_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace mirelo {

// A square centred on the point, reaching size to each side, given as Left, Top, Right, Bottom.
TRectF TPathItem::BoundRectSize(float size) const
{
    return TRectF { X - size, Y - size, X + size, Y + size };
}

bool ReadOldPathPoints(const QByteArray& bytes, TPathPoints& points)
{
    // Zeroed first, so a refused or failed read leaves every point at (0, 0).
    points = {};
    if (bytes.size() < kOldPathPointsSize) {
        LogEngineRefusal(QStringLiteral("path: old point buffer too short"), QString(), 0, bytes.size());
        return false;
    }
    // The reader is bounded to exactly the buffer size, so any bytes after it are never looked at.
    TByteReader reader(bytes.constData(), size_t(kOldPathPointsSize));
    for (TPoint& point : points) {
        point.X = reader.I32();
        point.Y = reader.I32();
    }
    // Reports false when the reader recorded an error, even though the points were already
    // assigned.
    return !reader.Err();
}

QByteArray WriteOldPathPoints(const TPathPoints& points)
{
    QByteArray bytes;
    bytes.reserve(kOldPathPointsSize);
    TByteWriter writer(bytes);
    for (const TPoint& point : points) {
        // Each point as two 32-bit integers, x then y, which is the layout ReadOldPathPoints reads
        // back.
        writer.Value<int32_t>(point.X);
        writer.Value<int32_t>(point.Y);
    }
    return bytes;
}

// ---- TPathItemList ----------------------------------------------------------

const TPathItem* TPathItemList::GetItem(int32_t i) const
{
    // Both bounds are checked. The pointer addresses the vector's storage, so any insert, erase or
    // clear makes it invalid.
    return i >= 0 && i < Count() ? &FList[size_t(i)] : nullptr;
}

TPathItem* TPathItemList::GetItem(int32_t i)
{
    return i >= 0 && i < Count() ? &FList[size_t(i)] : nullptr;
}

void TPathItemList::SetPoint(int32_t i, int32_t x, int32_t y)
{
    if (TPathItem* item = GetItem(i)) {
        item->X = float(x);
        item->Y = float(y);
    }
}

void TPathItemList::Insert(int32_t i, const TPathItem& point)
{
    // Only an existing position is accepted: inserting at Count, or into an empty list, does
    // nothing.
    if (i >= 0 && i < Count())
        FList.insert(FList.begin() + i, point);
}

void TPathItemList::DeleteItem(int32_t i)
{
    if (i >= 0 && i < Count())
        FList.erase(FList.begin() + i);
}

void TPathItemList::DeleteFrom(int32_t i)
{
    // A negative index counts as 0 and empties the list. An index at or past Count leaves it
    // unchanged.
    const int32_t from = std::max(i, 0);
    if (from < Count())
        FList.erase(FList.begin() + from, FList.end());
}

std::optional<TPathItem> TPathItemList::ExtractItem(int32_t i)
{
    if (i < 0 || i >= Count())
        return std::nullopt;
    // Copied out before the erase, because erasing invalidates the reference into FList.
    const TPathItem item = FList[size_t(i)];
    FList.erase(FList.begin() + i);
    return item;
}

void TPathItemList::CopyFrom(const TPathItemList* source)
{
    // Copying a list onto itself is skipped, as is a null source.
    if (!source || source == this)
        return;
    FList = source->FList;
}

QString TPathItemList::ToText() const
{
    QString text;
    for (const TPathItem& item : FList) {
        // Every point, the last included, ends with a comma. SetItemsFromText therefore sees an
        // empty final piece and skips it.
        text += FloatToPropStr(item.X) + u':' + FloatToPropStr(item.Y) + u':' + FloatToPropStr(item.Angle)
            + u',';
    }
    return text;
}

namespace {

// Blanks and control characters off both ends.
QString TrimPiece(QStringView text)
{
    // Code units up to 32 are trimmed: the space and the C0 control characters.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    return text.mid(first, last - first).toString();
}

} // namespace

void TPathItemList::SetItemsFromText(const QString& text)
{
    FList.clear();
    qsizetype start = 0;
    const qsizetype size = text.size();
    // The test is <= so that the text after the last separator is still parsed. When start equals
    // size the piece is empty and skipped, so the loop ends.
    while (start <= size) {
        qsizetype end = start;
        // Pieces end at a comma, CR or LF, so one point per line also parses.
        while (end < size && text[end] != u',' && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QString piece = TrimPiece(QStringView(text).mid(start, end - start));
        start = end + 1;
        if (piece.isEmpty())
            continue;
        const qsizetype colon = piece.indexOf(u':');
        if (colon < 0)
            continue;
        QString xText = TrimPiece(QStringView(piece).left(colon));
        QString yText = QStringLiteral("0");
        // With only one colon, the text after it is ignored and y and the angle stay 0. For
        // example, "5:7" gives (5, 0, 0).
        QString angleText = QStringLiteral("0");
        const qsizetype second = piece.indexOf(u':', colon + 1);
        if (second >= 0) {
            yText = TrimPiece(QStringView(piece).mid(colon + 1, second - colon - 1));
            // The angle text is not trimmed and keeps everything after the second colon, further
            // colons included. It is read by PropStrToFloat, not by the default-taking parser used
            // for x and y.
            angleText = piece.mid(second + 1);
        }
        // Each value is clamped into float range before it is stored.
        FList.push_back(
            TPathItem { ClampToSingle(PropStrToFloatDef(xText, 0)), ClampToSingle(PropStrToFloatDef(yText, 0)),
                ClampToSingle(PropStrToFloat(angleText)) });
    }
}

void TPathItemList::SetItemsFromOldBuffer(const TPathPoints& points, int32_t max)
{
    FList.clear();
    // max is capped at 1024 so the index stays inside the array. For example, max 2000 gives 1025
    // points, max 3 gives 4 points, and a negative max gives none.
    const int32_t last = std::min(max, kOldPathPointCount - 1);
    for (int32_t i = 0; i <= last; ++i)
        FList.push_back(TPathItem { float(points[size_t(i)].X), float(points[size_t(i)].Y), 0 });
}

// ---- TVXPathObject ----------------------------------------------------------

void TVXPathObject::Clear()
{
    // FIndex is not reset, so a later start or clamp decides where travel resumes.
    FPath.Clear();
    FTempPath.Clear();
}

TPointF TVXPathObject::GetPoint(int32_t i) const
{
    // An index outside the path yields the origin.
    if (const TPathItem* item = FPath.GetItem(i))
        return TPointF { item->X, item->Y };
    return TPointF {};
}

float TVXPathObject::GetAngle(int32_t i) const
{
    if (const TPathItem* item = FPath.GetItem(i))
        return item->Angle;
    return 0;
}

void TVXPathObject::Keep(int32_t x, int32_t y)
{
    // Keeps traced points 0, step, 2·step and so on. With step 3 the first, fourth and seventh
    // traced points are retained.
    if (FCount % FStep == 0)
        FTempPath.Add(TPathItem { float(x), float(y), 0 });
    ++FCount;
}

void TVXPathObject::CreateLinear(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t step)
{
    FPath.Clear();
    FTempPath.Clear();
    EnableRotating = false;
    FStep = std::max(step, 1);
    FCount = 0;
    FNeedReverse = false;

    // Traced points: the longer axis' extent plus one (64-bit: the ends may be
    // the whole 32-bit range apart).
    const int64_t dx = std::abs(int64_t(x2) - int64_t(x1)) + 1;
    const int64_t dy = std::abs(int64_t(y2) - int64_t(y1)) + 1;
    // The deltas include both ends: (0,0) to (3,0) gives dx 4. A refused path leaves FPath empty
    // and EnableRotating false.
    if (std::max(dx, dy) > kMaxPathTrace) {
        LogEngineRefusal(QStringLiteral("path: straight path too long"), QString(), 0, std::max(dx, dy));
        return;
    }

    // Horizontal and vertical lines are walked directly, both ends included, in the direction of
    // travel, so no reversal is needed.
    if (y1 == y2) {
        const int32_t dir = x2 >= x1 ? 1 : -1;
        for (int32_t x = x1;; x += dir) {
            Keep(x, y1);
            if (x == x2)
                break;
        }
    } else if (x1 == x2) {
        const int32_t dir = y2 >= y1 ? 1 : -1;
        for (int32_t y = y1;; y += dir) {
            Keep(x1, y);
            if (y == y2)
                break;
        }
    } else if (dx >= dy) {
        // Shallow slope: x advances by one per point. The trace always runs left to right. When
        // the line starts on the right, it is traced from (x2, y2) with yStep negated, and the
        // points are reversed afterwards.
        int32_t x, y, end, yStep;
        if (x1 > x2) {
            FNeedReverse = true;
            x = x2;
            y = y2;
            end = x1;
            yStep = y2 > y1 ? -1 : 1;
        } else {
            x = x1;
            y = y1;
            end = x2;
            yStep = y2 > y1 ? 1 : -1;
        }
        // Bresenham's error term computed with the +1 deltas. Tracing (0,0) to (3,1) gives dx 4,
        // dy 2, err 0, and keeps (0,0), (1,1), (2,1), (3,2), so the trace ends one unit past y2.
        int64_t err = 2 * dy - dx;
        Keep(x, y);
        while (x < end) {
            ++x;
            if (err < 0) {
                err += 2 * dy;
            } else {
                err += 2 * (dy - dx);
                y += yStep;
            }
            Keep(x, y);
        }
    } else {
        // Steep slope, the mirror of the branch above: y advances by one and x moves by xStep.
        int32_t x, y, end, xStep;
        if (y1 > y2) {
            FNeedReverse = true;
            x = x2;
            y = y2;
            end = y1;
            xStep = x2 > x1 ? -1 : 1;
        } else {
            x = x1;
            y = y1;
            end = y2;
            xStep = x2 > x1 ? 1 : -1;
        }
        int64_t err = 2 * dx - dy;
        Keep(x, y);
        while (y < end) {
            ++y;
            if (err < 0) {
                err += 2 * dx;
            } else {
                err += 2 * (dx - dy);
                x += xStep;
            }
            Keep(x, y);
        }
    }

    // Retained in trace order; a reversed trace ran from the end point.
    const std::vector<TPathItem>& traced = FTempPath.Items();
    if (FNeedReverse) {
        for (auto it = traced.rbegin(); it != traced.rend(); ++it)
            FPath.Add(*it);
    } else {
        for (const TPathItem& item : traced)
            FPath.Add(item);
    }
    FTempPath.Clear();
    // Every point gets the one direction of the whole line, taken from the unsampled end points.
    SetAngle(float(AngleBetweenPoints(float(x1), float(y1), float(x2), float(y2))));
}

void TVXPathObject::CreateSineLine(
    float x1, float y1, float x2, float y2, float amplitude, float frequency, int32_t step)
{
    FPath.Clear();
    // Unlike in CreateLinear, the sampling step is kept locally and FStep is left unchanged.
    step = std::max(step, 1);
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
        LogEngineRefusal(QStringLiteral("path: sine path with an end point that is not a number"), QString(), 0);
        return;
    }
    // The angle from AngleBetweenPoints is converted from degrees to radians for cos and sin.
    const double phi = AngleBetweenPoints(x1, y1, x2, y2) * std::numbers::pi / 180.0;
    const int64_t length = Round64(DistanceBetweenPoints(x1, y1, x2, y2));
    // The point count is length + 1. A rounded length of 1,048,576 means 1,048,577 points and is
    // refused with FPath left empty.
    if (length + 1 > kMaxPathTrace) {
        LogEngineRefusal(QStringLiteral("path: sine path too long"), QString(), 0, length + 1);
        return;
    }
    // Without a usable frequency the wave has no swing: a straight line.
    const bool swing = std::isfinite(amplitude) && std::isfinite(frequency) && frequency != 0;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    // Point i lies i units along the line (v = -i) and swings u across it. Rotating by phi maps
    // these onto the scene. At phi 90°, for example, the point is (x1 + i, y1 + u).
    for (int64_t i = 0; i <= length; ++i) {
        // Only every step-th i is kept. Step 3 keeps i = 0, 3, 6 and so on, and i = 0 is always
        // kept.
        if (i % step != 0)
            continue;
        const double u = swing ? double(amplitude) * std::sin(double(i) / double(frequency)) : 0.0;
        const double v = -double(i);
        const double ur = u * cosPhi - v * sinPhi;
        const double vr = u * sinPhi + v * cosPhi;
        FPath.Add(TPathItem { ClampToSingle(x1 + ur), ClampToSingle(y1 + vr), 0 });
    }
    // The last sampled point is moved onto the exact end, which sampling or rounding would
    // otherwise miss. The else branch adds the end point alone.
    if (TPathItem* last = FPath.GetItem(FPath.Count() - 1)) {
        last->X = x2;
        last->Y = y2;
    } else {
        FPath.Add(TPathItem { x2, y2, 0 });
    }
}

void TVXPathObject::CreateFromPathMover(const TPathItemList* list, TPointF firstPosition)
{
    FPath.Clear();
    if (!list || list->Count() == 0)
        return;
    const TPathItem& first = list->Items().front();
    // The shift that moves the list's first point onto firstPosition; it is applied to every
    // point, and the angles are kept.
    const float dx = firstPosition.X - first.X;
    const float dy = firstPosition.Y - first.Y;
    for (const TPathItem& item : list->Items())
        FPath.Add(TPathItem { item.X + dx, item.Y + dy, item.Angle });
}

void TVXPathObject::SetAngle(float value)
{
    for (int32_t i = 0; i < FPath.Count(); ++i)
        FPath.GetItem(i)->Angle = value;
}

void TVXPathObject::CopyToPathMover(TPathItemList* list) const
{
    // Appends without clearing the target. Copying into FPath itself is refused, since it would
    // grow the list while iterating over it.
    if (!list || list == &FPath)
        return;
    for (const TPathItem& item : FPath.Items())
        list->Add(item);
}

// ---- Travel of the owning object ---------------------------------------------

TPointF TVXPathObject::ScrollOffset(const TVXObjBase& obj)
{
    const TVXScene* scene = obj.Parent();
    // A Locked object ignores scrolling, so its path points are used as they stand.
    if (!scene || obj.FLocked)
        return TPointF {};
    return TPointF { scene->PositionX, scene->PositionY };
}

void TVXPathObject::StartPathMoving(TVXObjBase& obj)
{
    if (FPath.Count() == 0)
        return;
    FIndex = 0;
    const TPointF s = ScrollOffset(obj);
    const TPointF p = GetPoint(0);
    // Unlike PlaceOn, this goes through SetPosition, so the object's usual position-change
    // handling runs for the first point.
    obj.SetPosition(p.X + s.X, p.Y + s.Y);
    obj.FPathMoving = true;
}

void TVXPathObject::StopPathMoving(TVXObjBase& obj)
{
    obj.FPathMoving = false;
    // Clear keeps FIndex, but with no points left a later SetPathMoving(true) does nothing.
    Clear();
}

void TVXPathObject::SetPathMoving(TVXObjBase& obj, bool value)
{
    if (!value) {
        if (obj.FPathMoving)
            StopPathMoving(obj);
        return;
    }
    if (FPath.Count() == 0)
        return;
    obj.FPathMoving = true;
    // The path is non-empty here, so the clamp range is valid. It keeps a stale or negative index
    // on the path.
    FIndex = std::clamp(FIndex, 0, FPath.Count() - 1);
}

void TVXPathObject::PlaceOn(TVXObjBase& obj, int32_t i, TPointF offset)
{
    const TPointF p = GetPoint(i);
    // These are direct field writes with no setter, so no Moved reaction runs. SetPathIndex calls
    // Moved itself afterwards.
    obj.Fx = p.X + offset.X;
    obj.Fy = p.Y + offset.Y;
    if (EnableRotating)
        obj.SetValue(uint16_t(pcAngle), GetAngle(i), QString(), nullptr);
}

void TVXPathObject::FocusNotice(TVXObjBase& obj)
{
    TVXScene* scene = obj.Parent();
    // Only the scene's focused object that needs keys reports its moves to the scene.
    if (scene && obj.GetKeyNeeded() && scene->FocusedObj() == &obj)
        scene->FocusedObjMoved();
}

void TVXPathObject::PathStep(TVXObjBase& obj)
{
    const TPointF s = ScrollOffset(obj);
    const int32_t count = FPath.Count();
    if (count == 0) {
        // The path was emptied under a moving object: stop where it stands.
        obj.FPathMoving = false;
    } else if (FIndex < count - 1) {
        // max(…, 0) turns an index below -1, as SetIndex can leave, into point 0. An index of -1
        // already steps to point 0.
        FIndex = std::max(FIndex + 1, 0);
        PlaceOn(obj, FIndex, s);
        FocusNotice(obj);
    } else {
        // At the last point: stop, stand on the final point, clear the path, then notify focus and
        // run the Move event once with the path-ended flag.
        obj.FPathMoving = false;
        PlaceOn(obj, count - 1, s);
        Clear();
        FocusNotice(obj);
        obj.DoOnMove(0, 0, true);
    }
    // Runs on every step, stops included, because PlaceOn writes the position fields directly.
    obj.UpdateLocalRect();
}

void TVXPathObject::PathFrom(TVXObjBase& obj, const TPathItemList* mover, bool autoRotate)
{
    if (!mover)
        return;
    // Stopping clears the old path before the new points are taken.
    StopPathMoving(obj);
    EnableRotating = autoRotate;
    const TPointF s = ScrollOffset(obj);
    // The object's position minus the scroll offset, so the first point lands on where the object
    // stands.
    CreateFromPathMover(mover, TPointF { obj.XPos() - s.X, obj.YPos() - s.Y });
    FIndex = 0;
}

void TVXPathObject::SetPathIndex(TVXObjBase& obj, int32_t index)
{
    // Clamped to -1 … Count − 1, then raised to at least 0 when points exist. With 5 points, 9
    // becomes 4 and -3 becomes 0. An empty path gives -1.
    const int32_t clamped = std::clamp(index, -1, FPath.Count() - 1);
    const int32_t i = FPath.Count() == 0 ? -1 : std::max(clamped, 0);
    // An unchanged index returns early, so Moved runs only on a real jump.
    if (i == FIndex)
        return;
    FIndex = i;
    const float oldX = obj.XPos();
    const float oldY = obj.YPos();
    // For -1, GetPoint gives the origin, so the object is placed on the scroll offset itself.
    PlaceOn(obj, i, ScrollOffset(obj));
    obj.Moved(oldX, oldY, obj.XPos(), obj.YPos());
}

} // namespace mirelo
