#pragma once

// Arithmetic helpers with the rounding and truncation rules of the content
// formats. Never use std::round or an unchecked float-to-int cast on values
// that come from content.

#include <cmath>
#include <cstdint>
#include <limits>

namespace mirelo {

// Nearest integer with halves to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2,
// -0.5 -> 0). NaN gives 0; values beyond the result type saturate.
template<typename Int = int32_t>
constexpr Int RoundTo(double value)
{
    if (std::isnan(value))
        return 0;
    // Below 2^52 in size, adding 2^52 leaves no fraction bits: the sum is
    // rounded to the nearest integer, halves to even (the default rounding
    // mode), and taking 2^52 away again is exact. Larger values are whole.
    constexpr double kShift = 4503599627370496.0; // 2^52
    double r = value;
    if (value >= 0 && value < kShift)
        r = (value + kShift) - kShift;
    else if (value < 0 && value > -kShift)
        r = (value - kShift) + kShift;
    if (r <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (r >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return Int(r);
}

inline int32_t Round(double value) { return RoundTo<int32_t>(value); }
inline int64_t Round64(double value) { return RoundTo<int64_t>(value); }

// Truncation toward zero, NaN to 0, saturating.
template<typename Int = int32_t>
constexpr Int TruncTo(double value)
{
    if (std::isnan(value))
        return 0;
    double t = std::trunc(value);
    if (t <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (t >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return Int(t);
}

inline int32_t Trunc(double value) { return TruncTo<int32_t>(value); }
inline int64_t Trunc64(double value) { return TruncTo<int64_t>(value); }

template<typename T>
constexpr T EnsureRange(T value, T low, T high)
{
    return value < low ? low : (value > high ? high : value);
}

// a * b and a + b for sizes read from files; false when the result overflows.
inline bool CheckedMul(uint64_t a, uint64_t b, uint64_t& result)
{
    return !__builtin_mul_overflow(a, b, &result);
}

inline bool CheckedAdd(uint64_t a, uint64_t b, uint64_t& result)
{
    return !__builtin_add_overflow(a, b, &result);
}

} // namespace mirelo
