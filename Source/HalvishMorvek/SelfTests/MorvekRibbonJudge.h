#pragma once
// FMorvekRibbonJudge: the ending test's verdicts on the false victory's four-dimensional ribbons,
// apart from any director so that they can be tried on made-up curves. The moments are the music
// box's notes and then the break, in seconds of the ending clock; fewer than three moments never
// pass (the rule is that each beat outdoes the last, which needs at least two steps).

#include "Core/CoreTypes.h"

#include <functional>
#include <vector>

struct FMorvekRibbonJudge
{
    // The ribbons' reach "in" and wiggle at an ending time (seconds).
    using FStateAt = std::function<void(float T, float& OutIn, float& OutWiggle)>;
    // The ribbons' own animation clock (seconds) at an ending time.
    using FClockAt = std::function<float(float T)>;

    // The moments judged: every note before the break, then the break.
    [[nodiscard]] static std::vector<float> Moments(const std::vector<float>& NoteSeconds, float BreakSeconds);
    // "note 1 " .. "note N ", then "break ": the label of moment Index of Count.
    [[nodiscard]] static FString MomentLabel(size_t Index, size_t Count);

    // Darting: over [m, m + 0.7) sampled every 0.02 s, the largest reach and wiggle after each
    // moment; passes with more than two moments when both grow by more than 0.05 from each moment
    // to the next (the first above 0.05). Detail "note 1 0.38 in, wiggle 0.35; ...".
    [[nodiscard]] static bool JudgeDarting(const std::vector<float>& MomentSeconds, const FStateAt& State, FString& OutDetail);

    // Turning: the lurch after each moment (the clock's gain over LurchSeconds beyond real time)
    // grows by more than 0.05 each time (the first above 0.05); the clock's largest step over
    // 0.01 s from SilenceSeconds to LeaveSeconds stays below 0.07 s; and from 1.5 s to 3 s after
    // LineStart it runs backwards by more than 0.5 s.
    [[nodiscard]] static bool JudgeTurning(const std::vector<float>& MomentSeconds, const FClockAt& Clock, float LurchSeconds,
                                           float SilenceSeconds, float LeaveSeconds, float LineStart, FString& OutDetail);
};
