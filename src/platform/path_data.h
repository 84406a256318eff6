#pragma once

// TPathData: a figure of lines and curves to fill or stroke, kept as a list of
// entries that callers may read and move point by point.
//
// Entry layout (callers index into it, so it never changes):
// - MoveTo: one entry, the new start point;
// - LineTo: one entry, the end point;
// - CurveTo: a cubic takes three consecutive entries of kind CurveTo: first
//   control point, second control point, end point. A quadratic curve is
//   stored as the equivalent cubic (three entries);
// - Close: one entry holding the start point of the figure it closes.
//
// Path text (Data, SetData) uses the SVG-like syntax of the symbol tables:
// numbers with "." whatever the user's locale. Reading accepts the commands M,
// L, H, V, C, S, Q, T, A and Z, absolute (capital) and relative (small); H and
// V give LineTo entries, S, Q and T give one cubic (three entries), A gives
// ceil(|sweep| / 90 degrees) cubics (a LineTo when a radius is 0, nothing
// when it ends at the pen), coordinate pairs after an M are lines. Writing gives one group per entry, each ending with a
// blank: "Mx,y ", "Lx,y ", "Cx1,y1 x2,y2 x,y " and "Z ", every coordinate with
// up to 15 significant digits.
//
// The Qt path behind the canvas's fills and strokes is built from the entries
// when a backend asks for it (platform/qt/qt_access.h).

#include "platform/matrix.h"
#include "platform/types.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

enum class TPathPointKind : uint8_t { MoveTo, LineTo, CurveTo, Close };

struct TPathPoint {
    TPathPointKind Kind = TPathPointKind::MoveTo;
    TPointF Point;
    friend bool operator==(const TPathPoint&, const TPathPoint&) = default;
};

class TPathData {
public:
    TPathData();
    TPathData(const TPathData& other);
    TPathData& operator=(const TPathData& other);
    TPathData(TPathData&& other) noexcept;
    TPathData& operator=(TPathData&& other) noexcept;
    ~TPathData();

    void MoveTo(TPointF p);
    void LineTo(TPointF p);
    // Stored as the equivalent cubic: three CurveTo entries.
    void QuadCurveTo(TPointF control, TPointF end);
    void CurveTo(TPointF c1, TPointF c2, TPointF end);
    // Adds a Close entry holding the start point of the open figure; nothing
    // on an empty path or right after another Close.
    void ClosePath();
    // MoveTo at the top-left corner, LineTo the other three clockwise, Close.
    void AddRectangle(const TRectF& r);
    // MoveTo at the right end of the middle line, then four quarter cubics
    // clockwise (twelve CurveTo entries), Close.
    void AddEllipse(const TRectF& r);
    // An elliptic arc about centre with radii (rx, ry), from startAngle over
    // sweepAngle degrees (0 toward +x, growing toward +y, so clockwise on the
    // screen; a negative sweep goes the other way; the sweep is limited to
    // ±360). The arc is cut into n = ceil(|sweep| / 90) equal cubics (at least
    // one): a 140-degree arc is two cubics of 70 degrees. It starts with a
    // MoveTo on an empty path or after a Close, otherwise with a LineTo to its
    // start point. Non-finite arguments add nothing.
    void AddArc(TPointF centre, TPointF radius, float startAngle, float sweepAngle);
    void Clear();
    bool IsEmpty() const { return FPoints.empty(); }

    // Entries. Points and SetPoint raise EListError for an index outside
    // 0..Count-1: callers that index by fixed numbers check Count first.
    int32_t Count() const { return int32_t(FPoints.size()); }
    const TPathPoint& Points(int32_t index) const;
    // Moves the point of an entry; its kind stays.
    void SetPoint(int32_t index, TPointF p);
    const std::vector<TPathPoint>& Entries() const { return FPoints; }
    // The entry point of the figure still open at the end (the last MoveTo's
    // point), (0, 0) when there is none.
    TPointF LastPoint() const;

    // The smallest rectangle holding every entry's point, control points of
    // the cubics included (not the exact extrema of the curves: a curve
    // always lies inside the hull of its control points, and the outlines of
    // the symbol tables keep their extremes on end points). (0, 0, 0, 0) for an
    // empty path.
    TRectF GetBounds() const;
    void Translate(float dx, float dy);
    // About the origin.
    void Scale(float sx, float sy);
    void ApplyMatrix(const TMatrix& m);
    // Scales and moves the figure so that its bounds fill r (each axis on its
    // own); nothing for an empty path or bounds without width or height.
    void FitToRect(const TRectF& r);

    // The path text of the entries (see above); empty for an empty path. A
    // coordinate that is not finite (after a transform overflowed) is written 0.
    QString Data() const;
    // Replaces the entries with those of the path text. Text that breaks off
    // (an unknown command letter, missing or malformed numbers, a number that
    // is not finite in single precision) stops the reading: the entries of the
    // commands read before it stay, one line is logged and the answer is false.
    bool SetData(const QString& text);

    // One coordinate as the path text writes it: 15 significant digits,
    // trailing zeros dropped, "." as separator; the exponent form "1.5E-6"
    // below 0.00001 and from 1E15 on.
    static QString FormatNumber(double value);

private:
    friend struct TBitmapAccess; // platform/qt/qt_access.h
    struct TImpl;
    void Changed();
    // The Qt path of the entries, built on first use after a change.
    const TImpl& QtPath() const;

    std::vector<TPathPoint> FPoints;
    TPointF FStart; // start point of the open figure
    mutable std::unique_ptr<TImpl> FImpl;
};

} // namespace mirelo
