/*
 * Steps a screen transition by hand through fog, closed, shards, release and idle, and checks when
 * its two callbacks run and which captures it keeps. The first group of tests shares one fixture:
 * Start sets the phase lengths, TickTransition moves the clock, and OnScreenshotCaptured hands in
 * a picture that counts only while a request is pending. A picture leads from closed to the
 * shards, while a missing one leads straight to release after a wait. The second group needs no
 * running transition: it builds the overlay without an owner and asks its schedule, pose, crack
 * and fog functions for values at chosen times.
 */
#include "Support/OverlayPaintTestHelpers.h"

#include "Cinematics/MorvekAssemble.h"
#include "Cinematics/MorvekAssembleOverlay.h"
#include "Flow/MorvekFlowProfileSave.h"
#include "Flow/MorvekFlowSubsystem.h"

#include "Core/CommandLine.h"
#include "Core/Paths.h"
#include "Framework/GameInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// A bare game instance (no viewport, so no overlay and no real captures): the transition is
// driven by calling its ticker step, and captures are handed in as the engine would.
class FAssembleTest : public ::testing::Test
{
protected:
    // The saved directory and the command line are set before Init, so whatever the instance reads
    // while starting finds an empty folder and no switches. The test's name and the process id in
    // the path keep tests running side by side out of each other's files. If the last assertion
    // fails, gtest skips the test body but still calls TearDown.
    void SetUp() override
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Saved = std::filesystem::temp_directory_path() /
                (FString("MorvekAssemble_") + Info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Saved);
        FPaths::SetSavedDir(Saved.string());
        FCommandLine::Set("");
        GameInstance = NewObject<UGameInstance>();
        GameInstance->Init();
        Assemble = UMorvekAssemble::Get(GameInstance);
        ASSERT_NE(Assemble, nullptr);
    }

    // The instance is shut down before it is marked as garbage and collected, and its folder goes
    // last, once nothing is left that could write to it. The error code overload of remove_all
    // keeps a failed delete from throwing out of the teardown.
    void TearDown() override
    {
        GameInstance->Shutdown();
        GameInstance->MarkAsGarbage();
        CollectGarbage();
        FPaths::SetSavedDir("");
        std::error_code Ignored;
        std::filesystem::remove_all(Saved, Ignored);
    }

    // Changes the profile in memory only, creating one when the flow subsystem has none. Call it
    // before Start: the phase lengths are fixed there, and a test that checks them right after
    // Start has run no tick in between.
    void SetReducedEffects(bool bOn)
    {
        UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(GameInstance);
        ASSERT_NE(Flow, nullptr);
        if (!Flow->Profile)
            Flow->Profile = NewObject<UMorvekFlowProfileSave>(Flow);
        Flow->Profile->bReducedEffects = bOn;
    }

    // Ticks of Dt until the phase is Until (checked after each tick); -1 after Limit ticks.
    int32 TickUntil(EMorvekAssemblePhase Until, float Dt = 0.01f, int32 Limit = 2000)
    {
        // Counting from 1 makes the result the number of ticks spent, so a phase reached on the
        // first tick gives 1 and callers can test for more than 0. At least one tick runs even if
        // the phase is already the wanted one. The default limit covers 2000 x 0.01 = 20 s.
        for (int32 I = 1; I <= Limit; ++I)
        {
            Assemble->TickTransition(Dt);
            if (Assemble->Phase == Until)
                return I;
        }
        return -1;
    }

    // Row by row, each pixel carries its column in red and its row in green, so a picture scaled
    // with the wrong stride or offset shows different colours. For example, column 15 of row 9 is
    // (15, 9, 0). The values wrap at 251 and 241 to fit a byte.
    static std::vector<FColor> Frame(int32 W, int32 H)
    {
        std::vector<FColor> Pixels(size_t(W) * size_t(H));
        for (int32 Y = 0; Y < H; ++Y)
            for (int32 X = 0; X < W; ++X)
                Pixels[size_t(Y) * size_t(W) + size_t(X)] = FColor(uint8(X % 251), uint8(Y % 241), 0, 255);
        return Pixels;
    }

    std::filesystem::path Saved;
    UGameInstance* GameInstance = nullptr;
    UMorvekAssemble* Assemble = nullptr;
};

// The expected numbers fit fog at 27 % of the total, release at 12 % but at least 0.2 s, and
// shards taking the rest but at least 0.3 s. For 3.4 s that is 0.918, 0.408 and 3.4 - 0.918 -
// 0.408 = 2.074. At the 0.6 s floor the rest would be 0.6 - 0.162 - 0.2 = 0.238, so 0.3 applies.
// Reduced effects shorten the shards alone.
TEST_F(FAssembleTest, PhaseLengthsFollowTheTotalTimeWithFloorsAndTheReducedCap)
{
    const struct
    {
        float Total;
        bool bReduced;
        float Fog, Shards, Release;
    } Cases[] = {
        {0.0f, false, 0.162f, 0.3f, 0.2f},     // T' = 0.6
        {3.4f, false, 0.918f, 2.074f, 0.408f},
        {3.4f, true, 0.918f, 0.45f, 0.408f},
    };
    for (const auto& Case : Cases)
    {
        SetReducedEffects(Case.bReduced);
        Assemble->Start(nullptr, FString(), Case.Total, nullptr, nullptr);
        EXPECT_NEAR(Assemble->FogSeconds, Case.Fog, 1e-4f) << Case.Total;
        EXPECT_NEAR(Assemble->ShardsSeconds, Case.Shards, 1e-4f) << Case.Total;
        EXPECT_NEAR(Assemble->ReleaseSeconds, Case.Release, 1e-4f) << Case.Total;
        EXPECT_EQ(Assemble->bReducedEffects, Case.bReduced);
    }
}

TEST_F(FAssembleTest, ClosedRunsWhenTheFogHasCoveredAndDoneAfterReleaseWithALiveCapture)
{
    std::vector<std::string> Calls;
    // With 3.4 s the fog lasts 0.918 s: 91 ticks reach 0.91 s, which is still short, and the 92nd
    // reaches 0.92 s. The strings pushed by the callbacks record both their order and how often
    // each one ran.
    Assemble->Start(nullptr, FString(), 3.4f, [&] { Calls.push_back("closed"); }, [&] { Calls.push_back("done"); });
    EXPECT_TRUE(Assemble->bLiveView);

    // 91 ticks of 0.01 s pass 0.918 s of fog; OnClosed comes on that tick, not before.
    EXPECT_EQ(TickUntil(EMorvekAssemblePhase::Closed), 92);
    EXPECT_EQ(Calls, std::vector<std::string>({"closed"}));
    EXPECT_FLOAT_EQ(Assemble->GetPhaseProgress(), 0.0f);

    // The capture is asked for after SettleFrames ticks; it arrives and the shards begin.
    for (int32 I = 0; I < Assemble->SettleFrames; ++I)
        Assemble->TickTransition(0.01f);
    // Checked before the picture is handed in, because a capture nobody asked for is dropped and
    // the later steps would then fail for a less obvious reason.
    ASSERT_TRUE(Assemble->bScreenshotPending);
    Assemble->OnScreenshotCaptured(64, 36, Frame(64, 36));
    EXPECT_TRUE(Assemble->bHasPicture);
    EXPECT_EQ(Assemble->CaptureCount, 1);
    // Taking the picture does not change the phase itself; the next tick does, hence a limit of
    // exactly one tick.
    EXPECT_EQ(TickUntil(EMorvekAssemblePhase::Shards, 0.01f, 1), 1);

    EXPECT_GT(TickUntil(EMorvekAssemblePhase::Release), 0);
    EXPECT_TRUE(Assemble->bLockPlayed);
    EXPECT_EQ(Calls.size(), 1u);
    EXPECT_GT(TickUntil(EMorvekAssemblePhase::Idle), 0);
    EXPECT_EQ(Calls, std::vector<std::string>({"closed", "done"}));
    EXPECT_FALSE(Assemble->bHasPicture);
    // The pixels are freed when the transition ends, so a full frame is not held in memory between
    // transitions.
    EXPECT_TRUE(Assemble->PicturePixels.empty());

    // Once finished, nothing runs again and a late capture is ignored.
    Assemble->OnScreenshotCaptured(64, 36, Frame(64, 36));
    EXPECT_EQ(Assemble->CaptureCount, 1);
    Assemble->TickTransition(0.01f);
    EXPECT_EQ(Calls.size(), 2u);
}

TEST_F(FAssembleTest, WithoutAPictureClosedGivesUpAfterAboutNineTenthsOfASecond)
{
    bool bDone = false;
    Assemble->Start(nullptr, FString(), 1.0f, nullptr, [&] { bDone = true; });
    ASSERT_GT(TickUntil(EMorvekAssemblePhase::Closed), 0);
    // Counted from the tick that entered Closed, 0.9 s is 90 ticks, with two more allowed for
    // settling on a boundary and float rounding. The upper bound also shows that the shards are
    // skipped: at a total of 1 s they would add about 53 ticks.
    const int32 Ticks = TickUntil(EMorvekAssemblePhase::Release);
    EXPECT_GE(Ticks, 90);
    EXPECT_LE(Ticks, 92);
    // Giving up withdraws the request too, so a picture that arrives during release is ignored.
    EXPECT_FALSE(Assemble->bScreenshotPending);
    EXPECT_TRUE(Assemble->bLockPlayed);   // the flash comes as Release begins
    EXPECT_GT(TickUntil(EMorvekAssemblePhase::Idle), 0);
    EXPECT_TRUE(bDone);
}

TEST_F(FAssembleTest, ANewStartCompletesTheRunningTransitionFirst)
{
    std::vector<std::string> Calls;
    // Pre-empted in FogIn: its OnClosed still runs, then its OnDone, then the new fog begins.
    Assemble->Start(nullptr, FString(), 3.4f, [&] { Calls.push_back("closed 1"); }, [&] { Calls.push_back("done 1"); });
    Assemble->TickTransition(0.1f);
    // The old callbacks run inside this call, before it returns, so the list can be checked
    // without another tick. The 0.1 s tick above is well short of 0.918 s of fog, which is why the
    // first OnClosed was still owed.
    Assemble->Start(nullptr, FString(), 3.4f, [&] { Calls.push_back("closed 2"); }, [&] { Calls.push_back("done 2"); });
    EXPECT_EQ(Calls, std::vector<std::string>({"closed 1", "done 1"}));
    EXPECT_EQ(Assemble->Phase, EMorvekAssemblePhase::FogIn);
    EXPECT_EQ(Assemble->StartCount, 2);

    // Pre-empted in Shards: only its OnDone is left to run.
    ASSERT_GT(TickUntil(EMorvekAssemblePhase::Closed), 0);
    for (int32 I = 0; I < Assemble->SettleFrames; ++I)
        Assemble->TickTransition(0.01f);
    Assemble->OnScreenshotCaptured(64, 36, Frame(64, 36));
    ASSERT_GT(TickUntil(EMorvekAssemblePhase::Shards), 0);
    // Clears the "closed 2" that ran on entering Closed, so the next check sees only what the
    // third Start itself sets off.
    Calls.clear();
    Assemble->Start(nullptr, FString(), 3.4f, [&] { Calls.push_back("closed 3"); }, nullptr);
    EXPECT_EQ(Calls, std::vector<std::string>({"done 2"}));
    EXPECT_FALSE(Assemble->bHasPicture);   // the new one captures its own view again
}

// The picture shrinks by the smallest whole factor that brings its height to 720 or less. 1080
// lines need 2 and end at 540, 2160 need 3 and end at 720, and 720 stay as they are.
TEST_F(FAssembleTest, CapturesKeepAtMost720LinesAndBadOnesAreIgnored)
{
    const struct
    {
        int32 W, H, KeptW, KeptH;
    } Cases[] = {{1920, 1080, 960, 540}, {2560, 1440, 1280, 720}, {3840, 2160, 1280, 720}, {1280, 720, 1280, 720}};
    Assemble->Start(nullptr, FString(), 3.4f, nullptr, nullptr);
    for (const auto& Case : Cases)
    {
        // Set by hand for each case because a capture uses up the request. No ticks are needed:
        // the transition is still in its fog here, and the pending flag alone lets the picture in.
        Assemble->bScreenshotPending = true;
        const std::vector<FColor> Pixels = Frame(Case.W, Case.H);
        Assemble->OnScreenshotCaptured(Case.W, Case.H, Pixels);
        EXPECT_EQ(Assemble->PictureSize, FIntPoint(Case.KeptW, Case.KeptH)) << Case.H;
        ASSERT_EQ(Assemble->PicturePixels.size(), size_t(Case.KeptW) * size_t(Case.KeptH));
        // Each kept pixel is the top-left one of its block.
        const int32 F = Case.W / Case.KeptW;
        // Compares row 3, column 5 of the kept picture. With a factor of 3 that is row 9, column
        // 15 of the source, away from the first row and column where a wrong stride could go
        // unnoticed.
        EXPECT_EQ(Assemble->PicturePixels[size_t(Case.KeptW) * 3 + 5], Pixels[size_t(F * 3) * size_t(Case.W) + size_t(F * 5)]);
    }
    const int32 Generation = Assemble->PictureGeneration;
    Assemble->bScreenshotPending = true;
    // Its 49 pixels match its size, so this one is refused for being too small. The next has 64 x
    // 35 = 2240 pixels where 64 x 36 = 2304 are announced. The last is well formed, and its
    // refusal shows that a bad capture also uses up the request.
    Assemble->OnScreenshotCaptured(7, 7, Frame(7, 7));
    Assemble->bScreenshotPending = true;
    Assemble->OnScreenshotCaptured(64, 36, Frame(64, 35));
    Assemble->OnScreenshotCaptured(64, 36, Frame(64, 36));   // nothing was asked for
    EXPECT_EQ(Assemble->PictureGeneration, Generation);
}

TEST_F(FAssembleTest, WithoutTheSubsystemBothCallbacksRunAtOnceInOrder)
{
    std::vector<std::string> Calls;
    // Both callbacks have run by the time the call returns, so a caller that continues its work in
    // them is not left waiting when there is no transition to play.
    UMorvekAssemble::StartAssemble(nullptr, nullptr, 3.4f, [&] { Calls.push_back("closed"); }, [&] { Calls.push_back("done"); });
    EXPECT_EQ(Calls, std::vector<std::string>({"closed", "done"}));
}

using FAssembleOverlayTest = FOverlayPaintTest;

TEST_F(FAssembleOverlayTest, LandingScheduleSpreadsTheFirstShardsAndLandsTheLastOnesOneByOne)
{
    const SMorvekAssembleOverlay Overlay(nullptr);
    const int32 N = int32(Overlay.Field.Shards.size());
    // The checks below index from the end, down to N - 5, which has to stay inside the list.
    ASSERT_GT(N, 8);

    Overlay.BuildShardSchedule(4);
    // Landing runs parallel to the shards, so the order is checked on a sorted copy. The last four
    // are spaced evenly from 0.7 to 0.97: 0.27 / 4 = 0.0675, giving 0.7675, 0.835, 0.9025 and
    // 0.97. The remaining ones fill 0.36 to 0.66.
    std::vector<float> Sorted = Overlay.Landing;
    std::sort(Sorted.begin(), Sorted.end());
    const float Last[] = {0.7675f, 0.835f, 0.9025f, 0.97f};
    for (int32 I = 0; I < 4; ++I)
        EXPECT_NEAR(Sorted[size_t(N - 4 + I)], Last[I], 1e-5f);
    EXPECT_NEAR(Sorted.front(), 0.36f, 1e-6f);
    EXPECT_NEAR(Sorted[size_t(N - 5)], 0.66f, 1e-5f);
    // The latest landings go to the cells with the highest first random value.
    int32 Latest = 0;
    for (int32 I = 1; I < N; ++I)
        if (Overlay.Field.Shards[size_t(I)].R1 > Overlay.Field.Shards[size_t(Latest)].R1)
            Latest = I;
    EXPECT_NEAR(Overlay.Landing[size_t(Latest)], 0.97f, 1e-5f);

    Overlay.BuildShardSchedule(0);
    for (float L : Overlay.Landing)
    {
        EXPECT_GE(L, 0.36f - 1e-6f);
        EXPECT_LE(L, 0.66f + 1e-5f);
    }
    Overlay.BuildShardSchedule(N + 5);   // all but one land at the end
    // The threshold of 0.7 lies in the gap between the early group, which ends at 0.66, and the
    // late group, which starts just above 0.7. One shard stays early even when more late ones are
    // asked for than exist.
    EXPECT_EQ(std::count_if(Overlay.Landing.begin(), Overlay.Landing.end(), [](float L) { return L >= 0.7f; }), N - 1);
}

TEST_F(FAssembleOverlayTest, ShardsFlyInAndCrackLinesFlashWhereTheyMeet)
{
    const SMorvekAssembleOverlay Overlay(nullptr);
    Overlay.BuildShardSchedule(4);
    const FMorvekShard& Shard = Overlay.Field.Shards[0];
    // The poses fit a flight lasting the 0.36 passed in and ending at L. At L - 0.4 it has not
    // begun, at L - 0.3 it is 0.06 under way, and at L the shard sits exactly in place. The
    // earliest landing is 0.36 as well, so no flight has to start before time 0.
    const float L = Overlay.Landing[0];
    EXPECT_FLOAT_EQ(Overlay.GetShardPose(0, Shard, L - 0.4f, 0.36f, 16.f / 9.f).Alpha, 0.0f);   // not yet flying
    const FMorvekShardPose Flying = Overlay.GetShardPose(0, Shard, L - 0.3f, 0.36f, 16.f / 9.f);
    EXPECT_GT(Flying.Alpha, 0.0f);
    EXPECT_GT(std::abs(Flying.Offset.X) + std::abs(Flying.Offset.Y), 0.01f);
    const FMorvekShardPose Landed = Overlay.GetShardPose(0, Shard, L, 0.36f, 16.f / 9.f);
    EXPECT_FLOAT_EQ(Landed.Alpha, 1.0f);
    EXPECT_FLOAT_EQ(Landed.Scale, 1.0f);
    EXPECT_FLOAT_EQ(Landed.Offset.X, 0.0f);

    // An inner edge whose later shard lands early, and a border edge.
    const FMorvekShardEdge* Inner = nullptr;
    const FMorvekShardEdge* Border = nullptr;
    for (const FMorvekShardEdge& Edge : Overlay.Field.Edges)
    {
        // An edge can crack only once both of its shards are down, so the later landing decides.
        // Keeping that below 0.8 leaves at least 0.16 for the flash to settle before the check at
        // 0.96. A negative ShardB marks an edge with no neighbour, which shows no crack.
        if (Edge.ShardB >= 0 && !Inner
            && std::max(Overlay.Landing[size_t(Edge.ShardA)], Overlay.Landing[size_t(Edge.ShardB)]) < 0.8f)
            Inner = &Edge;
        if (Edge.ShardB < 0 && !Border)
            Border = &Edge;
    }
    ASSERT_TRUE(Inner && Border);
    const float Later = std::max(Overlay.Landing[size_t(Inner->ShardA)], Overlay.Landing[size_t(Inner->ShardB)]);
    EXPECT_FLOAT_EQ(Overlay.GetCrackAlpha(*Border, 0.9f, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(Overlay.GetCrackAlpha(*Inner, Later - 0.01f, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(Overlay.GetCrackAlpha(*Inner, Later, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(Overlay.GetEdgeDepth(*Inner, Later - 0.01f), 1.0f);
    EXPECT_FLOAT_EQ(Overlay.GetEdgeDepth(*Inner, Later), 0.0f);
    EXPECT_NEAR(Overlay.GetCrackAlpha(*Inner, 0.96f, 2.0f), 0.05f, 1e-4f);   // settled to a faint line
    EXPECT_LT(Overlay.GetCrackAlpha(*Inner, 1.0f, 2.0f), 0.01f);             // and gone at the end
}

TEST_F(FAssembleOverlayTest, FogCoversTheCornersFirstAndPaintsNothingWhileIdle)
{
    const float Aspect = 16.f / 9.f;
    // Half coverage: the corners dark, the middle clear.
    EXPECT_GT(SMorvekAssembleOverlay::GetFogAlpha(0.0f, 0.0f, 0.5f, 1.0f, Aspect), 0.9f);
    EXPECT_LT(SMorvekAssembleOverlay::GetFogAlpha(0.5f, 0.5f, 0.5f, 1.0f, Aspect), 0.05f);
    EXPECT_LT(SMorvekAssembleOverlay::GetFogAlpha(0.0f, 0.0f, 0.0f, 1.0f, Aspect), 0.05f);

    const SMorvekAssembleOverlay Orphan(nullptr);
    // Without an owner the paint returns the layer it was given, 7, and adds no elements, so
    // whatever is drawn above it keeps its layer.
    EXPECT_EQ(Orphan.OnPaint(FPaintArgs(), Geometry, FSlateRect(), List, 7, FWidgetStyle(), true), 7);
    EXPECT_EQ(List.Num(), 0);
    EXPECT_EQ(Orphan.ComputeDesiredSize(1.0f), FVector2D(1920.0, 1080.0));
}
