#pragma once
// FMorvekSelfTestWatchdog: the two limits of a self-test run, a game-time limit (seconds of the
// frames' deltas, exact under -FixedFPS) and a wall-time limit (real seconds, for frames that take
// far longer than they should). It fires once, on the first call past either limit; the run then
// records its failure and ends. The clocks are passed in, so tests drive it with fake ones.

#include "Core/CoreTypes.h"

class FMorvekSelfTestWatchdog
{
public:
    FMorvekSelfTestWatchdog() = default;
    // A limit of 0 or less is off.
    FMorvekSelfTestWatchdog(double InGameLimitSeconds, double InWallLimitSeconds);

    // One frame: GameDeltaSeconds of game time, WallNowSeconds on a monotonic wall clock (the
    // first call sets its start). True on the one call on which a limit is first passed.
    bool Advance(double GameDeltaSeconds, double WallNowSeconds);

    [[nodiscard]] bool HasFired() const { return bFired; }
    [[nodiscard]] double GetGameSeconds() const { return GameSeconds; }
    [[nodiscard]] double GetWallSeconds() const { return WallSeconds; }
    // Which limit fired ("game time limit 240 s" or "wall time limit 960 s"); empty before.
    [[nodiscard]] const FString& GetReason() const { return Reason; }

    double GameLimitSeconds = 0.0;
    double WallLimitSeconds = 0.0;

private:
    double GameSeconds = 0.0;
    double WallSeconds = 0.0;
    double WallStart = -1.0;
    bool bFired = false;
    FString Reason;
};
