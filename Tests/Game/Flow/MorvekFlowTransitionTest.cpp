/*
 * Runs the scene transition machine frame by frame on a made-up clock and checks when the screen
 * goes dark, how the scene changes and when the picture returns. A test reports a started world
 * with WorldBegan, calls Begin with a scene name, then steps Tick until a hook records a swap or a
 * map opening. A swap ends the transition at black, whereas a travel stays open until the next
 * WorldBegan, a timeout or a failed open. The last test checks the scene order rules without the
 * machine.
 */
#include "Flow/MorvekFlowTransition.h"
#include "Flow/MorvekSceneOrder.h"

#include <gtest/gtest.h>

namespace
{
// The machine on a fake clock at 100 frames a second, with hooks that record what happened.
class FlowTransitionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks read the fixture's flags when called, so a test can change the answer in the
        // middle of a fade.
        T.Hooks.HasSwapListener = [this] { return bListener; };
        T.Hooks.SceneSwapped = [this](FName S) { Swapped.push_back(S); };
        T.Hooks.OpenLevel = [this](FName S) {
            Opened.push_back(S);
            return bHaveWorld;
        };
        // Makes the first Tick measure one frame from Start.
        T.LastTickSeconds = Now;
    }

    void Step(int Frames = 1)
    {
        for (int I = 0; I < Frames; ++I)
        {
            ++Frame;
            // Counted from Start rather than added up, so rounding does not pile up over thousands
            // of frames. A change made to Now by hand is lost at the next Step.
            Now = Start + Frame * 0.01;
            T.Tick(Now, Times);
        }
    }
    // Frames until the fade reaches black (the travel or the swap happens), at most Limit.
    int FramesUntil(const std::function<bool()>& Done, int Limit = 5000)
    {
        // Steps before it asks, so the lowest answer is 1; -1 means Limit ran out.
        for (int I = 1; I <= Limit; ++I)
        {
            Step();
            if (Done())
                return I;
        }
        return -1;
    }

    FMorvekFlowTransition T;
    FMorvekFlowFadeTimes Times;
    bool bListener = true;
    bool bHaveWorld = true;
    std::vector<FName> Swapped, Opened;
    // At this size a float cannot hold steps of 0.01, so the clock has to stay double.
    const double Start = 16777216.0;
    double Now = Start;
    int64 Frame = 0;
};
}

TEST_F(FlowTransitionTest, FirstPictureFadesUpOverFadeIn)
{
    T.WorldBegan("Title", Now);
    EXPECT_FLOAT_EQ(T.FadeAlpha, 1.f);
    // 0.55 s at 0.01 s a frame is 55 frames; the small tolerance takes up float rounding.
    EXPECT_EQ(FramesUntil([&] { return T.FadeAlpha <= 0.001f; }), 55);
    EXPECT_FALSE(T.bTransitioning);
}

TEST_F(FlowTransitionTest, MenuScenesSwapInPlaceOverMenuTimes)
{
    T.WorldBegan("Title", Now);
    // One second outlasts the 0.55 s fade, so Begin starts from a clear picture and the full fade
    // out is counted.
    Step(100);
    T.Begin("SaveSlots");
    EXPECT_TRUE(T.bInPlaceSwap);
    EXPECT_EQ(FramesUntil([&] { return !Swapped.empty(); }), 16);
    EXPECT_EQ(T.CurrentScene, FName("SaveSlots"));
    // The transition is over at black, although the picture still needs 32 frames to fade up.
    EXPECT_FALSE(T.bTransitioning);
    EXPECT_TRUE(Opened.empty());
    EXPECT_EQ(FramesUntil([&] { return T.FadeAlpha <= 0.001f; }), 32);
    EXPECT_FALSE(T.bInPlaceSwap);   // cleared once the fade is clear

    T.Begin("Intro");
    EXPECT_TRUE(T.bInPlaceSwap);
}

TEST_F(FlowTransitionTest, SwapRulesTable)
{
    struct FCase { const char* From; const char* To; bool bListener; bool bSwap; };
    // Without a listener, or to the same scene, the change is a travel. Ending is entered by a
    // swap even from Boss, but left for Title by a travel.
    const FCase Cases[] = {
        {"Title", "SaveSlots", true, true},   {"SaveSlots", "Intro", true, true},
        {"Intro", "Title", true, true},       {"Intro", "Prologue", true, false},
        {"Credits", "Ending", true, true},    {"Boss", "Ending", true, true},
        {"Ending", "Title", true, false},     {"Title", "Title", true, false},
        {"Title", "SaveSlots", false, false}, {"Ending", "Ending", true, false},
    };
    for (const FCase& C : Cases)
    {
        FMorvekFlowTransition M;
        M.Hooks.HasSwapListener = [&] { return C.bListener; };
        M.CurrentScene = C.From;
        M.Begin(C.To);
        EXPECT_EQ(M.bInPlaceSwap, C.bSwap) << C.From << " -> " << C.To;
        // Holds for swap and travel alike, before any Tick has run.
        EXPECT_TRUE(M.bTransitioning);
        EXPECT_FLOAT_EQ(M.FadeTarget, 1.f);
    }
}

TEST_F(FlowTransitionTest, TravelOpensTheMapAfterFadeOutAndNewWorldFadesUp)
{
    T.WorldBegan("Intro", Now);
    Step(100);
    T.Begin("Prologue");
    EXPECT_FALSE(T.bInPlaceSwap);
    EXPECT_EQ(FramesUntil([&] { return !Opened.empty(); }), 28);
    EXPECT_EQ(Opened[0], FName("Prologue"));
    EXPECT_TRUE(T.bTransitioning);
    EXPECT_TRUE(T.bTravelStarted);
    Step(50);   // the map loads
    EXPECT_TRUE(T.bTransitioning);
    // Ticks spent waiting at black must not open the map again.
    EXPECT_EQ(Opened.size(), 1u);

    Now += 3.0;   // a long load is not a frame
    T.WorldBegan("Prologue", Now);
    EXPECT_FALSE(T.bTransitioning);
    EXPECT_FLOAT_EQ(T.FadeAlpha, 1.f);
    // Ticks directly, since Step would work out Now afresh and lose the 3 s. WorldBegan took the
    // later time as its base, so this frame counts 0.01 s, not the load.
    T.Tick(Now + 0.01, Times);
    EXPECT_NEAR(T.FadeAlpha, 1.f - 0.01f / 0.55f, 1e-5);
}

TEST_F(FlowTransitionTest, TravelThatNeverArrivesIsDroppedAfterTimeout)
{
    T.WorldBegan("Dream", Now);
    Step(100);
    T.Begin("Void");
    ASSERT_GT(FramesUntil([&] { return T.bTravelStarted; }), 0);
    const double TravelStart = T.TravelStartSeconds;
    Step(1999);   // 19.99 s later: still waiting
    EXPECT_TRUE(T.bTransitioning);
    // Takes the wait from 19.99 s to 20.01 s, clear of rounding at exactly 20.
    Step(2);
    EXPECT_GT(Now - TravelStart, 20.0);
    EXPECT_FALSE(T.bTransitioning);
    EXPECT_TRUE(T.PendingScene.IsNone());
    EXPECT_EQ(T.CurrentScene, FName("Dream"));   // the old scene stays
    EXPECT_FLOAT_EQ(T.FadeTarget, 0.f);
    EXPECT_EQ(FramesUntil([&] { return T.FadeAlpha <= 0.001f; }), 55);
}

TEST_F(FlowTransitionTest, NoWorldAtFullBlackDropsTheTransition)
{
    bHaveWorld = false;
    T.WorldBegan("Dream", Now);
    Step(100);
    T.Begin("Void");
    ASSERT_GT(FramesUntil([&] { return !Opened.empty(); }), 0);
    // The hook recorded the name but answered false, which ends the transition at once instead of
    // after the timeout.
    EXPECT_FALSE(T.bTransitioning);
    EXPECT_FLOAT_EQ(T.FadeTarget, 0.f);
}

TEST_F(FlowTransitionTest, SwapWhoseListenerLeftTravelsInstead)
{
    T.WorldBegan("Title", Now);
    Step(100);
    T.Begin("SaveSlots");
    ASSERT_TRUE(T.bInPlaceSwap);
    bListener = false;   // the UI director went away during the fade
    ASSERT_GT(FramesUntil([&] { return !Opened.empty(); }), 0);
    EXPECT_TRUE(Swapped.empty());
    EXPECT_FALSE(T.bInPlaceSwap);
    EXPECT_EQ(Opened[0], FName("SaveSlots"));
}

TEST_F(FlowTransitionTest, DeathRetryFadesWhiteThenDithersBackOverNineTenths)
{
    T.WorldBegan("Boss", Now);
    Step(100);
    T.FadeColor = FLinearColor(1, 1, 1, 1);
    T.bDitherFadeIn = true;
    // Boss to Boss is the same scene, so this goes by travel and needs a new WorldBegan.
    T.Begin("Boss");
    EXPECT_EQ(FramesUntil([&] { return !Opened.empty(); }), 28);   // plain white over FadeOutSeconds
    T.WorldBegan("Boss", Now);
    EXPECT_TRUE(T.bDitherFadeIn);
    // The dithered return takes 0.9 s, 90 frames, in place of the usual 55.
    EXPECT_EQ(FramesUntil([&] { return T.FadeAlpha <= 0.001f; }), 90);
    EXPECT_FALSE(T.bDitherFadeIn);
    EXPECT_FLOAT_EQ(T.FadeColor.R, 0.f);   // back to black once clear
    EXPECT_FLOAT_EQ(T.FadeColor.A, 1.f);
}

TEST_F(FlowTransitionTest, LongFrameIsClampedToATenth)
{
    T.WorldBegan("Intro", Now);
    // Tick returns the seconds it counted: 5.0 is cut to 0.1, which leaves the fade at about
    // 0.818.
    EXPECT_FLOAT_EQ(T.Tick(Now + 5.0, Times), 0.1f);
    EXPECT_NEAR(T.FadeAlpha, 1.f - 0.1f / 0.55f, 1e-5);
    EXPECT_FLOAT_EQ(T.Tick(Now + 4.0, Times), 0.f);   // a clock going back counts nothing
}

TEST(MorvekSceneOrder, OrderRules)
{
    const std::vector<FName> Order = FMorvekSceneOrder::MakeDefault();
    ASSERT_EQ(Order.size(), 9u);
    EXPECT_EQ(FMorvekSceneOrder::FirstSceneAfterTitle(Order), FName("Intro"));
    // The lookup ignores case.
    EXPECT_EQ(FMorvekSceneOrder::NextScene(Order, "boss"), FName("Credits"));
    EXPECT_EQ(FMorvekSceneOrder::NextScene(Order, "Ending"), FName("Title"));
    EXPECT_EQ(FMorvekSceneOrder::NextScene(Order, "Tutorial"), FName("Title"));
    EXPECT_EQ(FMorvekSceneOrder::NextScene(Order, NAME_None), FName("Title"));
    EXPECT_TRUE(FMorvekSceneOrder::IsMenuScene("saveslots"));
    EXPECT_TRUE(FMorvekSceneOrder::IsMenuScene("Ending"));
    EXPECT_FALSE(FMorvekSceneOrder::IsMenuScene("Credits"));
    EXPECT_FALSE(FMorvekSceneOrder::IsMenuScene(NAME_None));

    struct FCase { const char* Held; const char* Scene; const char* Expected; };
    // The furthest scene moves forward only: Dream stays when Intro is played again. Credits does
    // not replace Boss because it cannot be resumed, and an unknown held name gives way to
    // Prologue.
    const FCase Cases[] = {
        {"", "Intro", "Intro"},            {"Intro", "Dream", "Dream"},
        {"Dream", "Intro", "Dream"},       {"Boss", "Credits", "Boss"},
        {"Void", "Boss", "Boss"},          {"Void", "Title", "Void"},
        {"Nowhere", "Prologue", "Prologue"}, {"Intro", "Tutorial", "Intro"},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(FMorvekSceneOrder::AdvanceFurthest(Order, C.Held, C.Scene), C.Expected) << C.Held << " + " << C.Scene;

    EXPECT_TRUE(FMorvekSceneOrder::IsResumable(Order, "Boss"));
    EXPECT_FALSE(FMorvekSceneOrder::IsResumable(Order, "Credits"));
    EXPECT_FALSE(FMorvekSceneOrder::IsResumable(Order, "Title"));
    EXPECT_FALSE(FMorvekSceneOrder::IsResumable(Order, "SaveSlots"));
}
