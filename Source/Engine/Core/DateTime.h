#pragma once
// A calendar date and time as 100-nanosecond ticks since 1970-01-01 00:00:00 of its own clock
// (UTC for UtcNow and file time stamps, the local zone for Now). Values of one kind compare and
// subtract as plain numbers, which is what change detection needs.

#include "Core/CoreTypes.h"

class FDateTime
{
public:
    static constexpr int64 TicksPerSecond = 10'000'000;

    constexpr FDateTime() = default;
    constexpr explicit FDateTime(int64 InTicks) : Ticks(InTicks) {}

    [[nodiscard]] static FDateTime Now();      // local wall clock
    [[nodiscard]] static FDateTime UtcNow();
    // The earliest time: what a missing file's time stamp reads.
    [[nodiscard]] static constexpr FDateTime MinValue() { return FDateTime(INT64_MIN); }

    [[nodiscard]] constexpr int64 GetTicks() const { return Ticks; }
    [[nodiscard]] double ToUnixSeconds() const { return double(Ticks) / double(TicksPerSecond); }

    // strftime-style format of the calendar fields; the default gives "2026.03.14-09.26.53".
    [[nodiscard]] FString ToString(const char* Format = "%Y.%m.%d-%H.%M.%S") const;

    constexpr auto operator<=>(const FDateTime&) const = default;

private:
    int64 Ticks = 0;
};
