/*
 * Judges sampled curves against fixed thresholds and writes the measured numbers into a detail
 * string. Moments builds the list of times that both judges take; each reduces every moment to a
 * peak or a lurch and hands the series to GrowsEachTime. JudgeTurning also checks the clock's
 * smoothness and its rewind.
 */
#include "SelfTests/MorvekRibbonJudge.h"

#include "Core/Strings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float DartWindowSeconds = 0.7f;
constexpr float DartSampleSeconds = 0.02f;
constexpr float MinGrowth = 0.05f;
constexpr float ClockStepSeconds = 0.01f;
constexpr float MaxClockStep = 0.07f;
constexpr float MinRewind = 0.5f;

FString Join(const std::vector<FString>& Parts, const char* Separator)
{
    FString Out;
    for (size_t I = 0; I < Parts.size(); ++I)
        Out += (I ? FString(Separator) : FString()) + Parts[I];
    return Out;
}

// Each value above the one before by more than MinGrowth, the first above MinGrowth.
bool GrowsEachTime(const std::vector<float>& Values)
{
    float Previous = 0.0f;
    for (const float Value : Values)
    {
        // Peaks of 0.10, 0.20 and 0.24 fail at the last, which needs more than 0.25. Written as a
        // negated test so that a NaN fails too.
        if (!(Value > Previous + MinGrowth))
            return false;
        Previous = Value;
    }
    return true;
}
}

std::vector<float> FMorvekRibbonJudge::Moments(const std::vector<float>& NoteSeconds, float BreakSeconds)
{
    std::vector<float> Out;
    // A note at exactly the break is dropped, so the break is not judged twice.
    for (const float Note : NoteSeconds)
        if (Note < BreakSeconds)
            Out.push_back(Note);
    Out.push_back(BreakSeconds);
    return Out;
}

FString FMorvekRibbonJudge::MomentLabel(size_t Index, size_t Count)
{
    return Index + 1 == Count ? FString("break ") : Printf("note %d ", int32(Index + 1));
}

bool FMorvekRibbonJudge::JudgeDarting(const std::vector<float>& MomentSeconds, const FStateAt& State, FString& OutDetail)
{
    std::vector<float> Reach, Wiggle;
    std::vector<FString> Parts;
    // 0.7 / 0.02 gives 35 samples, the last at 0.68 s; rounding keeps that count even if the float
    // quotient falls just short.
    const int32 Samples = int32(std::lround(DartWindowSeconds / DartSampleSeconds));
    for (size_t J = 0; J < MomentSeconds.size(); ++J)
    {
        float MaxIn = 0.0f, MaxWiggle = 0.0f;
        // With an empty State no sample is taken, the peaks stay 0 and the growth test fails.
        for (int32 K = 0; K < Samples && State; ++K)
        {
            float In = 0.0f, W = 0.0f;
            State(MomentSeconds[J] + float(K) * DartSampleSeconds, In, W);
            MaxIn = std::max(MaxIn, In);
            MaxWiggle = std::max(MaxWiggle, W);
        }
        Reach.push_back(MaxIn);
        Wiggle.push_back(MaxWiggle);
        Parts.push_back(Printf("%s%.2f in, wiggle %.2f", MomentLabel(J, MomentSeconds.size()).c_str(), MaxIn, MaxWiggle));
    }
    OutDetail = Join(Parts, "; ");
    return MomentSeconds.size() > 2 && GrowsEachTime(Reach) && GrowsEachTime(Wiggle);
}

bool FMorvekRibbonJudge::JudgeTurning(const std::vector<float>& MomentSeconds, const FClockAt& Clock, float LurchSeconds,
                                      float SilenceSeconds, float LeaveSeconds, float LineStart, FString& OutDetail)
{
    if (!Clock)
    {
        OutDetail.clear();
        return false;
    }
    std::vector<float> Lurches;
    std::vector<FString> Parts;
    for (size_t J = 0; J < MomentSeconds.size(); ++J)
    {
        const float M = MomentSeconds[J];
        // If the clock goes from 10.0 to 10.9 while LurchSeconds is 0.5, the lurch is 0.4 s; a
        // clock at normal speed gives 0.
        const float Lurch = Clock(M + LurchSeconds) - Clock(M) - LurchSeconds;
        Lurches.push_back(Lurch);
        Parts.push_back(Printf("%s+%.2fs", MomentLabel(J, MomentSeconds.size()).c_str(), Lurch));
    }
    float LargestStep = 0.0f;
    // Rounded up so that a partial last step is still covered; it may reach slightly past
    // LeaveSeconds.
    const int32 Steps = int32(std::ceil((LeaveSeconds - SilenceSeconds) / ClockStepSeconds));
    for (int32 K = 0; K < Steps; ++K)
    {
        const float T = SilenceSeconds + float(K) * ClockStepSeconds;
        // The absolute value makes a backward jump count as much as a forward one.
        LargestStep = std::max(LargestStep, std::fabs(Clock(T + ClockStepSeconds) - Clock(T)));
    }
    // A clock at normal speed gives +1.5 here; the verdict needs less than -0.5.
    const float Rewind = Clock(LineStart + 3.0f) - Clock(LineStart + 1.5f);
    OutDetail = Printf("%s; largest step in 1/100 s: %.3fs; 1.5 s to 3 s into her line: %+.2fs", Join(Parts, ", ").c_str(), LargestStep,
                       Rewind);
    return MomentSeconds.size() > 2 && GrowsEachTime(Lurches) && LargestStep < MaxClockStep && Rewind < -MinRewind;
}
