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
    double r = std::floor(value);
    double diff = value - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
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
