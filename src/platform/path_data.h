#pragma once

// TPathData: a figure of lines and curves to fill or stroke. The Qt path behind
// it is reached only by the platform's backends (platform/qt/qt_access.h).

#include "platform/types.h"

#include <memory>

namespace mirelo {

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
    void QuadCurveTo(TPointF control, TPointF end);
    void CurveTo(TPointF c1, TPointF c2, TPointF end);
    void ClosePath();
    void AddRectangle(const TRectF& r);
    void AddEllipse(const TRectF& r);
    void Clear();
    bool IsEmpty() const;
    TRectF GetBounds() const;

private:
    friend struct TBitmapAccess; // platform/qt/qt_access.h
    struct TImpl;
    TImpl& Impl();
    // Null for an empty path.
    std::unique_ptr<TImpl> FImpl;
};

} // namespace mirelo
