/*
 * Converts between platform paths and the list with one entry per segment, and edits that list by
 * index. PathFrom folds each cubic's three platform entries into one entry and ToPathData unfolds
 * it again; the text forms go through TPathData. Index edits ignore a bad index, while GetPoints
 * and a cut-short cubic throw EListError through RangeError.
 */
#include "equation/geometry.h"

#include "platform/exceptions.h"

namespace mirelo {

namespace {

using K = TPathPointKind;

[[noreturn]] void RangeError(int32_t index)
{
    throw EListError(QStringLiteral("Argument out of range (%1)").arg(index));
}

} // namespace

void TPathDataEx::PathFrom(const TPathData& APath)
{
    FPathData.clear();
    const int32_t n = APath.Count();
    for (int32_t i = 0; i < n;) {
        const TPathPoint& e = APath.Points(i);
        if (e.Kind == K::CurveTo) {
            // The two entries after a CurveTo are taken as second control point and end point
            // whatever their kind; with fewer left (n = 4, i = 2) it throws with index 4, keeping
            // the entries already pushed.
            if (i + 2 >= n)
                RangeError(i + 2);
            FPathData.push_back(TPathPointEx::CreateCurve(e.Point, APath.Points(i + 1).Point, APath.Points(i + 2).Point));
            i += 3;
        } else {
            FPathData.push_back(TPathPointEx::Create(e.Kind, e.Point));
            ++i;
        }
    }
}

QString TPathDataEx::Data() const
{
    return ToPathData().Data();
}

bool TPathDataEx::SetData(const QString& text)
{
    TPathData path;
    const bool ok = path.SetData(text);
    PathFrom(path);
    return ok;
}

TPathPointEx TPathDataEx::GetPoints(int32_t Index) const
{
    if (!InRange(Index))
        RangeError(Index);
    return FPathData[size_t(Index)];
}

void TPathDataEx::MovePointTo(int32_t AIndex, TPointF Pt)
{
    if (!InRange(AIndex))
        return;
    const TPointF p = FPathData[size_t(AIndex)].Point;
    // Going through the relative move carries a cubic's control points by the same delta as its
    // end point.
    MoveRelPointTo(AIndex, Pt.X - p.X, Pt.Y - p.Y);
}

void TPathDataEx::MoveRelPointTo(int32_t AIndex, float Dx, float Dy)
{
    if (!InRange(AIndex))
        return;
    TPathPointEx& e = FPathData[size_t(AIndex)];
    e.Point = { e.Point.X + Dx, e.Point.Y + Dy };
    if (e.Kind == K::CurveTo) {
        e.CtrPoint1 = { e.CtrPoint1.X + Dx, e.CtrPoint1.Y + Dy };
        e.CtrPoint2 = { e.CtrPoint2.X + Dx, e.CtrPoint2.Y + Dy };
    }
}

void TPathDataEx::Delete(int32_t AIndex)
{
    if (InRange(AIndex))
        FPathData.erase(FPathData.begin() + AIndex);
}

void TPathDataEx::AddLinePoint(TPointF Pt) { FPathData.push_back(TPathPointEx::Create(K::LineTo, Pt)); }

void TPathDataEx::InsertLinePoint(int32_t AIndex, TPointF Pt)
{
    if (!InRange(AIndex))
        return;
    // A cubic turned into a LineTo keeps its control points in the entry, but ToPathData writes
    // only its Point.
    FPathData[size_t(AIndex)].Kind = K::LineTo;
    FPathData.insert(FPathData.begin() + AIndex + 1, TPathPointEx::Create(K::LineTo, Pt));
}

TPathData TPathDataEx::ToPathData() const
{
    TPathData path;
    for (const TPathPointEx& e : FPathData) {
        switch (e.Kind) {
        case K::MoveTo:
            path.MoveTo(e.Point);
            break;
        case K::LineTo:
            path.LineTo(e.Point);
            break;
        case K::CurveTo:
            path.CurveTo(e.CtrPoint1, e.CtrPoint2, e.Point);
            break;
        // A Close entry's stored Point is not written.
        case K::Close:
            path.ClosePath();
            break;
        }
    }
    return path;
}

} // namespace mirelo
