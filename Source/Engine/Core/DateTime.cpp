/*
 * Reads the system clock into ticks and formats ticks as text. Now adds the zone offset to the
 * ticks themselves, so ToString can use gmtime_r for UTC and local values alike.
 */
#include "Core/DateTime.h"

#include <chrono>
#include <ctime>

FDateTime FDateTime::UtcNow()
{
    using namespace std::chrono;
    const auto Since = system_clock::now().time_since_epoch();
    return FDateTime(duration_cast<duration<int64, std::ratio<1, TicksPerSecond>>>(Since).count());
}

FDateTime FDateTime::Now()
{
    const FDateTime Utc = UtcNow();
    const std::time_t Seconds = std::time_t(Utc.Ticks / TicksPerSecond);
    std::tm Local{};
    localtime_r(&Seconds, &Local);
    return FDateTime(Utc.Ticks + int64(Local.tm_gmtoff) * TicksPerSecond);
}

FString FDateTime::ToString(const char* Format) const
{
    // Division rounds toward zero, so times before 1970 need a step down: -1 tick becomes second
    // -1 (23:59:59), not 0.
    int64 Seconds = Ticks / TicksPerSecond;
    if (Ticks % TicksPerSecond < 0)
        --Seconds;
    const std::time_t T = std::time_t(Seconds);
    std::tm Fields{};
    gmtime_r(&T, &Fields);
    char Buffer[128];
    const size_t Len = std::strftime(Buffer, sizeof(Buffer), Format ? Format : "", &Fields);
    return FString(Buffer, Len);
}
