#pragma once

// Small value types shared by every layer: points, sizes, rectangles and the
// two colour forms. Rectangles keep Left, Top, Right and Bottom as the content
// formats do; Width and Height are derived.

#include <cstdint>

class QPoint;
class QPointF;
class QRect;
class QRectF;
class QSizeF;

namespace mirelo {

// Red in bits 0-7, green 8-15, blue 16-23, bits 24-31 zero.
using TColor = uint32_t;
// Blue in bits 0-7, green 8-15, red 16-23, alpha 24-31 (QRgb has the same layout).
using TAlphaColor = uint32_t;

// Days since 30 December 1899, time of day as the fraction.
using TDateTime = double;

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Width and height in whole pixels.
struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

struct TPointF {
    float X = 0;
    float Y = 0;
    friend bool operator==(const TPointF&, const TPointF&) = default;
    QPointF ToQt() const;
};

struct TSizeF {
    float Width = 0;
    float Height = 0;
    friend bool operator==(const TSizeF&, const TSizeF&) = default;
    QSizeF ToQt() const;
};

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
    QRect ToQt() const;
};

struct TRectF {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;

    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    void Offset(float dx, float dy)
    {
        Left += dx;
        Right += dx;
        Top += dy;
        Bottom += dy;
    }
    friend bool operator==(const TRectF&, const TRectF&) = default;
    QRectF ToQt() const;
    static TRectF FromQt(const QRectF& r);
};

} // namespace mirelo
