// The ending test's verdicts on the ribbons, tried on made-up curves: a darting that grows with
// each beat passes, one that stalls or has too few beats fails; the turning's lurches must grow,
// the clock must never jump and must run backwards once her line has begun.

#include "SelfTests/MorvekRibbonJudge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A pulse of the given reach and wiggle for 0.3 s after each moment, nothing between.
FMorvekRibbonJudge::FStateAt Pulses(std::vector<float> Moments, std::vector<float> Reach, std::vector<float> Wiggle)
{
    return [=](float T, float& In, float& W) {
        In = W = 0.0f;
        for (size_t J = 0; J < Moments.size(); ++J)
            if (T >= Moments[J] && T < Moments[J] + 0.3f)
            {
                In = Reach[J];
                W = Wiggle[J];
            }
    };
}

// Real time plus a smooth gain of Lurch[j] over 0.7 s after each moment, then a smooth rewind of
// Rewind seconds over 2 s from LineStart + 1.
FMorvekRibbonJudge::FClockAt Lurching(std::vector<float> Moments, std::vector<float> Lurch, float LineStart, float Rewind)
{
    return [=](float T) {
        float Clock = T;
        for (size_t J = 0; J < Moments.size(); ++J)
            Clock += Lurch[J] * std::clamp((T - Moments[J]) / 0.7f, 0.0f, 1.0f);
        return Clock - (Rewind + 2.0f) * std::clamp((T - LineStart - 1.0f) / 2.0f, 0.0f, 1.0f);
    };
}
}

TEST(RibbonJudge, MomentsAreTheNotesBeforeTheBreakThenTheBreak)
{
    EXPECT_EQ(FMorvekRibbonJudge::Moments({10.3f, 11.1f, 12.1f}, 13.25f), (std::vector<float>{10.3f, 11.1f, 12.1f, 13.25f}));
    // A note at or after the break is no moment of its own.
    EXPECT_EQ(FMorvekRibbonJudge::Moments({10.3f, 14.0f}, 13.25f), (std::vector<float>{10.3f, 13.25f}));
    EXPECT_EQ(FMorvekRibbonJudge::Moments({}, 13.25f), (std::vector<float>{13.25f}));
}

TEST(RibbonJudge, DartingMustGrowAtEveryMoment)
{
    struct FCase
    {
        const char* Name;
        std::vector<float> Moments, Reach, Wiggle;
        bool bPass;
    };
    const FCase Cases[] = {
        {"growing", {1, 2, 3, 4}, {0.4f, 0.6f, 0.9f, 1.4f}, {0.3f, 0.8f, 1.2f, 1.8f}, true},
        {"two notes and the break", {1, 2, 4}, {0.4f, 0.6f, 1.4f}, {0.3f, 0.8f, 1.8f}, true},
        {"one note and the break", {1, 4}, {0.4f, 1.4f}, {0.3f, 1.8f}, false},
        {"reach stalls", {1, 2, 3, 4}, {0.4f, 0.6f, 0.63f, 1.4f}, {0.3f, 0.8f, 1.2f, 1.8f}, false},
        {"wiggle falls at the break", {1, 2, 3, 4}, {0.4f, 0.6f, 0.9f, 1.4f}, {0.3f, 0.8f, 1.2f, 1.1f}, false},
        {"first too faint", {1, 2, 3, 4}, {0.04f, 0.6f, 0.9f, 1.4f}, {0.3f, 0.8f, 1.2f, 1.8f}, false},
    };
    for (const FCase& C : Cases)
    {
        FString Detail;
        EXPECT_EQ(FMorvekRibbonJudge::JudgeDarting(C.Moments, Pulses(C.Moments, C.Reach, C.Wiggle), Detail), C.bPass) << C.Name << ": " << Detail;
    }
    FString Detail;
    (void)FMorvekRibbonJudge::JudgeDarting({1, 2, 4}, Pulses({1, 2, 4}, {0.4f, 0.6f, 1.4f}, {0.3f, 0.8f, 1.8f}), Detail);
    EXPECT_EQ(Detail, "note 1 0.40 in, wiggle 0.30; note 2 0.60 in, wiggle 0.80; break 1.40 in, wiggle 1.80");
    // The peak is found anywhere in the 0.7 s after the moment, not only at it.
    const auto Late = [](float T, float& In, float& W) { In = W = (std::fmod(T, 1.0f) > 0.6f && std::fmod(T, 1.0f) < 0.65f) ? T / 4.0f : 0.0f; };
    EXPECT_TRUE(FMorvekRibbonJudge::JudgeDarting({1, 2, 3}, Late, Detail)) << Detail;
    EXPECT_FALSE(FMorvekRibbonJudge::JudgeDarting({1, 2, 3}, nullptr, Detail));
}

TEST(RibbonJudge, TurningLurchesMoreEachTimeNeverJumpsAndRunsBackInHerLine)
{
    const std::vector<float> Moments = {10, 11, 12, 13};
    const float LineStart = 15.0f;
    struct FCase
    {
        const char* Name;
        std::vector<float> Moments, Lurch;
        float Rewind;
        bool bPass;
    };
    const FCase Cases[] = {
        {"growing lurches, rewinding", Moments, {0.3f, 0.6f, 0.9f, 1.5f}, 1.0f, true},
        {"a lurch no larger than the last", Moments, {0.3f, 0.6f, 0.6f, 1.5f}, 1.0f, false},
        {"no lurch at the first note", Moments, {0.0f, 0.6f, 0.9f, 1.5f}, 1.0f, false},
        {"no rewind in her line", Moments, {0.3f, 0.6f, 0.9f, 1.5f}, -0.5f, false},
        {"two moments only", {10, 13}, {0.3f, 1.5f}, 1.0f, false},
    };
    for (const FCase& C : Cases)
    {
        FString Detail;
        EXPECT_EQ(FMorvekRibbonJudge::JudgeTurning(C.Moments, Lurching(C.Moments, C.Lurch, LineStart, C.Rewind), 0.7f, 9.0f, 23.0f, LineStart, Detail),
                  C.bPass)
            << C.Name << ": " << Detail;
    }
    // A clock that jumps by a tenth of a second in one step fails however well it lurches.
    const FMorvekRibbonJudge::FClockAt Smooth = Lurching(Moments, {0.3f, 0.6f, 0.9f, 1.5f}, LineStart, 1.0f);
    const FMorvekRibbonJudge::FClockAt Jumping = [&](float T) { return Smooth(T) + (T >= 20.0f ? 0.1f : 0.0f); };
    FString Detail;
    EXPECT_FALSE(FMorvekRibbonJudge::JudgeTurning(Moments, Jumping, 0.7f, 9.0f, 23.0f, LineStart, Detail)) << Detail;
    EXPECT_NE(Detail.find("largest step in 1/100 s: 0.1"), FString::npos) << Detail;
    EXPECT_TRUE(FMorvekRibbonJudge::JudgeTurning(Moments, Smooth, 0.7f, 9.0f, 23.0f, LineStart, Detail));
    EXPECT_EQ(Detail.substr(0, Detail.find(';')), "note 1 +0.30s, note 2 +0.60s, note 3 +0.90s, break +1.50s");
    EXPECT_FALSE(FMorvekRibbonJudge::JudgeTurning(Moments, nullptr, 0.7f, 9.0f, 23.0f, LineStart, Detail));
}
