#include "platform/path_data.h"

#include "platform/qt/qt_access.h"

namespace mirelo {

TPathData::TPathData() = default;

TPathData::TPathData(const TPathData& other)
    : FImpl(other.FImpl ? std::make_unique<TImpl>(*other.FImpl) : nullptr)
{
}

TPathData& TPathData::operator=(const TPathData& other)
{
    if (this != &other)
        FImpl = other.FImpl ? std::make_unique<TImpl>(*other.FImpl) : nullptr;
    return *this;
}

TPathData::TPathData(TPathData&& other) noexcept = default;
TPathData& TPathData::operator=(TPathData&& other) noexcept = default;
TPathData::~TPathData() = default;

TPathData::TImpl& TPathData::Impl()
{
    if (!FImpl)
        FImpl = std::make_unique<TImpl>();
    return *FImpl;
}

void TPathData::MoveTo(TPointF p) { Impl().Path.moveTo(p.X, p.Y); }

void TPathData::LineTo(TPointF p) { Impl().Path.lineTo(p.X, p.Y); }

void TPathData::QuadCurveTo(TPointF control, TPointF end) { Impl().Path.quadTo(control.X, control.Y, end.X, end.Y); }

void TPathData::CurveTo(TPointF c1, TPointF c2, TPointF end) { Impl().Path.cubicTo(c1.X, c1.Y, c2.X, c2.Y, end.X, end.Y); }

void TPathData::ClosePath() { Impl().Path.closeSubpath(); }

void TPathData::AddRectangle(const TRectF& r) { Impl().Path.addRect(r.ToQt()); }

void TPathData::AddEllipse(const TRectF& r) { Impl().Path.addEllipse(r.ToQt()); }

void TPathData::Clear() { FImpl.reset(); }

bool TPathData::IsEmpty() const { return !FImpl || FImpl->Path.isEmpty(); }

TRectF TPathData::GetBounds() const { return FImpl ? TRectF::FromQt(FImpl->Path.boundingRect()) : TRectF {}; }

} // namespace mirelo
