/*
 * Drives the menus, HUD, dialogue box, credits and contract screen without painting them, and
 * checks their text, selection, phases and effects on the flow and the director. Some screens are
 * opened through the director and cast to their type, others are built directly from Flow and
 * Director. Screens that follow the platform clock are tested by moving their time stamps back
 * instead of waiting, while the contract screen is stepped through Advance. Settings live in the
 * shared Flow, and the contract clauses are process-wide flags, so tests that may change those
 * hold a guard.
 */
#include "Support/UIDirectorTestSupport.h"

#include "Boss/MorvekBoss.h"
#include "Dialogue/MorvekDialogueLine.h"
#include "Flow/MorvekBreakoutSubsystem.h"
#include "Player/ContractClauses.h"
#include "UI/MorvekUIContractScreen.h"
#include "UI/MorvekUICreditsScreen.h"
#include "UI/MorvekUIDeathScreen.h"
#include "UI/MorvekUIDialogue.h"
#include "UI/MorvekUIHUD.h"
#include "UI/MorvekUIPauseScreen.h"
#include "UI/MorvekUISaveSlotsScreen.h"
#include "UI/MorvekUISettings.h"
#include "UI/MorvekUITitleScreen.h"

#include "Core/PlatformTime.h"
#include "Framework/ActorIterator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using MorvekUIScreens = FUIDirectorTest;

namespace
{
// Returns a pointer into Page.Rows, or null when no label matches. It is good only while the
// vector keeps its storage, so look the row up again after rows are added or rebuilt.
FMorvekUIMenuRow* FindRow(FMorvekUIMenuPage& Page, const char* Label)
{
    for (FMorvekUIMenuRow& Row : Page.Rows)
        if (Row.Label == Label)
            return &Row;
    return nullptr;
}

std::vector<FString> LabelsOf(const FMorvekUIMenuPage& Page)
{
    std::vector<FString> Out;
    for (const FMorvekUIMenuRow& Row : Page.Rows)
        Out.push_back(Row.Label);
    return Out;
}
}

TEST_F(MorvekUIScreens, SettingsHaveEighteenRowsAndTheHiddenOnesGoBeforeRestart)
{
    std::vector<FMorvekUIMenuRow> Rows;
    FMorvekUISettings::BuildRows(Rows, Flow, false, {}, {});
    EXPECT_EQ(Rows.size(), 18u);
    Rows.clear();
    FMorvekUISettings::BuildRows(Rows, Flow, true, {}, {});
    // The count is asserted first because the lines below index into the vector. The three hidden
    // rows take places 14 to 16 and push Restart game from 14 to 17.
    ASSERT_EQ(Rows.size(), 21u);
    EXPECT_EQ(Rows[13].Label, "Key bindings");
    EXPECT_EQ(Rows[14].Label, "Art style");
    EXPECT_EQ(Rows[16].Label, "God mode");
    EXPECT_EQ(Rows[17].Label, "Restart game");
}

TEST_F(MorvekUIScreens, VolumeSnapsToTwentiethsAndSensitivityToTenths)
{
    // 0.63 x 20 = 12.6 rounds to 13 twentieths, or 0.65, while 0.62 x 20 = 12.4 rounds down to 12,
    // or 0.6. The row's setter below snaps the same way before the value reaches Flow.
    EXPECT_NEAR(FMorvekUISettings::SnapVolume(0.63f), 0.65f, 1e-5f);
    EXPECT_NEAR(FMorvekUISettings::SnapVolume(0.62f), 0.6f, 1e-5f);
    std::vector<FMorvekUIMenuRow> Rows;
    FMorvekUISettings::BuildRows(Rows, Flow, false, {}, {});
    FMorvekUIMenuPage Page;
    Page.Rows = std::move(Rows);
    FMorvekUIMenuRow* Master = FindRow(Page, "Master volume");
    ASSERT_NE(Master, nullptr);
    Master->SetValue(0.63f);
    EXPECT_NEAR(Flow->GetMasterVolume(), 0.65f, 1e-5f);
    EXPECT_EQ(Master->ValueText(), "65");
    FMorvekUIMenuRow* Mouse = FindRow(Page, "Mouse sensitivity");
    ASSERT_NE(Mouse, nullptr);
    Flow->SetMouseSensitivity(3.0f);
    // Mouse points into Page.Rows, so subtracting the start of the array gives its index. Move
    // acts on the selected row, and its first argument changes the value.
    Page.Selected = int32(Mouse - Page.Rows.data());
    // 3.0 is the upper limit, so a step up changes nothing and a step down gives 2.9.
    Page.Move(1, 0);
    EXPECT_EQ(Mouse->ValueText(), "3.0x");
    Page.Move(-1, 0);
    EXPECT_EQ(Mouse->ValueText(), "2.9x");
}

TEST_F(MorvekUIScreens, PausePageStackAndTheBackThatWaitsForAFifteenth)
{
    Director->PauseGame();
    auto* Pause = dynamic_cast<SMorvekUIPauseScreen*>(Director->Screen.get());
    ASSERT_NE(Pause, nullptr);
    Pause->Back();   // younger than 0.15 s: stays
    EXPECT_TRUE(Director->bPaused);
    // Makes the screen ten seconds old, so the Back calls from here on are no longer ignored.
    Pause->ShownAt = FPlatformTime::Seconds() - 10.0;
    Pause->OpenPage(Pause->SettingsPage);
    EXPECT_EQ(Pause->GetPageName(), FName("Settings"));
    Pause->SettingsPage.SelectRowByLabel("Restart game");
    Pause->Accept();
    EXPECT_EQ(Pause->GetPageName(), FName("Confirm"));
    // The confirm page starts on Cancel, so a second Accept in a row does not restart the game.
    EXPECT_EQ(Pause->GetSelectedLabel(), "Cancel");
    Pause->Back();
    EXPECT_EQ(Pause->GetPageName(), FName("Settings"));
    Flow->SetSecretsUnlocked(true);
    // The update rebuilds the settings with the hidden rows, and the cursor keeps its index, not
    // its label: place 14 held Restart game and now holds Art style.
    Pause->UpdateScreen();
    EXPECT_EQ(Pause->GetSelectedLabel(), "Art style");
    Pause->Back();
    EXPECT_EQ(Pause->GetPageName(), FName("Pause"));
    // Back on the lowest page resumes the game, and the director lets go of its screen. Pause is
    // only a borrowed pointer, so it must not be used after this.
    Pause->Back();
    EXPECT_FALSE(Director->bPaused);
    EXPECT_EQ(Director->Screen, nullptr);
}

TEST_F(MorvekUIScreens, TitleRecordRowsCrumbleAndGoWithoutStartingAnything)
{
    auto Title = std::make_shared<SMorvekUITitleScreen>(Flow, Director);
    Title->ShownAt = FPlatformTime::Seconds() - 10.0;
    const double T0 = FPlatformTime::Seconds();
    // A negative start time means the label is not crumbling. Once started, letters turn to dots
    // from the end, and the space in New Game stays a space.
    EXPECT_EQ(Title->CrumbleLabel("Orvala III", "", -1.0, T0), "Orvala III");
    EXPECT_EQ(Title->CrumbleLabel("Orvala III", "", T0, T0), "Orvala II·");   // one letter goes at once
    EXPECT_EQ(Title->CrumbleLabel("New Game", "", T0, T0 + 2.0), "··· ····");
    // Lingering on the false record for 0.7 s makes it crumble, but it stays.
    Title->FirstPage.Select(1);
    // The stamp is 0.01 s short of the limit, and that margin must cover the real time until
    // UpdateScreen reads the clock. The other checks just below a limit work the same way.
    Title->FirstPage.SelectedAt = FPlatformTime::Seconds() - 0.69;
    Title->UpdateScreen();
    EXPECT_LT(Title->FakeRecordCrumbleAt, 0.0);
    Title->FirstPage.SelectedAt = FPlatformTime::Seconds() - 0.71;
    Title->UpdateScreen();
    EXPECT_GE(Title->FakeRecordCrumbleAt, 0.0);
    EXPECT_EQ(Title->FirstPage.Num(), 6);
    // Choosing it: both rows go 1.55 s later, leaving the cursor on Continue; nothing starts.
    Title->Accept();
    const double Chosen = Title->RowsCrumbleAt;
    ASSERT_GE(Chosen, 0.0);
    Title->RowsCrumbleAt = FPlatformTime::Seconds() - 1.54;
    Title->UpdateScreen();
    EXPECT_FALSE(Title->bRowsRemoved);
    Title->RowsCrumbleAt = FPlatformTime::Seconds() - 1.56;
    Title->UpdateScreen();
    EXPECT_TRUE(Title->bRowsRemoved);
    EXPECT_EQ(LabelsOf(Title->FirstPage), (std::vector<FString>{"Continue — Orvala IV: The Quillow", "Settings", "Controls", "Quit"}));
    // Rows 1 and 2 are gone and the selection has moved from 1 to 0, so it does not slide onto
    // Settings.
    EXPECT_EQ(Title->FirstPage.Selected, 0);
    EXPECT_FALSE(Flow->IsTransitioning());
}

TEST_F(MorvekUIScreens, ResetRecordsArmsForFourSeconds)
{
    auto Title = std::make_shared<SMorvekUITitleScreen>(Flow, Director);
    EXPECT_EQ(Title->GetResetRecordsLabel(), "Reset records");
    Title->ResetRecords();
    EXPECT_EQ(Title->GetResetRecordsLabel(), "Press again to erase the record");
    // An expired arming counts as none: the next press stamps a fresh time instead of erasing, and
    // only the press after that, inside four seconds, erases. Disarmed is stored as -1000.
    Title->ResetArmedAt = FPlatformTime::Seconds() - 4.01;   // too late: arms again
    Title->ResetRecords();
    EXPECT_GT(Title->ResetArmedAt, FPlatformTime::Seconds() - 1.0);
    Title->ResetRecords();
    EXPECT_EQ(Title->ResetArmedAt, -1000.0);
    EXPECT_NE(Flow->GetSlot(0), nullptr);   // the first-day record is seeded again
}

TEST_F(MorvekUIScreens, SaveSlotTexts)
{
    UMorvekFlowSlotSave* Record = NewObject<UMorvekFlowSlotSave>(Flow);
    Record->bPreexisting = true;
    Record->PlaySeconds = 24077.f;
    EXPECT_EQ(SMorvekUISaveSlotsScreen::GetRecordHeading(*Record), "ORVALA IV  ·  THE QUILLOW");
    // 24077 s is 6 x 3600 + 41 x 60 + 17. The second argument adds running time, but only for a
    // preexisting record: 3.5 s more shows 20 seconds here, while the ordinary record below stays
    // at 17.
    EXPECT_EQ(SMorvekUISaveSlotsScreen::GetRecordClock(*Record, 0.f), "06:41:17");
    EXPECT_EQ(SMorvekUISaveSlotsScreen::GetRecordClock(*Record, 3.5f), "06:41:20");
    Record->bPreexisting = false;
    Record->RecordName = "ASH";
    Record->FurthestScene = "void";
    EXPECT_EQ(SMorvekUISaveSlotsScreen::GetRecordHeading(*Record), "ASH  ·  THE VOID");
    EXPECT_EQ(SMorvekUISaveSlotsScreen::GetRecordClock(*Record, 3.5f), "06:41:17");
    // Past what an int32 holds the hours still count on, and what no clock can show is held.
    for (const auto& [Seconds, Clock] : {std::pair{3e9f, "833333:20:00"}, std::pair{-5.f, "00:00:00"},
                                         std::pair{std::numeric_limits<float>::quiet_NaN(), "00:00:00"},
                                         std::pair{std::numeric_limits<float>::infinity(), "2501999792983:36:32"}})
    {
        // Negative and NaN times show zero. Infinity is held at 2^53 seconds, up to which a double
        // holds every whole number, and that comes to 2501999792983 h 36 min 32 s.
        Record->PlaySeconds = Seconds;
        EXPECT_EQ(SMorvekUISaveSlotsScreen::GetRecordClock(*Record, 0.f), Clock) << Seconds;
    }
    Record->PlaySeconds = 24077.f;
    Record->bCleared = true;
    EXPECT_EQ(SMorvekUISaveSlotsScreen::GetRecordDescription(*Record), "The cut is complete.");
    auto Slots = std::make_shared<SMorvekUISaveSlotsScreen>(Flow, Director);
    // The list wraps: up from the first slot lands on BACK, and down from BACK returns to slot 1.
    // An empty slot has its own label, so the expected text depends on Flow.
    Slots->MoveSelection(0, -1);
    EXPECT_EQ(Slots->GetSelectedLabel(), "BACK");
    Slots->MoveSelection(0, 1);
    EXPECT_EQ(Slots->GetSelectedLabel(), Flow->GetSlot(0) ? "SLOT 1" : "SLOT 1 SEALED");
    const FVector2f Size(1920.f, 1080.f);
    // The cards start at 18.5 % of the height, 199.8 here, and the hit points are measured down
    // from there at mid-width. A point on no item gives -1.
    const float T = 0.185f * 1080.f;
    EXPECT_EQ(SMorvekUISaveSlotsScreen::HitTestItem(FVector2f(960.f, T + 176.f), Size), -1);   // the gap between cards
    EXPECT_EQ(SMorvekUISaveSlotsScreen::HitTestItem(FVector2f(960.f, T + 190.f), Size), 1);
    EXPECT_EQ(SMorvekUISaveSlotsScreen::HitTestItem(FVector2f(960.f, T + 594.f), Size), 3);
}

TEST_F(MorvekUIScreens, VictoryRunLineAndBackDoesNothing)
{
    // 754 s is 12 x 60 + 34. Minutes carry no leading zero, so 59 s reads 0:59.
    EXPECT_EQ(SMorvekUIDeathScreen::FormatRunStats(754, 3, 5), "Time 12:34   ·   Hits taken 3   ·   Twinkles 5");
    EXPECT_EQ(SMorvekUIDeathScreen::FormatRunStats(59, 0, 0), "Time 0:59   ·   Hits taken 0   ·   Twinkles 0");
    Director->ShowDeathScreen(true);
    EXPECT_EQ(Director->GetScreenName(), FName("Victory"));
    Director->Screen->Back();
    EXPECT_EQ(Director->GetScreenName(), FName("Victory"));
}

TEST_F(MorvekUIScreens, VictoryRunLineIsTheStoredRunResultElseThisWorldsTimeAndCounts)
{
    UMorvekBreakoutSubsystem* Breakout = UMorvekBreakoutSubsystem::Get(World());
    ASSERT_NE(Breakout, nullptr);
    Step(250);   // this world's clock well past a whole second
    // Three different values, so that a mixed-up count would show. The line's last figure,
    // labelled Twinkles, comes from PerfectParries and not from the director's Twinkles.
    Director->HitsTaken = 2;
    Director->PerfectParries = 9;
    Director->Twinkles = 1;   // the HUD's gauge, never the run's count

    // Nothing stored: this world's whole seconds and the director's counts.
    const int32 Seconds = int32(std::floor(Director->GetRunSeconds()));
    ASSERT_GE(Seconds, 2);
    // The line is made in the constructor, so a temporary screen is enough. No step runs between
    // reading the seconds and building it, which keeps both on the same world time.
    EXPECT_EQ(SMorvekUIDeathScreen(true, Flow, Director).RunStats, SMorvekUIDeathScreen::FormatRunStats(Seconds, 2, 9));

    // The ending's stored summary replaces all three, whatever this world's clock and counts say.
    Breakout->SetRunResult(754, 3, 5);
    Director->ShowDeathScreen(true);
    const auto* Shown = dynamic_cast<SMorvekUIDeathScreen*>(Director->Screen.get());
    ASSERT_NE(Shown, nullptr);
    EXPECT_EQ(Shown->RunStats, "Time 12:34   ·   Hits taken 3   ·   Twinkles 5");

    // Without a director there is no line, stored result or not.
    EXPECT_EQ(SMorvekUIDeathScreen(true, Flow, nullptr).RunStats, "");
}

TEST_F(MorvekUIScreens, TravelRefusesANameThatWouldAddOptions)
{
    // In a travel URL a question mark begins an option and an equals sign gives it a value. Such a
    // name is refused before any transition begins.
    EXPECT_FALSE(UMorvekFlowSubsystem::TravelToScene(World(), FName("Boss?Cheat=1")));
    EXPECT_FALSE(UMorvekFlowSubsystem::TravelToScene(World(), FName("A=B")));
    EXPECT_FALSE(Flow->IsTransitioning());
}

TEST(MorvekUIHUDNumbers, HealthBarPixels)
{
    struct FCase { float Max, Secure, Ghost; bool bDead; int32 Filled, GhostEnd; };
    // The bar is 80 pixels wide: 7 of 10 gives 56, and GhostEnd adds the ghost share, (7 + 3) / 10
    // x 80 = 80. Death empties both, whatever health is passed in.
    const FCase Cases[] = {
        {10.f, 10.f, 0.f, false, 80, 80},
        {10.f, 7.f, 3.f, false, 56, 80},      // 3 of 10 turned to ghost health
        {10.f, 0.01f, 0.f, false, 1, 1},      // any health shows one pixel
        {10.f, 5.f, 5.f, true, 0, 0},
        {0.f, 0.5f, 0.f, false, 40, 40},      // a max below 1 counts as 1
    };
    for (const FCase& C : Cases)
    {
        int32 Filled = -1, GhostEnd = -1;
        SMorvekUIHUD::HealthBarPixels(C.Max, C.Secure, C.Ghost, C.bDead, Filled, GhostEnd);
        EXPECT_EQ(Filled, C.Filled) << C.Secure;
        EXPECT_EQ(GhostEnd, C.GhostEnd) << C.Secure;
    }
}

TEST_F(MorvekUIScreens, HudFollowsThePlayerAndTheBossBarEasesIn)
{
    auto* Hud = dynamic_cast<SMorvekUIHUD*>(Director->Hud.get());
    ASSERT_NE(Hud, nullptr);
    // Tracking and visibility are refreshed as the world steps, so each change of the debug flag
    // needs a step before it can be seen. HitTestInvisible means drawn but never clicked.
    Step(2);
    EXPECT_EQ(Hud->TrackedPlayer.Get(), Player);
    EXPECT_EQ(Hud->GetVisibility(), EVisibility::HitTestInvisible);
    Director->bDebugHud = true;
    Step(1);
    EXPECT_EQ(Hud->GetVisibility(), EVisibility::Collapsed);
    Director->bDebugHud = false;
    AMorvekBoss* Boss = nullptr;
    float Share = 0.f;
    for (TActorIterator<AMorvekBoss> It(World()); It; ++It)
        It->HP = It->MaxHP * 0.5f;   // a hurt boss shows at any distance
    // With no time passed the bar has not begun to appear, so the result is false, yet Boss and
    // Share are already filled in. Five steps of 0.1 s then bring it to full visibility.
    EXPECT_FALSE(Hud->FindBossActor(0.f, Boss, Share));
    ASSERT_NE(Boss, nullptr);
    EXPECT_NEAR(Share, 0.5f, 1e-5f);
    for (int32 I = 0; I < 5; ++I)
        Hud->FindBossActor(0.1f, Boss, Share);
    EXPECT_NEAR(Hud->BossBarVisibility, 1.f, 1e-5f);
}

TEST(MorvekUIDialogueBox, TypingTimingAndStyles)
{
    SMorvekUIDialogue Box(nullptr);
    // The last two arguments are the line's length and its start time. 60 letters at 60 a second
    // take 1 s, so reaching 60 after 1.12 s leaves 0.12 s of lead-in. The line stays up about 0.22
    // s beyond its 2 s.
    Box.SetLine("Morvek", FString(60, 'a'), {}, 2.0f, 100.0);
    float Typed = 0.f, Rate = 0.f;
    Box.GetTypedLetters(100.0 + 1.12, Typed, Rate);
    EXPECT_NEAR(Rate, 60.f, 1e-4f);
    EXPECT_NEAR(Typed, 60.f, 1e-3f);
    EXPECT_TRUE(Box.IsLineShowing(102.21));
    EXPECT_FALSE(Box.IsLineShowing(102.23));
    EXPECT_NEAR(Box.GetAlpha(101.0), 1.f, 1e-5f);
    // Very short lines are lengthened to 0.3 s.
    Box.SetLine("Morvek", "short", {}, 0.1f, 0.0);
    EXPECT_NEAR(Box.LineDuration, 0.3f, 1e-6f);
    // Each pair is a time and the letters typed by then. Between pairs the count runs evenly, so 2
    // s gives 11. After the last pair it goes on at the speaker's speed and is not held to the
    // text's 20 letters.
    Box.SetLine("Mother", FString(20, 'b'), {FVector2D(1.0, 10.0), FVector2D(3.0, 12.0)}, 5.f, 0.0);
    Box.GetTypedLetters(1.0, Typed, Rate);
    EXPECT_NEAR(Typed, 10.f, 1e-4f);
    Box.GetTypedLetters(2.0, Typed, Rate);
    EXPECT_NEAR(Typed, 11.f, 1e-4f);
    Box.GetTypedLetters(4.0, Typed, Rate);
    EXPECT_NEAR(Typed, 12.f + 30.f, 1e-3f);   // the Mother style types 30 letters a second
    EXPECT_EQ(Box.GetSpeakerStyle("mother").SpeakerName, "Mother");
    // Speaker names match without regard to case. An unknown speaker gets a default style that
    // carries the name asked for.
    const FMorvekDialogueSpeakerStyle& Other = Box.GetSpeakerStyle("Ferryman");
    EXPECT_EQ(Other.SpeakerName, "Ferryman");
    EXPECT_EQ(Other.ShakePixels, 0);
    EXPECT_EQ(Other.TypeSpeed, 24.f);
}

TEST_F(MorvekUIScreens, DialogueBoxTakesLinesButNotTheContractsAndHidesWhilePaused)
{
    auto* Box = dynamic_cast<SMorvekUIDialogue*>(Director->DialogueBox.get());
    ASSERT_NE(Box, nullptr);
    FMorvekDialogueLine Line;
    Line.Speaker = "contract";
    Line.Text = "Sign here.";
    // Lines spoken by the contract never reach this box. The same text from Morvek does, so it is
    // the speaker that decides.
    Director->OnDialogueLine(Line);
    EXPECT_TRUE(Box->LineText.empty());
    Line.Speaker = "Morvek";
    Director->OnDialogueLine(Line);
    EXPECT_EQ(Box->LineText, "Sign here.");
    Director->PauseGame();
    Step(1);
    EXPECT_EQ(Box->GetVisibility(), EVisibility::Collapsed);
}

TEST(MorvekUICreditsCard, ParsesTeamLinesCommentsAndFallsBackToTheBuiltInLines)
{
    std::vector<FString> Team, Lines;
    SMorvekUICreditsScreen::ParseCredits({"# a comment", "  Team: Ann , , Bo  ", "  Plain line  "}, Team, Lines);
    EXPECT_EQ(Team, (std::vector<FString>{"Ann", "Bo"}));
    EXPECT_EQ(Lines, (std::vector<FString>{"Plain line"}));
    // The prefix matches in any case, and both outputs are replaced, not added to: Ann and Bo are
    // gone. Names and lines are trimmed, and empty names between commas are dropped.
    SMorvekUICreditsScreen::ParseCredits({"team:Solo"}, Team, Lines);
    EXPECT_EQ(Team, (std::vector<FString>{"Solo"}));
    EXPECT_EQ(Lines.size(), 6u);   // no line of its own: the built-in six
    SMorvekUICreditsScreen::ParseCredits({}, Team, Lines);
    EXPECT_TRUE(Team.empty());
    EXPECT_EQ(Lines.size(), 6u);
}

TEST_F(MorvekUIScreens, CreditsScrollEndsAndTheCardClosesItself)
{
    auto Credits = std::make_shared<SMorvekUICreditsScreen>(Flow, Director);
    EXPECT_FALSE(Credits->Lines.empty());   // the shipped credits.txt or the built-in lines
    EXPECT_NEAR(Credits->GetScrollSecondsFor(460.f), 12.5f, 1e-4f);
    EXPECT_EQ(Credits->GetScrollSecondsFor(0.f), 0.f);
    // Set by hand so that the closing time does not depend on how long the loaded credits are.
    // With 12.5 s of scrolling the card closes between 36.4 and 36.6 s.
    Credits->ScrollSeconds = Credits->GetScrollSecondsFor(460.f);
    Credits->ShownAt = FPlatformTime::Seconds() - 36.4;
    Credits->UpdateScreen();
    EXPECT_FALSE(Credits->bClosing);
    Credits->ShownAt = FPlatformTime::Seconds() - 36.6;
    Credits->UpdateScreen();
    EXPECT_TRUE(Credits->bClosing);
}

namespace
{
// Restores the process-wide clause flags to their start (I and II in force, III struck).
struct FClauseFlagsGuard
{
    // Runs also when an ASSERT leaves the test early. Without it a struck clause would carry into
    // later tests and change their maximum health.
    ~FClauseFlagsGuard()
    {
        *GetClauseFlag(0) = 1;
        *GetClauseFlag(1) = 1;
        *GetClauseFlag(2) = 0;
    }
};

// Advances in fixed steps and stops at the first step that reaches Seconds, so it can overrun by
// part of a step: 0.79 s takes 48 steps, which is 0.8 s.
void RunFor(SMorvekUIContractScreen& Screen, float Seconds, float Dt = 1.f / 60.f)
{
    for (float T = 0.f; T < Seconds; T += Dt)
        Screen.Advance(Dt);
}

// Builds the screen without handing it to the director, so nothing but the test advances it and
// Director->Contract stays as it was.
std::shared_ptr<SMorvekUIContractScreen> MakeContract(UMorvekFlowSubsystem* Flow, AMorvekUIDirector* Director, bool bFirst, bool bRefusal = false)
{
    SMorvekUIContractScreen::FArguments Args;
    Args.bFirstDeath = bFirst;
    Args.bRefusal = bRefusal;
    return std::make_shared<SMorvekUIContractScreen>(Args, Flow, Director);
}
}

TEST_F(MorvekUIScreens, ContractFirstDeathTypesTwoLinesThenOpensTheTermsOnRenew)
{
    FClauseFlagsGuard Guard;
    auto C = MakeContract(Flow, Director, true);
    RunFor(*C, 0.79f);
    EXPECT_EQ(C->GetPhaseName(), FName("Fall"));
    RunFor(*C, 0.05f);
    EXPECT_EQ(C->GetPhaseName(), FName("Intro"));
    // The wide tolerance allows for the few steps of Intro already run, which have begun to count
    // the lock down.
    EXPECT_NEAR(C->InputLock, 0.6f, 0.05f);
    RunFor(*C, 0.85f);
    EXPECT_FALSE(C->Line.bActive);   // the first line waits for 0.9 s into Intro
    RunFor(*C, 0.1f);
    ASSERT_TRUE(C->Line.bActive);
    C->Accept();                     // still input-locked: nothing
    RunFor(*C, 6.f);
    EXPECT_EQ(C->GetPhaseName(), FName("Terms"));
    EXPECT_EQ(C->GetSelectedLabel(), "Renew contract");
    RunFor(*C, 0.5f);
    // Up and down move between the clauses and the buttons, left and right between Renew contract
    // and Quit.
    C->MoveSelection(0, -1);
    EXPECT_EQ(C->GetSelectedLabel(), "Clause III");
    C->MoveSelection(0, 1);
    C->MoveSelection(1, 0);
    EXPECT_EQ(C->GetSelectedLabel(), "Quit");
    C->Back();
    EXPECT_EQ(C->GetSelectedLabel(), "Quit");   // Back never leaves the terms
    C->MoveSelection(-1, 0);
    C->Accept();
    EXPECT_EQ(C->GetPhaseName(), FName("Renew"));
    C->Accept();   // types the whole renew line
    C->Accept();   // runs its action: the bloom
    EXPECT_EQ(C->GetPhaseName(), FName("Bloom"));
    RunFor(*C, 1.1f + 0.56f);
    // Either phase passes, so this pins only that the bloom is over after 1.66 s.
    EXPECT_TRUE(C->GetPhaseName() == FName("Wait") || C->GetPhaseName() == FName("Reveal")) << C->GetPhaseName().ToString();
}

TEST_F(MorvekUIScreens, ContractClausesChangeTheShownMaximumHealth)
{
    FClauseFlagsGuard Guard;
    auto C = MakeContract(Flow, Director, false);
    EXPECT_EQ(SMorvekUIContractScreen::GetShownMaxHealth(), 100);
    C->ToggleClause(1);
    EXPECT_EQ(SMorvekUIContractScreen::GetShownMaxHealth(), 115);
    EXPECT_EQ(C->Line.Text, "Struck out. More of you, and your dash spares you nothing.");
    C->ToggleClause(0);
    C->ToggleClause(2);   // signing clause III again gives no health
    EXPECT_EQ(SMorvekUIContractScreen::GetShownMaxHealth(), 135);
    EXPECT_EQ(C->Line.Text, "Signed again. The term holds.");
}

TEST_F(MorvekUIScreens, ContractLaterDeathOpensTheTermsAfterARepeatAndQuitWarnsOnStay)
{
    FClauseFlagsGuard Guard;
    auto C = MakeContract(Flow, Director, false);
    RunFor(*C, 0.81f);
    EXPECT_EQ(C->GetPhaseName(), FName("Repeat"));
    EXPECT_EQ(C->LotusRaise, 1.f);
    RunFor(*C, 0.36f);
    EXPECT_EQ(C->GetPhaseName(), FName("Terms"));
    RunFor(*C, 0.5f);
    C->MoveSelection(1, 0);
    C->Accept();
    EXPECT_EQ(C->GetPhaseName(), FName("Warn"));
    EXPECT_EQ(C->GetSelectedLabel(), "Stay");
    EXPECT_NEAR(C->InputLock, 0.315f, 1e-4f);
    // Outlasts the 0.315 s input lock, under which Back would be ignored. Returning from the
    // warning puts the cursor back on Quit, where it was left.
    RunFor(*C, 0.4f);
    C->Back();
    EXPECT_EQ(C->GetPhaseName(), FName("Terms"));
    EXPECT_EQ(C->GetSelectedLabel(), "Quit");
}

TEST_F(MorvekUIScreens, ContractAbandonVoidsAndAsksForTheTitleAgainAfterARefusal)
{
    FClauseFlagsGuard Guard;
    auto C = MakeContract(Flow, Director, false);
    // Long enough for the fall, the repeat and the lock at the start of the terms, so the move to
    // Quit is accepted.
    RunFor(*C, 1.7f);
    C->MoveSelection(1, 0);
    C->Accept();
    RunFor(*C, 0.4f);
    C->MoveSelection(1, 0);
    // A transition already running refuses the first return to the title.
    Flow->Transition.bTransitioning = true;
    C->Accept();
    EXPECT_EQ(C->GetPhaseName(), FName("Abandon"));
    RunFor(*C, 4.f);
    EXPECT_TRUE(C->bAbandoned);
    EXPECT_TRUE(Flow->bContractPending);
    Flow->Transition.bTransitioning = false;
    // The running flag was cleared just above, so a transition seen after this step can only be
    // the screen's own new request.
    C->Advance(1.f / 60.f);   // idle again: asked once more
    EXPECT_TRUE(Flow->IsTransitioning());
    // Put back by hand, because the guard covers only the clause flags.
    Flow->bContractPending = false;
}

TEST_F(MorvekUIScreens, ContractRefusalSaysItsLineFadesAndClearsTheVoid)
{
    Flow->bContractPending = true;
    SMorvekUIContractScreen::OpenRefusal(Director);
    auto* C = dynamic_cast<SMorvekUIContractScreen*>(Director->Contract.get());
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->GetPhaseName(), FName("Refuse"));
    C->Advance(0.4f);
    EXPECT_EQ(C->Line.Typed, 0);   // waits 0.45 s before typing
    // At most 300 steps of 1/30 s, so a screen that never closes fails the test after ten
    // simulated seconds instead of hanging it. The loop ends as soon as the director has dropped
    // its contract.
    for (int32 I = 0; I < 300 && Director->Contract; ++I)
        Director->Contract->UpdateScreen(), C->Advance(1.f / 30.f);
    EXPECT_EQ(Director->Contract, nullptr);
    EXPECT_FALSE(Flow->bContractPending);
}
