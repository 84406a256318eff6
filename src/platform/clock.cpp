/*
 * Calendar arithmetic over TDateTime day counts, whose whole part is the date and whose fraction
 * is the time of day, together with the clocks and the random generator. The wall clock and the
 * monotonic clock each read a replaceable std::function under a mutex of its own, and fall back to
 * Qt's local time or the steady clock when none is set. TryEncodeDate and DecodeDate invert each
 * other through DaysBeforeYear, a Gregorian day count carried back to year 1.
 */
#include "platform/clock.h"

#include "platform/exceptions.h"

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

#include <time.h>

namespace mirelo::platform {

namespace {

constexpr int64_t kDaysFrom0001To18991230 = 693593; // 30 Dec 1899 counted in days from 1 Jan 0001 (day 0)

std::mutex gClockLock;
std::function<TDateTime()> gClock;

std::mutex gMonotonicLock;
std::function<int64_t()> gMonotonicClock;
// Set while a replacement is installed: the system clock is read without
// taking the lock.
std::atomic<bool> gMonotonicReplaced{false};

// The installed replacement's reading, when one is installed.
bool ReplacedMonotonic(int64_t& now)
{
    // The atomic flag spares the usual path the mutex; the function is checked again under the
    // lock because it may have been cleared in between.
    if (!gMonotonicReplaced.load(std::memory_order_acquire))
        return false;
    std::lock_guard lock(gMonotonicLock);
    if (!gMonotonicClock)
        return false;
    now = gMonotonicClock();
    return true;
}

int64_t DaysBeforeYear(int year)
{
    int64_t y = year - 1;
    // Leap days of the y full years before: every 4th year, less every 100th, plus every 400th.
    // For 2001, y = 2000 gives 730000 + 500 - 20 + 5 = 730485.
    return y * 365 + y / 4 - y / 100 + y / 400;
}

} // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12)
        return 0;
    return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (!IsValidDate(year, month, day))
        return false;
    int64_t days = DaysBeforeYear(year);
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    days += day - 1;
    // The constant makes 30 Dec 1899 zero; for 1 Jan 1900, 693595 - 693593 = 2.
    result = TDateTime(days - kDaysFrom0001To18991230);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return result;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    year = month = day = 0;
    if (!std::isfinite(value))
        return;
    // floor rather than truncation, so -0.5 (29 Dec 1899 at noon) falls on day -1.
    int64_t days = int64_t(std::floor(value)) + kDaysFrom0001To18991230; // days since 1 Jan 0001
    if (days < 0 || days >= DaysBeforeYear(10000))
        return;
    // A year has at most 366 days, so this guess never overshoots and the loop only moves forward.
    // For value 0, days = 693593 and the guess is 1896; the loop stops at 1899 with rest 363, and
    // January to November take 334, which leaves 29, so 30 December 1899.
    int y = int(days / 366) + 1;
    while (DaysBeforeYear(y + 1) <= days)
        ++y;
    int64_t rest = days - DaysBeforeYear(y);
    int m = 1;
    while (rest >= DaysInMonth(y, m)) {
        rest -= DaysInMonth(y, m);
        ++m;
    }
    year = y;
    month = m;
    day = int(rest) + 1;
}

TDateTime Now()
{
    {
        std::lock_guard lock(gClockLock);
        if (gClock)
            return gClock();
    }
    QDateTime now = QDateTime::currentDateTime();
    QDate d = now.date();
    QTime t = now.time();
    TDateTime date = EncodeDate(d.year(), d.month(), d.day());
    // Milliseconds since midnight as a fraction of 86 400 000: noon adds 0.5.
    return date + t.msecsSinceStartOfDay() / 86400000.0;
}

TDateTime Date() { return std::floor(Now()); }

void SetClockForTesting(std::function<TDateTime()> clock)
{
    std::lock_guard lock(gClockLock);
    gClock = std::move(clock);
}

int64_t MonotonicMilliseconds()
{
    int64_t now;
    if (ReplacedMonotonic(now))
        return now;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t CoarseMonotonicMilliseconds()
{
    int64_t now;
    if (ReplacedMonotonic(now))
        return now;
    timespec ts{};
    // When the coarse clock cannot be read, the precise one stands in.
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0)
        return MonotonicMilliseconds();
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SetMonotonicClockForTesting(std::function<int64_t()> clock)
{
    std::lock_guard lock(gMonotonicLock);
    gMonotonicReplaced.store(bool(clock), std::memory_order_release);
    gMonotonicClock = std::move(clock);
}

void TRandom::Randomize()
{
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    // Folds the high half of the tick count into the low one.
    FSeed = uint32_t(ticks ^ (ticks >> 32));
}

uint32_t TRandom::Next()
{
    FSeed = FSeed * 134775813u + 1u;
    return FSeed;
}

int32_t TRandom::Random(int32_t range)
{
    // Next runs before the range test, so every call advances the sequence by one step, even with
    // range 0.
    uint32_t r = Next();
    if (range <= 0)
        return 0;
    // The high 32 bits of r × range scale r into 0..range-1: r = 0x80000000 with range 10 gives 5.
    return int32_t((uint64_t(r) * uint64_t(uint32_t(range))) >> 32);
}

// Division by 2^32, so the largest state gives just under 1.
double TRandom::RandomFloat() { return double(Next()) / 4294967296.0; }

TRandom& GlobalRandom()
{
    static TRandom random;
    return random;
}

} // namespace mirelo::platform
