/*
 * Checks the rules the UI self-test's runner works by, without a game or a screen: how it words
 * and ends its report, names its picture folder, picks the next scene, decides that a scene is
 * ready and moves down a menu to a row. The static helpers get their facts as arguments, so small
 * tables of made-up cases stand in for the world. Held keys, the report and the exit delay live in
 * a run object instead, and their tests call it with rising times, since each answer depends on
 * what was recorded before.
 */
#include "SelfTests/MorvekUITestRun.h"

#include "Input/Keys.h"
#include "SelfTests/MorvekTestLineForm.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MorvekUITestRun, CheckLinesCarryTheDetailOnlyWhenThereIsOne)
{
    const FMorvekTestLineForm& Form = FMorvekUITestRun::Form();
    EXPECT_EQ(Form.FormatLine(true, "the title lists Settings", ""), "PASS: the title lists Settings");
    EXPECT_EQ(Form.FormatLine(false, "keyboard: J confirms and opens the settings", "Title"),
              "FAIL: keyboard: J confirms and opens the settings -- Title");
    EXPECT_EQ(Form.FormatSummary(269, 0), "RESULT: 269 passed, 0 failed");
}

TEST(MorvekUITestRun, ResultFileEndsEveryLineWithCrLfAndHasNoByteOrderMark)
{
    FMorvekUITestRun Run;
    // The text is built afresh on each call: a run with nothing recorded still gives a summary,
    // and after the three records below the summary stands once, at the end, with the new counts.
    EXPECT_EQ(Run.Report.BuildText(), "RESULT: 0 passed, 0 failed\r\n");
    Run.Record(true, "the title's third record reads New Game — Empty", "");
    Run.Record(false, "b", "c");
    Run.Record(true, "three", "3");
    EXPECT_EQ(Run.Report.BuildText(),
              "PASS: the title's third record reads New Game — Empty\r\nFAIL: b -- c\r\nPASS: three -- 3\r\nRESULT: 2 passed, 1 failed\r\n");
    EXPECT_EQ(Run.Report.PassedCount, 2);
    EXPECT_EQ(Run.Report.FailedCount, 1);
}

TEST(MorvekUITestRun, FolderIsTheRoundedViewportSizeOr1280x720WithoutOne)
{
    struct FCase { double W, H; const char* Folder; };
    // Each side is rounded to the nearest whole pixel, so 1279.6 by 719.5 gives 1280x720 while
    // 360.49 drops to 360. One side at or below zero discards both: -1 by 720 falls back to the
    // default.
    const FCase Cases[] = {
        {1920, 1080, "1920x1080"}, {1279.6, 719.5, "1280x720"}, {640.4, 360.49, "640x360"}, {0, 0, "1280x720"}, {-1, 720, "1280x720"},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(FMorvekUITestRun::FolderNameForViewport(C.W, C.H), C.Folder) << C.W << "x" << C.H;
}

TEST(MorvekUITestRun, NextSceneAfterFollowsTheOrderAndWrapsToTitle)
{
    const std::vector<FName> Order = {FName("Title"), FName("Intro"), FName("Prologue"), FName("Boss"), FName("Ending")};
    struct FCase { const char* Scene; const char* Next; };
    // Scene names match without regard to case, so prologue finds Prologue and leads to Boss. A
    // scene the order lacks leads to its first entry, which here is Title too; the shifted order
    // below tells that apart from the wrap.
    const FCase Cases[] = {
        {"Title", "Intro"}, {"prologue", "Boss"}, {"Ending", "Title"}, {"UITestNoSuchScene", "Title"}, {"Credits", "Title"},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(FMorvekUITestRun::NextSceneAfter(Order, FName(C.Scene)), FName(C.Next)) << C.Scene;
    const std::vector<FName> Shifted = {FName("Intro"), FName("Boss")};
    EXPECT_EQ(FMorvekUITestRun::NextSceneAfter(Shifted, FName("Dream")), FName("Intro"));   // unknown: the first entry
    // Title follows the last entry even though this order does not hold it: the wrap goes to a
    // fixed name, not to the front of the list.
    EXPECT_EQ(FMorvekUITestRun::NextSceneAfter(Shifted, FName("Boss")), FName("Title"));
    EXPECT_TRUE(FMorvekUITestRun::NextSceneAfter({}, FName("Boss")).IsNone());
}

TEST(MorvekUITestRun, SceneIsReadyOnlyWhenAllFiveConditionsHold)
{
    FMorvekUITestRun::FSceneFacts Ready;
    Ready.CurrentScene = FName("Boss");
    Ready.WorldUpSeconds = 2.0;
    Ready.bHasPawn = true;
    EXPECT_TRUE(FMorvekUITestRun::IsSceneReady(Ready, FName("Boss"), 1.8));

    struct FCase { const char* What; FMorvekUITestRun::FSceneFacts Facts; };
    // Each case copies the ready facts and spoils one of them, so a failure points to one
    // condition. The 1.8 is the least age in seconds for the world and for an open screen: 1.7 and
    // 1.0 are too young.
    std::vector<FCase> Cases(6, FCase{"", Ready});
    Cases[0].What = "another scene";       Cases[0].Facts.CurrentScene = FName("Void");
    Cases[1].What = "in transition";       Cases[1].Facts.bTransitioning = true;
    Cases[2].What = "fade not lifted";     Cases[2].Facts.FadeAlpha = 0.02f;
    Cases[3].What = "world too young";     Cases[3].Facts.WorldUpSeconds = 1.7;
    Cases[4].What = "screen too young";    Cases[4].Facts.bScreenOpen = true; Cases[4].Facts.ScreenAgeSeconds = 1.0;
    Cases[5].What = "no pawn in play";     Cases[5].Facts.bHasPawn = false;
    for (const FCase& C : Cases)
        EXPECT_FALSE(FMorvekUITestRun::IsSceneReady(C.Facts, FName("Boss"), 1.8)) << C.What;

    FMorvekUITestRun::FSceneFacts Old = Ready;
    Old.bScreenOpen = true;
    // An age equal to the limit is old enough, and an open screen does not hold the scene back
    // once it has reached it.
    Old.ScreenAgeSeconds = 1.8;
    EXPECT_TRUE(FMorvekUITestRun::IsSceneReady(Old, FName("Boss"), 1.8));
    // Without a pawn: a menu scene, or the breakout (built without one), is still ready.
    FMorvekUITestRun::FSceneFacts Pawnless = Ready;
    Pawnless.bHasPawn = false;
    Pawnless.CurrentScene = FName("Breakout");
    EXPECT_TRUE(FMorvekUITestRun::IsSceneReady(Pawnless, FName("Breakout"), 1.8));
    Pawnless.CurrentScene = FName("Title");
    // The menu flag excuses the missing pawn here, whereas Breakout above passed by its name with
    // the flag unset.
    Pawnless.bMenuScene = true;
    EXPECT_TRUE(FMorvekUITestRun::IsSceneReady(Pawnless, FName("Title"), 1.8));
}

TEST(MorvekUITestRun, SelectRowMovesDownUntilTheLabelAndGivesUpAfter28Moves)
{
    const std::vector<FString> Rows = {"Dream vignette", "Reduced effects", "Screen shake", "Master volume"};
    int32 Selected = 0;
    int32 Moves = 0;
    // SelectRow sees the menu through these two callbacks alone and cannot know its length. This
    // fake one wraps from the last row to the first.
    const auto Label = [&] { return Rows[size_t(Selected)]; };
    const auto Down = [&] { ++Moves; Selected = (Selected + 1) % int32(Rows.size()); };
    EXPECT_TRUE(FMorvekUITestRun::SelectRow(Label, Down, "master VOLUME"));
    EXPECT_EQ(Moves, 3);
    Moves = 0;
    EXPECT_TRUE(FMorvekUITestRun::SelectRow(Label, Down, "Master volume"));
    EXPECT_EQ(Moves, 0);   // already there
    // A label that is not there must not loop for ever: 28 moves go seven times round the four
    // rows before SelectRow gives up.
    EXPECT_FALSE(FMorvekUITestRun::SelectRow(Label, Down, "God mode"));
    EXPECT_EQ(Moves, FMorvekUITestRun::SelectRowMoves);
    EXPECT_EQ(FMorvekUITestRun::SelectRowMoves, 28);
}

TEST(MorvekUITestRun, TimeoutLineNamesTheStepAndTheStatus)
{
    EXPECT_EQ(FMorvekUITestRun::TimeoutSentence(6), "step 6 timed out");
    EXPECT_EQ(FMorvekUITestRun::StatusText(1, FName("Void"), FName(), 0.5f, true, false, 71.4),
              "sub-step 1, scene 'Void', screen 'None', fade 0.50, in transition, no pawn, world up 71s");
    EXPECT_EQ(FMorvekUITestRun::StatusText(0, FName("Title"), FName("Settings"), 0.f, false, true, 3.0),
              "sub-step 0, scene 'Title', screen 'Settings', fade 0.00, not in transition, pawn, world up 3s");
}

TEST(MorvekUITestRun, TheSceneWalkGivesUpAfterOnePassThroughTheOrder)
{
    EXPECT_FALSE(FMorvekUITestRun::HasWalkedWholeOrder(8, 9));
    EXPECT_TRUE(FMorvekUITestRun::HasWalkedWholeOrder(9, 9));
    // An empty order counts as walked after one scene, so the walk still ends when there is
    // nothing to walk.
    EXPECT_TRUE(FMorvekUITestRun::HasWalkedWholeOrder(1, 0));
}

TEST(MorvekUITestRun, AHeldKeyIsReleasedOnTheFirstFrameAtOrAfterItsTime)
{
    // At 5 fps the frames come 0.2 s apart: the key pressed at 10 s goes up at 10.2 s.
    FMorvekUITestRun Run;
    Run.HoldKey(EKeys::S, 10.0);
    EXPECT_FALSE(Run.TakeKeyToRelease(10.0).IsValid());
    EXPECT_EQ(Run.TakeKeyToRelease(10.2), EKeys::S);
    EXPECT_FALSE(Run.TakeKeyToRelease(10.4).IsValid());   // released once
    Run.HoldKey(EKeys::J, 20.0);
    // After 79 ms the key is still down, while a time exactly KeyHoldSeconds after the press
    // already counts as due.
    EXPECT_FALSE(Run.TakeKeyToRelease(20.0 + 0.079).IsValid());
    EXPECT_EQ(Run.TakeKeyToRelease(20.0 + FMorvekUITestRun::KeyHoldSeconds), EKeys::J);
}

TEST(MorvekUITestRun, StopAfterIsAbsentAWholeNumberOrUnreadable)
{
    struct FCase { const char* Line; bool bRead; int32 Step; };
    const FCase Cases[] = {
        {"-MorvekUITest", true, -1},
        {"-MorvekUITest -MorvekUITestStopAfter=0", true, 0},
        {"-MorvekUITestStopAfter=12 -NullRender", true, 12},
        {"-MorvekUITestStopAfter=two", false, -1},
        {"-MorvekUITestStopAfter=3x", false, -1},
    };
    for (const FCase& C : Cases)
    {
        // Starting at 99 shows that ReadStopAfter writes Step in each case. An absent switch and
        // an unreadable value both leave -1, so the return value alone tells them apart.
        int32 Step = 99;
        EXPECT_EQ(FMorvekUITestRun::ReadStopAfter(C.Line, Step), C.bRead) << C.Line;
        EXPECT_EQ(Step, C.Step) << C.Line;
    }
}

TEST(MorvekUITestRun, ExitComesOnlyAfterTheDelay)
{
    FMorvekUITestRun Run;
    EXPECT_FALSE(Run.ShouldExit(100.0));
    Run.Finish(100.0);
    // The delay runs from the time given to Finish and ends just past 1.5 s.
    EXPECT_FALSE(Run.ShouldExit(101.5));
    EXPECT_TRUE(Run.ShouldExit(101.52));
}

TEST(MorvekUITestRun, CreditGroupsSkipCommentsTeamLinesAndBlanks)
{
    // Lines are trimmed before they are judged, so the tabbed comment is skipped and the padded
    // Direction counts. With both team lines gone, six are left: Direction, Sound, Pictures,
    // Words, Thanks and Everyone else.
    const std::vector<FString> Lines = {"# the boards", "  Direction  ", "", "team: the crew", "TEAM: more", "Sound", "\t# aside",
                                        "Pictures", "   ", "Words", "Thanks", "Everyone else"};
    EXPECT_EQ(FMorvekUITestRun::CountCreditGroups(Lines), 6);
    const std::vector<FString> Five = {"A", "B", "C", "D", "E"};
    EXPECT_EQ(FMorvekUITestRun::CountCreditGroups(Five), 5);   // five groups are too few for the check
}
