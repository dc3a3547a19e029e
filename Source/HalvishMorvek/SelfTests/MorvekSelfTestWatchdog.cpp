/*
 * Adds up game time and measures wall time on each Advance call, and latches the first limit
 * passed together with its reason text.
 */
#include "SelfTests/MorvekSelfTestWatchdog.h"

#include "Core/Strings.h"

FMorvekSelfTestWatchdog::FMorvekSelfTestWatchdog(double InGameLimitSeconds, double InWallLimitSeconds)
    : GameLimitSeconds(InGameLimitSeconds), WallLimitSeconds(InWallLimitSeconds)
{
}

bool FMorvekSelfTestWatchdog::Advance(double GameDeltaSeconds, double WallNowSeconds)
{
    if (WallStart < 0.0)
        WallStart = WallNowSeconds;
    if (GameDeltaSeconds > 0.0)
        GameSeconds += GameDeltaSeconds;
    WallSeconds = WallNowSeconds - WallStart;
    // Both clocks are updated before this check, so their getters keep moving after a limit has
    // fired.
    if (bFired)
        return false;
    // The comparison is strict, and when both limits are passed in the same call the game-time one
    // is reported.
    if (GameLimitSeconds > 0.0 && GameSeconds > GameLimitSeconds)
        Reason = Printf("game time limit %.0f s", GameLimitSeconds);
    else if (WallLimitSeconds > 0.0 && WallSeconds > WallLimitSeconds)
        Reason = Printf("wall time limit %.0f s", WallLimitSeconds);
    else
        return false;
    bFired = true;
    return true;
}
