// The demo reel's step runner, its three lists, its steering and defence rules and its files' text.

#include "SelfTests/MorvekDemoReelActor.h"
#include "SelfTests/MorvekReelLists.h"
#include "SelfTests/MorvekReelRunner.h"
#include "SelfTests/MorvekReelSteering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Plays Runner at a fixed step from 0 to Until seconds; returns the world times at which each step ran.
std::vector<float> Play(FMorvekReelRunner& Runner, float Until, float Step = 0.01f)
{
    std::vector<float> RanAt;
    // Counted before play starts, so steps that an action adds later are not wrapped and leave no
    // time in the result.
    const size_t Count = Runner.Steps.size();
    for (size_t I = 0; I < Count; ++I)
    {
        // A copy of the step's own action: the slot is overwritten next, and a wrapper that looked
        // it up there would call itself without end.
        auto Inner = Runner.Steps[I].Action;
        // The wrapper stays in the runner and refers to this call's RanAt, so a runner goes
        // through Play once and is not advanced afterwards.
        Runner.Steps[I].Action = [&RanAt, &Runner, Inner] {
            RanAt.push_back(Runner.StepClock);
            if (Inner)
                Inner();
        };
    }
    Runner.Begin(0.0f);
    // The time is multiplied out instead of summed, so rounding does not pile up. The 1e-4 keeps
    // the frame that falls on Until: 10 s at 0.01 s plays frames 0 to 1000.
    for (int32 Frame = 0; Frame * Step <= Until + 1e-4f; ++Frame)
        if (Runner.Advance(float(Frame) * Step))
            break;
    return RanAt;
}

// The cues as runner steps, every wait answered by Waits (the same for all kinds).
FMorvekReelRunner RunnerOf(const std::vector<FMorvekReelCue>& Cues, const bool& bWaitHolds)
{
    FMorvekReelRunner Runner;
    for (const FMorvekReelCue& Cue : Cues)
    {
        // Left empty for a cue without a wait, so its delay alone holds the step. Other waits read
        // the caller's bool by reference whenever they are asked, so it must be a named variable
        // that outlives the runner.
        std::function<bool()> Wait;
        if (Cue.Wait != EMorvekReelWait::None)
            Wait = [&bWaitHolds] { return bWaitHolds; };
        Runner.AddStep(Cue.DelaySeconds, {}, Wait, Cue.LimitSeconds);
    }
    return Runner;
}

int32 CountDo(const std::vector<FMorvekReelCue>& Cues, EMorvekReelDo Do)
{
    int32 N = 0;
    for (const FMorvekReelCue& Cue : Cues)
        N += Cue.Do == Do ? 1 : 0;
    return N;
}

std::vector<FString> TextsOf(const std::vector<FMorvekReelCue>& Cues, EMorvekReelDo Do)
{
    // Keeps list order and repeats, so comparing the result with a wanted list also checks the
    // order of the cues.
    std::vector<FString> Out;
    for (const FMorvekReelCue& Cue : Cues)
        if (Cue.Do == Do)
            Out.push_back(Cue.Text);
    return Out;
}
}

TEST(DemoReelRunner, AStepRunsAfterItsDelayOnceItsWaitHoldsOrTimesOut)
{
    bool bReady = false;
    FMorvekReelRunner Runner;
    // Each delay counts from the step before. The second step is due at 1.5 s, finds the flag down
    // and gives up 2.0 s later at 3.5; the third could wait until 9.5, but the flag goes up at
    // 5.0.
    Runner.AddStep(1.0f, {});
    Runner.AddStep(0.5f, {}, [&bReady] { return bReady; }, 2.0f);   // times out: runs at 1.0 + 2.5
    Runner.AddStep(0.0f, {}, [&bReady] { return bReady; }, 6.0f);   // waits for the flag
    Runner.AddStep(0.2f, {});
    std::vector<float> RanAt;
    Runner.Begin(0.0f);
    // Ten seconds of frames bound the loop, so a runner that hangs fails the size check below
    // instead of blocking the test.
    for (int32 Frame = 0; Frame <= 1000 && !Runner.IsDone(); ++Frame)
    {
        const float Now = float(Frame) * 0.01f;
        // Set before Advance, so the frame at 5.0 s already sees the flag up.
        bReady = Now >= 5.0f;
        // StepIndex is the next step to run, so the steps from the old index up to the new one are
        // those that ran in this frame.
        const int32 Before = Runner.StepIndex;
        Runner.Advance(Now);
        for (int32 I = Before; I < Runner.StepIndex; ++I)
            RanAt.push_back(Now);
    }
    ASSERT_EQ(RanAt.size(), 4u);
    EXPECT_NEAR(RanAt[0], 1.0f, 0.011f);
    EXPECT_NEAR(RanAt[1], 3.5f, 0.011f);
    EXPECT_NEAR(RanAt[2], 5.0f, 0.011f);
    EXPECT_NEAR(RanAt[3], 5.2f, 0.011f);
}

TEST(DemoReelRunner, StepsDueTogetherRunInOneFrameAndAnActionMayAddSteps)
{
    FMorvekReelRunner Runner;
    int32 Ran = 0;
    Runner.AddStep(0.0f, [&] { ++Ran; });
    Runner.AddStep(0.0f, [&] {
        ++Ran;
        // Growing the list while its step runs must not break the runner.
        for (int32 I = 0; I < 64; ++I)
            Runner.AddStep(0.0f, [&] { ++Ran; });
    });
    // In the list before Begin, so the 64 steps added during play land behind it and its 0.3 s
    // holds them back too; the first Advance therefore runs two steps, not 66.
    Runner.AddStep(0.3f, [&] { ++Ran; });
    // A start other than zero shows that delays count from the time given to Begin.
    Runner.Begin(10.0f);
    EXPECT_FALSE(Runner.Advance(10.0f));
    EXPECT_EQ(Ran, 2);
    EXPECT_EQ(Runner.StepIndex, 2);
    EXPECT_FALSE(Runner.Advance(10.29f));
    EXPECT_TRUE(Runner.Advance(10.3f));
    EXPECT_EQ(Ran, 67);
    EXPECT_TRUE(Runner.IsDone());
}

TEST(DemoReelLists, TheThreeListsHoldTheirStepsInOrder)
{
    const std::vector<FMorvekReelCue> Shot = FMorvekReelLists::ShotList();
    const std::vector<FMorvekReelCue> Attack = FMorvekReelLists::AttackList();
    const std::vector<FMorvekReelCue> Hazard = FMorvekReelLists::HazardList();
    EXPECT_EQ(Shot.size(), 45u);
    EXPECT_EQ(Attack.size(), 114u);
    EXPECT_EQ(Hazard.size(), 51u);

    // The shot list ends the reel itself; the others end on an empty step, after their opening message.
    EXPECT_EQ(Shot.back().Do, EMorvekReelDo::Finish);
    EXPECT_EQ(CountDo(Shot, EMorvekReelDo::Finish), 1);
    EXPECT_EQ(CountDo(Shot, EMorvekReelDo::Strike), 12);
    EXPECT_EQ(TextsOf(Shot, EMorvekReelDo::StartAttack),
              (std::vector<FString>{"B01_sheltering_sweep", "B30_claw_barrage", "B02_cradle_breaker", "B01_sheltering_sweep", "B09_fourth_note"}));
    for (const auto* List : {&Attack, &Hazard})
    {
        EXPECT_EQ(List->front().Do, EMorvekReelDo::TitleMessage);
        EXPECT_FLOAT_EQ(List->front().DelaySeconds, 1.2f);
        EXPECT_EQ(List->back().Do, EMorvekReelDo::Nothing);
        EXPECT_FLOAT_EQ(List->back().DelaySeconds, 2.0f);
        EXPECT_EQ(CountDo(*List, EMorvekReelDo::Finish), 0);
    }

    // The wanted values come from the rows themselves: each row must give one title and one
    // attack, in row order. A new row needs no change here, only in the step count above.
    std::vector<FString> AttackIDs, Titles;
    for (const FMorvekReelAttackRow& Row : FMorvekReelLists::AttackRows())
    {
        AttackIDs.push_back(Row.AttackID);
        Titles.push_back(Row.Title);
    }
    EXPECT_EQ(TextsOf(Attack, EMorvekReelDo::StartAttack), AttackIDs);
    EXPECT_EQ(TextsOf(Attack, EMorvekReelDo::ShowTitle), Titles);
    EXPECT_EQ(CountDo(Attack, EMorvekReelDo::RequestHazard), 0);
    EXPECT_EQ(TextsOf(Hazard, EMorvekReelDo::RequestHazard),
              (std::vector<FString>{"ClawsEmerge", "ClawSlam", "ClawBarrage", "Wave", "ClawSlam", "ClawSlam", "ClawSlam", "ClawSlam"}));
    EXPECT_EQ(TextsOf(Hazard, EMorvekReelDo::StartAttack).size(), 8u);
}

TEST(DemoReelLists, CardsAndStrikesCarryTheirDelaysWaitsAndLimits)
{
    struct FExpect
    {
        float Delay;
        EMorvekReelWait Wait;
        float Limit;
        EMorvekReelDo Do;
    };
    using W = EMorvekReelWait;
    using D = EMorvekReelDo;
    // The size check guards the indexing below. As an ASSERT inside a lambda it leaves only the
    // lambda, so the checks of the other cards still run.
    const auto Check = [](const std::vector<FMorvekReelCue>& Got, const std::vector<FExpect>& Want, const char* What) {
        ASSERT_EQ(Got.size(), Want.size()) << What;
        for (size_t I = 0; I < Want.size(); ++I)
        {
            EXPECT_FLOAT_EQ(Got[I].DelaySeconds, Want[I].Delay) << What << " step " << I;
            EXPECT_EQ(Got[I].Wait, Want[I].Wait) << What << " step " << I;
            EXPECT_FLOAT_EQ(Got[I].LimitSeconds, Want[I].Limit) << What << " step " << I;
            EXPECT_EQ(Got[I].Do, Want[I].Do) << What << " step " << I;
        }
    };
    std::vector<FMorvekReelCue> Card;
    FMorvekReelLists::AddAttackCard(Card, "T", "B01", "ClawSlam", 2.5f);
    Check(Card, {{0.4f, W::Ready, 14, D::ShowTitle}, {0.9f, W::Ready, 6, D::StartAttack}, {0.8f, W::None, 6, D::RequestHazard},
                 {1.0f, W::Settled, 26, D::Nothing}, {2.5f, W::HazardsQuiet, 14, D::Nothing}},
          "attack card with a hazard");
    Card.clear();
    // An empty hazard name drops the request step, which leaves four of the five.
    FMorvekReelLists::AddAttackCard(Card, "T", "B01", "", 1.5f);
    EXPECT_EQ(Card.size(), 4u);
    Card.clear();
    FMorvekReelLists::AddHazardCard(Card, "T", "Wave", 2.0f);
    Check(Card, {{0.4f, W::Ready, 14, D::ShowTitle}, {0.9f, W::None, 6, D::RequestHazard}, {1.5f, W::HazardsQuiet, 18, D::Nothing}, {2.0f, W::None, 6, D::Nothing}},
          "hazard card");
    Card.clear();
    FMorvekReelLists::AddStrikeSteps(Card, 3);
    // Two lead-in steps come before the strikes, so three strikes make five steps; the first
    // strike follows after 0.1 s, the others 0.43 s apart.
    Check(Card, {{0, W::None, 6, D::KeepDistance}, {0, W::Within, 2, D::Nothing}, {0.1f, W::None, 6, D::Strike}, {0.43f, W::None, 6, D::Strike},
                 {0.43f, W::None, 6, D::Strike}},
          "strikes");
    // The two distances belong together: steering that keeps 200 cm already stops at 230, which
    // must still lie within the 240 the next step waits for.
    EXPECT_FLOAT_EQ(Card[0].Value, 200.0f);
    EXPECT_FLOAT_EQ(Card[1].WaitCm, 240.0f);
}

TEST(DemoReelLists, ACardPlaysAtItsTimesWhetherTheBossIsReadyOrNever)
{
    std::vector<FMorvekReelCue> Card;
    FMorvekReelLists::AddAttackCard(Card, "T", "B01", "", 1.5f);
    // Ready at once: the title 0.4 s in, the attack 0.9 s later, then 1.0 and 1.5 s.
    bool bHolds = true;
    FMorvekReelRunner Ready = RunnerOf(Card, bHolds);
    const std::vector<float> ReadyAt = Play(Ready, 10.0f);
    ASSERT_EQ(ReadyAt.size(), 4u);
    const float WantReady[] = {0.4f, 1.3f, 2.3f, 3.8f};
    for (size_t I = 0; I < 4; ++I)
        EXPECT_NEAR(ReadyAt[I], WantReady[I], 0.011f) << I;
    // Never ready: every wait runs to its limit and the card still ends.
    bool bNever = false;
    FMorvekReelRunner Never = RunnerOf(Card, bNever);
    // Must exceed the 63.8 s that the card takes with all its waits timed out, or Play would cut
    // it short.
    const std::vector<float> NeverAt = Play(Never, 80.0f);
    ASSERT_EQ(NeverAt.size(), 4u);
    // Each term is a step's delay plus its limit, such as 0.4 + 14 for the title. The wider
    // tolerance lets each of the four steps slip by a frame.
    EXPECT_NEAR(NeverAt.back(), 14.4f + 6.9f + 27.0f + 15.5f, 0.05f);
}

TEST(DemoReelSteering, TheKeptDistanceGivesTheMoveInput)
{
    struct FCase
    {
        float Dx;
        float Keep;
        float Want;
    };
    // The input is the distance still to go, |Dx| - Keep, over 220 cm, cut to 1 and raised to at
    // least 0.45 outside the 30 cm band. So 50 / 220 = 0.23 becomes 0.45, and -270 / 220 becomes
    // -1.
    const FCase Cases[] = {
        {370.0f, 370.0f, 0.0f},    // at the distance
        {395.0f, 370.0f, 0.0f},    // within 30 cm of it
        {480.0f, 370.0f, 0.5f},    // too far: toward the boss at 110 / 220
        {700.0f, 370.0f, 1.0f},    // far: full speed
        {-480.0f, 370.0f, -0.5f},  // the boss behind: toward it is -x
        {380.0f, 200.0f, 0.818f},  // 180 / 220
        {230.0f, 200.0f, 0.0f},
        {250.0f, 200.0f, 0.45f},   // 50 cm off: at least 0.45
        {100.0f, 370.0f, -1.0f},   // too near: away
        {700.0f, 0.0f, 0.0f},      // keeping no distance
    };
    for (const FCase& C : Cases)
        EXPECT_NEAR(FMorvekReelSteering::SideMoveX(C.Dx, C.Keep), C.Want, 0.001f) << C.Dx << " keep " << C.Keep;

    // The direction is (0.6, 0.8) and 500 - 370 = 130 cm remain, so the input's length is 130 /
    // 220, shared out over both axes.
    const FVector2D Toward = FMorvekReelSteering::GroundMove(FVector2D(300.0, 400.0), 370.0f);   // 500 cm away
    EXPECT_NEAR(Toward.X, 0.6 * (130.0 / 220.0), 1e-4);
    EXPECT_NEAR(Toward.Y, 0.8 * (130.0 / 220.0), 1e-4);
    const FVector2D Away = FMorvekReelSteering::GroundMove(FVector2D(0.0, 100.0), 560.0f);
    EXPECT_NEAR(Away.Y, -1.0, 1e-6);
    // With no distance between the two there is no direction to take, so the result is zero and
    // not a division by zero.
    EXPECT_EQ(FMorvekReelSteering::GroundMove(FVector2D(0.0, 0.0), 560.0f), FVector2D::ZeroVector);
}

TEST(DemoReelDefence, HitsAreParriedOrJumpedAtTheirLeadOnceEach)
{
    using FHit = FMorvekReelSteering::FHit;
    using EAnswer = FMorvekReelSteering::EAnswer;
    // Last is the key of the last hit answered, -1 for none yet. A hit's key is 32 times the
    // attack's serial plus its index in Hits.
    const auto Decide = [](std::vector<FHit> Hits, int32 Serial, int32 Last, bool bDashing = false) {
        return FMorvekReelSteering::Decide(Hits, Serial, Last, bDashing);
    };
    EXPECT_EQ(Decide({{true, 0.08f, 0}}, 0, -1).Answer, EAnswer::Wait);
    const auto Parry = Decide({{true, 0.07f, 0}}, 0, -1);
    EXPECT_EQ(Parry.Answer, EAnswer::Parry);
    EXPECT_EQ(Parry.Key, 0);
    // Once the first is handled the second waits its own turn; a hit long past is passed over.
    EXPECT_EQ(Decide({{true, -0.2f, 0}, {true, 0.5f, 0}}, 0, 0).Answer, EAnswer::Wait);
    EXPECT_EQ(Decide({{true, -0.2f, 0}, {true, 0.05f, 0}}, 0, 0).Key, 1);
    EXPECT_EQ(Decide({{true, -0.2f, 0}, {true, 0.05f, 0}}, 0, -1).Key, 1);
    // Slightly late is still answered: the cut-off lies between this 0.04 s and the 0.2 s passed
    // over above.
    EXPECT_EQ(Decide({{true, -0.04f, 0}}, 0, -1).Key, 0);
    // None means that no hit is left to answer, while Wait means that one is still to come.
    EXPECT_EQ(Decide({{true, 0.0f, 0}, {true, 0.0f, 0}}, 0, 1).Answer, EAnswer::None);
    // A new attack: the same hit index answers again, 32 higher.
    const auto Again = Decide({{true, 0.0f, 0}}, 3, FMorvekReelSteering::HitKey(1, 2));
    EXPECT_EQ(Again.Answer, EAnswer::Parry);
    EXPECT_EQ(Again.Key, 96);
    // Rings: 0.2 s to impact and 50 cm at 500 cm/s still to travel is 0.3 s, not yet; nearer, jumped.
    const float Travel = FMorvekReelSteering::RingTravelSeconds(260.0f, 180.0f, 60.0f, 500.0f);
    EXPECT_NEAR(Travel, 0.1f, 1e-5f);
    EXPECT_EQ(Decide({{false, 0.2f, Travel}}, 0, -1).Answer, EAnswer::Wait);
    EXPECT_EQ(Decide({{false, 0.18f, Travel}}, 0, -1).Answer, EAnswer::Jump);
    // The ring is well inside the lead of a jump, but no jump is given during a dash.
    EXPECT_EQ(Decide({{false, 0.1f, 0}}, 0, -1, true).Answer, EAnswer::Wait);
    EXPECT_FLOAT_EQ(FMorvekReelSteering::RingTravelSeconds(100.0f, 180.0f, 60.0f, 500.0f), 0.0f);
    // A speed of zero counts as 1 cm/s, so 300 cm give 300 s and nothing is divided by zero.
    EXPECT_FLOAT_EQ(FMorvekReelSteering::RingTravelSeconds(300.0f, 0.0f, 0.0f, 0.0f), 300.0f);
}

TEST(DemoReelFiles, TheLengthHasThreeDecimalsAndOnlyAPositiveShotIntervalCounts)
{
    EXPECT_EQ(AMorvekDemoReelActor::DoneText(61.25), "seconds=61.250\n");
    EXPECT_EQ(AMorvekDemoReelActor::DoneText(0.0), "seconds=0.000\n");
    // The whole value must read as a number, so "3s" is not taken as 3; whatever is refused gives
    // 0, the same as no switch.
    const std::pair<const char*, float> Cases[] = {
        {"", 0.0f}, {"-ReelShotSeconds=4", 4.0f}, {"-ReelShotSeconds=0.5", 0.5f}, {"-ReelShotSeconds=0", 0.0f},
        {"-ReelShotSeconds=-2", 0.0f}, {"-ReelShotSeconds=x", 0.0f}, {"-ReelShotSeconds=3s", 0.0f}, {"-ReelShotSeconds=nan", 0.0f},
    };
    for (const auto& [Line, Want] : Cases)
        EXPECT_FLOAT_EQ(AMorvekDemoReelActor::ReadShotSeconds(Line), Want) << Line;
    // A fraction is refused and not cut to 2, and a number too large for int32 gives 0 instead of
    // wrapping round.
    const std::pair<const char*, int32> StepCases[] = {
        {"", 0}, {"-ReelSteps=9", 9}, {"-ReelSteps=1", 1}, {"-ReelSteps=0", 0}, {"-ReelSteps=-3", 0},
        {"-ReelSteps=2.5", 0}, {"-ReelSteps=x", 0}, {"-ReelSteps=", 0}, {"-ReelSteps=99999999999", 0},
    };
    for (const auto& [Line, Want] : StepCases)
        EXPECT_EQ(AMorvekDemoReelActor::ReadStepLimit(Line), Want) << Line;
}
