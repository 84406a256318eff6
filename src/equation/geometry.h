#pragma once

// Plane geometry on compass angles, and editable paths.
//
// Compass angles are degrees on the screen: 0 points up (toward smaller y),
// 90 right, 180 down, 270 left, growing clockwise. Degrees become radians as
// degrees × 3.141592653589793 / 180.
//
// TPathDataEx is an editable list of path points made from a TPathData: where
// the platform path keeps a cubic as three entries, it keeps one entry per
// segment (end point and both control points), so an index names a whole
// segment and moving it carries its handles along. The equation elements
// stretch symbol outlines with it: load, move chosen entries, write the text
// back.

#include "platform/path_data.h"
#include "platform/types.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace mirelo {

// value − trunc(value) div divisor × divisor: the remainder keeping the value's
// fraction and sign (370.5 by 360 is 10.5, −40.25 by 360 is −40.25). A zero
// divisor, or a value beyond the 64-bit integers, gives the value itself.
double FloatModulo(double value, int32_t divisor);

// The octant of a compass angle: the angle is reduced (a negative angle gets
// 360 added once, then FloatModulo by 360); exact multiples of 45 in 0..315
// answer themselves (0 for 0), the open octants 1 to 8 counted clockwise from
// up, anything else (an angle still negative, NaN) 0.
int32_t AngleOctant(double angle);

// Where the ray from (X, Y) at a compass angle meets the edge line of R that
// the angle's octant names (top for 0, 1, 2, 8 and 45; right for 90, 3 and
// 135; bottom for 4, 180, 5 and 225; left for 6, 270, 7 and 315). A point
// not inside R (Left <= X < Right, Top <= Y < Bottom) comes back unchanged; a
// point on the left or top edge has that edge moved 10 outward first. The
// coordinates are clamped to the 32-bit range (a ray close to an edge's
// direction meets the line very far away).
TPoint RayRectExit(double angle, int32_t X, int32_t Y, const TRect& R);

// The compass angle from (X1, Y1) toward (X2, Y2); 0 when the points are the
// same within a relative tolerance of 0.0001. The deltas are |difference| + 1
// (two points 10 apart both ways give exactly 45).
double AngleBetweenPoints(float X1, float Y1, float X2, float Y2);

// The distance between two points; 0 when the result would not be finite.
float DistanceBetweenPoints(float X1, float Y1, float X2, float Y2);

// One entry of an editable path. Kind values are those of TPathPointKind
// (0 move, 1 line, 2 curve, 3 close).
struct TPathPointEx {
    TPathPointKind Kind = TPathPointKind::MoveTo;
    TPointF Point; // end point; the new start for MoveTo; the stored point for Close
    TPointF CtrPoint1; // control points of a cubic, (0, 0) for every other kind
    TPointF CtrPoint2;

    static TPathPointEx Create(TPathPointKind AKind, TPointF APoint) { return { AKind, APoint, {}, {} }; }
    static TPathPointEx CreateCurve(TPointF cp1, TPointF cp2, TPointF APoint)
    {
        return { TPathPointKind::CurveTo, APoint, cp1, cp2 };
    }
    friend bool operator==(const TPathPointEx&, const TPathPointEx&) = default;
};

class TPathDataEx {
public:
    TPathDataEx() = default;
    virtual ~TPathDataEx() = default;

    // Replaces the list with the entries of APath, one per segment. A cubic
    // cut short at the end of APath (fewer than three CurveTo entries) raises
    // EListError, leaving the entries read before it.
    void PathFrom(const TPathData& APath);
    // The list as path text: "Mx,y ", "Lx,y ", "Cx1,y1 x2,y2 x,y ", "Z "
    // (see TPathData::Data); empty for an empty list.
    QString Data() const;
    // Parses the text with a TPathData and does PathFrom with it; false when
    // the text breaks off (the entries read before stay).
    bool SetData(const QString& text);

    int32_t Count() const { return int32_t(FPathData.size()); }
    // A copy of entry Index; EListError outside 0..Count-1.
    TPathPointEx GetPoints(int32_t Index) const;
    // Moves entry AIndex so that its Point becomes Pt (with its handles).
    void MovePointTo(int32_t AIndex, TPointF Pt);
    // Adds (Dx, Dy) to Point of entry AIndex and, for a cubic, to both control points.
    void MoveRelPointTo(int32_t AIndex, float Dx, float Dy);
    void Delete(int32_t AIndex);
    void AddLinePoint(TPointF Pt);
    // Makes entry AIndex a LineTo (its points stay) and inserts a LineTo at
    // Pt right after it.
    void InsertLinePoint(int32_t AIndex, TPointF Pt);
    // The index operations above do nothing for an index outside 0..Count-1.

    // Back into a platform path (each cubic as its three entries).
    TPathData ToPathData() const;

private:
    bool InRange(int32_t i) const { return i >= 0 && i < Count(); }

    std::vector<TPathPointEx> FPathData;
};

} // namespace mirelo
