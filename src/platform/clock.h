#pragma once

// Calendar dates as TDateTime (days since 30 December 1899), the system clock
// and the random source. The clock and the random source can be replaced by
// tests.

#include "platform/types.h"

#include <cstdint>
#include <functional>

namespace mirelo::platform {

bool IsLeapYear(int year);
// Days in the month, 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// The date at midnight; false when year, month and day form no calendar date
// (year 1 to 9999, Gregorian leap years).
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
// As TryEncodeDate; raises EConvertError for a combination that is no date.
TDateTime EncodeDate(int year, int month, int day);
// Year, month and day of a date value (time of day ignored). Values outside
// years 1 to 9999 give zeros.
void DecodeDate(TDateTime value, int& year, int& month, int& day);

// The current local date and time, from the installed clock.
TDateTime Now();
// Today's date at midnight.
TDateTime Date();
// Replaces the clock; an empty function restores the system clock.
void SetClockForTesting(std::function<TDateTime()> clock);

// Milliseconds on a clock that never goes back (not the time of day: midnight,
// daylight-saving and clock changes do not move it). Everything that measures a
// duration (presses, taps, animations) reads this one.
int64_t MonotonicMilliseconds();
// The same clock read cheaply, a few milliseconds behind at most (the
// system's tick): for deadlines checked very often, such as the scripts'
// time budget.
int64_t CoarseMonotonicMilliseconds();
// Replaces the monotonic clock; an empty function restores the system's.
// platform::TManualTimers installs one for the timers it drives.
void SetMonotonicClockForTesting(std::function<int64_t()> clock);

// A linear congruential generator with a 32-bit state (seed × 134775813 + 1),
// so that a seeded run repeats exactly.
class TRandom {
public:
    explicit TRandom(uint32_t seed = 0)
        : FSeed(seed)
    {
    }

    void SetSeed(uint32_t seed) { FSeed = seed; }
    uint32_t Seed() const { return FSeed; }
    // Seeds from the clock.
    void Randomize();
    // 0 <= result < range; 0 when range <= 0.
    int32_t Random(int32_t range);
    // 0 <= result < 1.
    double RandomFloat();

private:
    uint32_t Next();

    uint32_t FSeed;
};

// The process-wide random source of the user-interface thread.
TRandom& GlobalRandom();

} // namespace mirelo::platform
