// The false victory's ending: the beats the music's marks move, the crowd, the ribbons' look and
// the road out to the credits, in the real Boss scene.

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekBoss.h"
#include "Cinematics/MorvekEndingDirector.h"
#include "Cinematics/MorvekEndingOverlay.h"
#include "Dialogue/MorvekDialogueTable.h"
#include "Flow/MorvekBreakoutSubsystem.h"
#include "Player/SwordHittable.h"
#include "UI/MorvekUIDeathScreen.h"
#include "UI/MorvekUIDirector.h"

#include "Support/FirstActor.h"
#include "Support/MorvekSceneRun.h"
#include "Support/PropTestWorld.h"

#include "Slate/Geometry.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateWindowElementList.h"

#include "Core/FileHelper.h"
#include "Framework/Components/StaticMeshActor.h"

#include <cmath>

namespace
{
class EndingDirector : public FMorvekSceneRun
{
protected:
    // The Boss scene with the fight begun; Director and Boss found.
    void OpenBoss()
    {
        Open("?Scene=Boss");
        StepUntil([&] { return (Boss = FirstActor<AMorvekBoss>(World())) && Boss->HasActorBegunPlay() && Player(); }, 120);
        Director = FirstActor<AMorvekEndingDirector>(World());
        ASSERT_NE(Director, nullptr);
        ASSERT_NE(Boss, nullptr);
        Step(2);
    }

    void Strike()
    {
        ASSERT_TRUE(Boss->bFalseVictoryEnding);
        Cast<ISwordHittable>(Boss)->OnSwordHit(Player(), 100000.0f);
        ASSERT_EQ(Boss->State, EBossState::Dead);
        ASSERT_TRUE(Boss->bFalseVictoryRunning);
    }

    AMorvekEndingDirector* Director = nullptr;
    AMorvekBoss* Boss = nullptr;
};
}

// Her last line is still on screen when the ribbons have drawn back, and is over before the scene
// is left: the shipped line's length against the director's beats.
TEST(EndingDirectorLine, HerLastLineOutlastsTheRibbonsAndEndsBeforeTheCredits)
{
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, FString(MORVEK_SOURCE_DIR) + "/Content/Data/dialogue.json"));
    FMorvekDialogueTable Table;
    ASSERT_TRUE(Table.Parse(Text));
    const FMorvekDialogueEntry* Line = Table.Find(FName("Boss.FalseVictory"));
    ASSERT_NE(Line, nullptr);
    const auto* D = AMorvekEndingDirector::StaticClass()->GetDefaultObject<AMorvekEndingDirector>();
    ASSERT_NE(D, nullptr);
    std::vector<float> Lengths = Line->OptionSeconds;
    Lengths.push_back(Line->Seconds);
    for (size_t I = 0; I < Lengths.size(); ++I)
    {
        if (Lengths[I] <= 0.0f)
            continue;   // an option without its own length uses Seconds
        EXPECT_GT(Lengths[I], D->RibbonLeaveSeconds + 0.1f) << "length " << I;
        EXPECT_LT(D->BlackSeconds + D->LineAfterBlackSeconds + Lengths[I], D->LeaveSeconds) << "length " << I;
    }
}

TEST_F(EndingDirector, TheMusicBoxMarkMovesTheNotesAndTheOtherMarksReplaceTheirBeats)
{
    OpenBoss();
    UMorvekAudio* Audio = UMorvekAudio::Get(World());
    ASSERT_NE(Audio, nullptr);
    ASSERT_TRUE(Audio->ParseCueTable(R"({"cues": [{"CueID": "music_false_victory", "Category": "Music", "Files": [],
        "Marks": {"MusicBox": 11.0, "FanfareCut": 9.0, "Break": 14.0}}]})"));
    Director->StartFalseVictory(nullptr);
    ASSERT_EQ(Director->NoteSeconds.size(), 3u);
    EXPECT_NEAR(Director->NoteSeconds[0], 11.0f, 1e-4f);
    EXPECT_NEAR(Director->NoteSeconds[1], 11.76f, 1e-4f);
    EXPECT_NEAR(Director->NoteSeconds[2], 12.76f, 1e-4f);
    EXPECT_FLOAT_EQ(Director->SilenceSeconds, 9.0f);
    EXPECT_FLOAT_EQ(Director->BreakSeconds, 14.0f);
    EXPECT_FLOAT_EQ(Director->BlackSeconds, 14.1f);   // no mark: the default stays
    EXPECT_FLOAT_EQ(Director->LeaveSeconds, 23.6f);
}

TEST_F(EndingDirector, TheFalseVictoryStoresTheRunsSecondsBlowsAndPerfectParriesForTheVictoryCard)
{
    OpenBoss();
    AMorvekUIDirector* UI = AMorvekUIDirector::Get(World());
    UMorvekBreakoutSubsystem* Breakout = UMorvekBreakoutSubsystem::Get(World());
    ASSERT_NE(UI, nullptr);
    ASSERT_NE(Breakout, nullptr);
    int32 Seconds = -1, Hits = -1, Twinkles = -1;
    ASSERT_FALSE(Breakout->GetRunResult(Seconds, Hits, Twinkles));
    Step(90);
    UI->HitsTaken = 3;
    UI->PerfectParries = 7;
    UI->Twinkles = 2;   // the HUD's gauge (at most 3) is not what the run counts
    const int32 Expected = int32(std::floor(UI->GetRunSeconds()));
    ASSERT_GE(Expected, 1);
    Director->StartFalseVictory(nullptr);
    ASSERT_TRUE(Breakout->GetRunResult(Seconds, Hits, Twinkles));
    EXPECT_EQ(Seconds, Expected);
    EXPECT_EQ(Hits, 3);
    EXPECT_EQ(Twinkles, 7);

    // In the Ending scene the card shows the stored summary, whatever that world's clock and
    // counts say by then.
    Flow->StartScene(FName("Ending"));
    ASSERT_GT(StepUntil([&] { return CurrentScene() == FName("Ending") && !Flow->IsTransitioning(); }, 600), 0);
    Step(120);   // the clock runs on past the stored seconds
    AMorvekUIDirector* EndingUI = AMorvekUIDirector::Get(World());
    ASSERT_NE(EndingUI, nullptr);
    ASSERT_NE(int32(std::floor(EndingUI->GetRunSeconds())), Expected);
    EndingUI->HitsTaken = 8;
    EndingUI->PerfectParries = 1;
    EXPECT_EQ(SMorvekUIDeathScreen(true, Flow, EndingUI).RunStats, SMorvekUIDeathScreen::FormatRunStats(Expected, 3, 7));
}

TEST_F(EndingDirector, TheFallRunsTheBeatsOnceAndLeavesForTheCreditsOnce)
{
    OpenBoss();
    EXPECT_FALSE(Director->bStarted);
    Strike();
    Step();
    ASSERT_TRUE(Director->bStarted);
    // The real marks of the music: silence 6.0, notes from 6.25, break 10.0, black 10.3.
    EXPECT_NEAR(Director->NoteSeconds[0], 6.25f, 1e-4f);
    EXPECT_FLOAT_EQ(Director->BreakSeconds, 10.0f);

    // The crowd: seed 17, alternating sides of the boss in widening pairs, hidden until they pop.
    ASSERT_EQ(Director->Crabs.size(), 14u);
    const double BossX = Boss->GetActorLocation().X;
    for (size_t I = 0; I < Director->Crabs.size(); ++I)
    {
        const FMorvekEndingCrab& Crab = Director->Crabs[I];
        const double Side = I % 2 == 1 ? 1.0 : -1.0;
        const double Spread = Side * (Crab.X - BossX) - (62.0 * double(I / 2) + 115.0);
        EXPECT_GE(Spread, -18.0) << I;
        EXPECT_LE(Spread, 18.0) << I;
        EXPECT_GE(Crab.Y, 140.0);
        EXPECT_LE(Crab.Y, 260.0);
        EXPECT_NEAR(Crab.PopSeconds, 0.4f + 0.15f * float(I), 1e-5f);
        ASSERT_TRUE(Crab.Actor.IsValid());
    }
    EXPECT_TRUE(Director->Crabs[13].Actor->IsHidden());

    // 2.5 s in: the player is held, every crab is up, the cheer light is at full strength.
    Step(150);
    EXPECT_EQ(Player()->GetHolder(), Director);
    EXPECT_EQ(Director->CrabsUp, 14);
    EXPECT_FALSE(Director->Crabs[13].Actor->IsHidden());
    EXPECT_EQ(Director->NotesPlayed, 0);

    // Past the break and the line.
    Step(60 * 10);
    EXPECT_EQ(Director->NotesPlayed, 3);
    EXPECT_TRUE(Director->bBroken);
    EXPECT_TRUE(Director->bLineSaid);
    EXPECT_FALSE(Director->bLeft);

    // At the leave a change already running is waited for, then the scene is completed once.
    Flow->Transition.bTransitioning = true;
    Director->ClockSeconds = Director->LeaveSeconds - 0.005f;
    Step(5);
    EXPECT_TRUE(Director->bLeft);
    EXPECT_FALSE(Director->bLeaveStarted);
    EXPECT_EQ(CurrentScene(), FName("Boss"));
    Flow->Transition.bTransitioning = false;
    AMorvekEndingDirector* Leaving = Director;
    Step();
    EXPECT_TRUE(Leaving->bLeaveStarted);
    EXPECT_TRUE(Flow->IsTransitioning());
    EXPECT_GT(StepUntil([&] { return CurrentScene() == FName("Credits"); }, 300), 0);
}

TEST_F(EndingDirector, ABossDefeatedWithoutTheFalseVictoryNeverStartsIt)
{
    OpenBoss();
    Boss->bFalseVictoryEnding = false;
    Cast<ISwordHittable>(Boss)->OnSwordHit(Player(), 100000.0f);
    ASSERT_EQ(Boss->State, EBossState::Dead);
    Step(30);
    EXPECT_FALSE(Director->bStarted);
    EXPECT_TRUE(Director->Crabs.empty());
}

namespace
{
// A director in a world that has not begun play, so only what a test calls runs.
class EndingParts : public FPropTestWorld
{
protected:
    AMorvekEndingDirector* SpawnDirector() { return World->SpawnActor<AMorvekEndingDirector>(); }

    FGeometry Geometry{FVector2f(1920.f, 1080.f), FSlateRenderTransform(1.f, FVector2f(0.f, 0.f))};
    FSlateWindowElementList List;
};
}

TEST_F(EndingParts, TheRibbonsFollowTheNotesTheBreakAndTheLine)
{
    AMorvekEndingDirector* Director = SpawnDirector();
    ASSERT_NE(Director, nullptr);
    float I = -1.0f, O = -1.0f, W = -1.0f;
    Director->GetRibbonState(12.0f, I, O, W);
    EXPECT_EQ(I + O + W, 0.0f);   // not started: nothing, whatever the time
    Director->bStarted = true;

    const struct
    {
        float T, Intensity, Opacity, Wiggle;
    } Cases[] = {
        {9.0f, 0.0f, 0.0f, 0.0f},        // before the first note
        {10.34f, 0.0f, 0.0f, 0.0f},      // the first note's very start
        {10.5f, 0.38f, 0.68f, 0.35f},    // darted in, full flash
        {12.0f, 0.44f, 0.5f, 0.176f},    // the second note at rest
        {20.4f, 0.0f, 0.0f, 0.22f},      // withdrawn after the line
    };
    for (const auto& Case : Cases)
    {
        Director->GetRibbonState(Case.T, I, O, W);
        EXPECT_NEAR(I, Case.Intensity, 1e-3f) << Case.T;
        EXPECT_NEAR(O, Case.Opacity, 1e-3f) << Case.T;
        EXPECT_NEAR(W, Case.Wiggle, 1e-3f) << Case.T;
    }
    // The ribbons' clock runs with the ending's until the first note, then gains time.
    EXPECT_FLOAT_EQ(Director->GetRibbonClock(5.0f), 5.0f);
    EXPECT_GT(Director->GetRibbonClock(11.0f), 11.0f);
}

TEST_F(EndingParts, TheOverlayPaintsNothingBeforeTheStartAndIsBlackAtBlackSeconds)
{
    AMorvekEndingDirector* Director = SpawnDirector();
    ASSERT_NE(Director, nullptr);
    const SMorvekEndingOverlay Overlay(Director);
    EXPECT_EQ(Overlay.OnPaint(FPaintArgs(), Geometry, FSlateRect(), List, 4, FWidgetStyle(), true), 4);
    EXPECT_EQ(List.Num(), 0);

    // Before the break a shard stands still; inner cracks never open before the second note.
    Director->bStarted = true;
    const FMorvekShard& Shard = Overlay.Shards.Shards[0];
    const FMorvekShardPose Still = SMorvekEndingOverlay::ShardDrop(*Director, Shard, Director->BreakSeconds - 0.01f);
    EXPECT_FLOAT_EQ(Still.Alpha, 1.0f);
    EXPECT_FLOAT_EQ(Still.Offset.Y, 0.0f);
    EXPECT_LT(SMorvekEndingOverlay::ShardDrop(*Director, Shard, Director->BreakSeconds + 1.0f).Alpha, 1.0f);
    for (const FMorvekShardEdge& Edge : Overlay.Shards.Edges)
    {
        EXPECT_FLOAT_EQ(SMorvekEndingOverlay::CrackEdgeAlpha(*Director, Overlay.Shards, Edge, Director->NoteSeconds[1] - 0.01f), 0.0f);
        if (Edge.ShardB < 0)
        {
            EXPECT_FLOAT_EQ(SMorvekEndingOverlay::CrackEdgeAlpha(*Director, Overlay.Shards, Edge, Director->BreakSeconds), 1.0f);
        }
    }

    // At BlackSeconds the last fill is opaque black.
    Director->ClockSeconds = Director->BlackSeconds;
    Overlay.OnPaint(FPaintArgs(), Geometry, FSlateRect(), List, 4, FWidgetStyle(), true);
    bool bBlack = false;
    for (const FSlateDrawElement& E : List.GetDrawElements())
        if (E.GetVertices().size() == 4 && E.GetVertices()[0].Color == FColor(0, 0, 0, 255))
            bBlack = true;
    EXPECT_TRUE(bBlack);
}
