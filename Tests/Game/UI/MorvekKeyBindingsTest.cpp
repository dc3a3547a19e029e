#include "Support/UIDirectorTestSupport.h"

#include "Flow/MorvekFlowProfileSave.h"
#include "UI/MorvekUIMenuPage.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UI/MorvekUISettings.h"

#include "Input/InputAction.h"
#include "Input/InputRouter.h"
#include "Input/Keys.h"
#include "Input/InputMappingContext.h"

namespace
{
constexpr int32 JumpRow = 4;
constexpr int32 DashRow = 5;
constexpr int32 ParryRow = 7;
constexpr int32 MoveLeftRow = 0;
constexpr int32 PauseRow = 10;

bool Maps(const UInputMappingContext* Context, const FKey& Key)
{
    for (const FEnhancedActionKeyMapping& M : Context->GetMappings())
        if (M.Key == Key)
            return true;
    return false;
}

// The key the player's context maps for an action's mapping whose default key was Default.
FKey PlayerKey(const AMorvekPlayerCharacter* Player, const AMorvekUIDirector* Director, const char* Action, const char* Default)
{
    const UInputMappingContext* Context = Player->GetMappingContext();
    for (int32 I = 0; I < Context->GetNumMappings(); ++I)
    {
        const FEnhancedActionKeyMapping& M = Context->GetMappings()[size_t(I)];
        if (M.Action && M.Action->GetName() == Action && Director->PlayerDefaultKeys[size_t(I)] == FKey(Default))
            return M.Key;
    }
    return FKey();
}
}

using MorvekKeyBindings = FUIDirectorTest;

TEST_F(MorvekKeyBindings, IdsComeFromTheDefaultKeys)
{
    EXPECT_EQ(AMorvekUIDirector::BindingRowId(JumpRow, true), FName("IA_Jump:Gamepad_FaceButton_Bottom"));
    EXPECT_EQ(AMorvekUIDirector::BindingRowId(MoveLeftRow, false), FName("IA_Move:A"));
    EXPECT_EQ(AMorvekUIDirector::GetBindingRows().size(), 14u);
    EXPECT_EQ(Director->GetBoundKey(99, false), FKey());
    EXPECT_EQ(Director->GetBoundKey(MoveLeftRow, true), FKey());
    // Rebinding keeps the id: Jump moved twice is still stored under its default key.
    Director->RebindRow(JumpRow, FKey("G"));
    Director->RebindRow(JumpRow, FKey("H"));
    EXPECT_EQ(Flow->Profile->KeyBindings.at("IA_Jump:SpaceBar"), "H");
    EXPECT_EQ(PlayerKey(Player, Director, "IA_Jump", "SpaceBar"), FKey("H"));
}

TEST_F(MorvekKeyBindings, TakingAnotherRowsKeySwapsThem)
{
    Director->RebindRow(JumpRow, FKey("F"));
    EXPECT_EQ(Director->GetBoundKey(JumpRow, false), FKey("F"));
    EXPECT_EQ(Director->GetBoundKey(ParryRow, false), FKey("SpaceBar"));
    EXPECT_EQ(Director->BindingStatus, Printf("Jump is now %s; swapped with Parry / guard.", FKey("F").GetDisplayName().c_str()));
    EXPECT_EQ(PlayerKey(Player, Director, "IA_Parry", "F"), FKey("SpaceBar"));

    Director->RebindRow(MoveLeftRow, FKey("Gamepad_FaceButton_Top"));
    EXPECT_EQ(Director->BindingStatus, "Move left has no gamepad button to change.");

    Director->RebindRow(PauseRow, FKey("P"));
    EXPECT_TRUE(Maps(Director->GlobalContext, FKey("P")));
    Director->ResetKeyBindings();
    EXPECT_TRUE(Flow->Profile->KeyBindings.empty());
    EXPECT_EQ(Director->BindingStatus, "Every key is back to its default.");
    EXPECT_EQ(Director->GetBoundKey(PauseRow, false), FKey("Escape"));
    EXPECT_EQ(Director->GetBoundKey(JumpRow, false), FKey("SpaceBar"));
}

TEST_F(MorvekKeyBindings, AKeyAFixedMappingGivesAnotherActionIsRefused)
{
    // J always attacks and the arrows always move: Jump may not take J, Move left not the right arrow.
    Director->RebindRow(JumpRow, FKey("J"));
    EXPECT_EQ(Director->GetBoundKey(JumpRow, false), FKey("SpaceBar"));
    EXPECT_NE(Director->BindingStatus.find("fixed"), FString::npos);
    EXPECT_TRUE(Flow->Profile->KeyBindings.empty());
    Director->RebindRow(MoveLeftRow, FKey("Right"));
    EXPECT_EQ(Director->GetBoundKey(MoveLeftRow, false), FKey("A"));
    // A fixed key doing the very same thing is no clash.
    Director->RebindRow(MoveLeftRow, FKey("Left"));
    EXPECT_EQ(Director->GetBoundKey(MoveLeftRow, false), FKey("Left"));
    Director->RebindRow(DashRow, FKey("Gamepad_RightShoulder"));   // the cut's fixed button
    EXPECT_EQ(Director->GetBoundKey(DashRow, true), FKey("Gamepad_FaceButton_Right"));
}

TEST_F(MorvekKeyBindings, AFixedKeyIsRefusedOnTheTitleAndInALoadedProfile)
{
    // The title has no character: the keys a character would map still count.
    Start("?Scene=Title");
    Step(2);
    Director = AMorvekUIDirector::Get(World());
    ASSERT_NE(Director, nullptr);
    ASSERT_EQ(AMorvekPlayerCharacter::Get(World()), nullptr);
    Director->RebindRow(JumpRow, FKey("J"));
    EXPECT_EQ(Director->GetBoundKey(JumpRow, false), FKey("SpaceBar"));
    EXPECT_NE(Director->BindingStatus.find("fixed"), FString::npos) << Director->BindingStatus;
    Director->RebindRow(DashRow, FKey("E"));
    EXPECT_EQ(Director->GetBoundKey(DashRow, false), FKey("LeftShift"));
    Director->RebindRow(JumpRow, FKey("G"));   // a free key is taken
    EXPECT_EQ(Director->GetBoundKey(JumpRow, false), FKey("G"));

    // A saved clash (written by an older game, or by hand) falls back to the default when the
    // profile's bindings are applied; a sound one stays.
    Flow->Profile->KeyBindings["IA_Jump:SpaceBar"] = "J";
    Flow->Profile->KeyBindings["IA_Dash:LeftShift"] = "C";
    StartGraybox();
    ASSERT_NE(Player, nullptr);
    EXPECT_EQ(PlayerKey(Player, Director, "IA_Jump", "SpaceBar"), FKey("SpaceBar"));
    EXPECT_EQ(Director->GetBoundKey(JumpRow, false), FKey("SpaceBar"));
    EXPECT_EQ(PlayerKey(Player, Director, "IA_Dash", "LeftShift"), FKey("C"));
}

TEST_F(MorvekKeyBindings, ABindingSurvivesARestartAndReachesTheNewPawn)
{
    Director->RebindRow(DashRow, FKey("C"));
    Step(100);   // the profile is written shortly after the last change
    StartGraybox();
    ASSERT_NE(Player, nullptr);
    EXPECT_EQ(Director->GetBoundKey(DashRow, false), FKey("C"));
    EXPECT_EQ(PlayerKey(Player, Director, "IA_Dash", "LeftShift"), FKey("C"));
}

TEST_F(MorvekKeyBindings, ASavedNameThatIsNoKeyFallsBackToTheDefault)
{
    Flow->Profile->KeyBindings["IA_Jump:SpaceBar"] = "NotAKey";
    Flow->Profile->KeyBindings["IA_Dash:LeftShift"] = "C";   // (E would clash: it is the super's fixed key)
    Director->ApplyKeyBindings();
    EXPECT_EQ(PlayerKey(Player, Director, "IA_Jump", "SpaceBar"), FKey("SpaceBar"));
    EXPECT_EQ(PlayerKey(Player, Director, "IA_Dash", "LeftShift"), FKey("C"));
    EXPECT_EQ(Flow->Profile->KeyBindings.at("IA_Jump:SpaceBar"), "NotAKey");   // the file keeps what it had
}

TEST_F(MorvekKeyBindings, CaptureWaitsOutTheConfirmingPressAndEscapeLeavesTheKey)
{
    const std::shared_ptr<STestUIScreen> Page = ShowTestScreen("Bindings");
    // Frames as the launcher runs them: held keys are latched, then the engine ticks.
    auto Hold = [this](int32 Frames) {
        for (int32 I = 0; I < Frames; ++I)
        {
            FInputRouter::Get().GetPlayerState().BeginFrame();
            Step();
        }
    };
    AMorvekUIDirector::BeginRebind(Director, JumpRow);
    EXPECT_EQ(Director->BindingStatus, "Press the new key or button. Esc leaves it as it was.");
    // The Enter that confirmed the row, released within 0.2 s, is not taken.
    FInputRouter::Get().InputKey(EKeys::Enter, true);
    Hold(10);
    FInputRouter::Get().InputKey(EKeys::Enter, false);
    Hold(20);
    EXPECT_EQ(Director->ListeningRow, JumpRow);

    FInputRouter::Get().InputKey(EKeys::Escape, true);
    Hold(2);
    FInputRouter::Get().InputKey(EKeys::Escape, false);
    EXPECT_EQ(Director->ListeningRow, INDEX_NONE);
    EXPECT_EQ(Director->BindingStatus, "Left as it was.");
    EXPECT_EQ(Director->GetBoundKey(JumpRow, false), FKey("SpaceBar"));
    // The same Escape is the pause key, which is Back in menus: the lock keeps it from leaving.
    Director->HandleBack();
    EXPECT_EQ(Page->Backs, 0);
    Hold(40);
    Director->HandleBack();
    EXPECT_EQ(Page->Backs, 1);

    AMorvekUIDirector::BeginRebind(Director, JumpRow);
    Hold(25);
    FInputRouter::Get().InputKey(FKey("G"), true);
    Hold(2);
    FInputRouter::Get().InputKey(FKey("G"), false);
    EXPECT_EQ(Director->GetBoundKey(JumpRow, false), FKey("G"));
    EXPECT_EQ(Director->BindingStatus, Printf("Jump is now %s.", FKey("G").GetDisplayName().c_str()));
}

TEST_F(MorvekKeyBindings, TheSettingsTagsNameTheBoundKeys)
{
    constexpr int32 VoiceRow = 11, GodRow = 12;
    auto TagOf = [this](const char* Label) {
        std::vector<FMorvekUIMenuRow> Rows;
        FMorvekUISettings::BuildRows(Rows, Flow, true, [] {}, [] {});
        for (const FMorvekUIMenuRow& Row : Rows)
            if (Row.Label == Label)
                return Row.GetShownKeyHint();
        return FString("(no row)");
    };
    EXPECT_EQ(TagOf("Voice"), "0");
    EXPECT_EQ(TagOf("God mode"), "F4");
    Director->RebindRow(VoiceRow, FKey("Nine"));
    Director->RebindRow(GodRow, FKey("F6"));
    ASSERT_EQ(Director->GetBoundKey(VoiceRow, false), FKey("Nine"));
    EXPECT_EQ(TagOf("Voice"), FMorvekUIPixelCanvas::GetKeyDisplayName(FKey("Nine")));
    EXPECT_EQ(TagOf("God mode"), FMorvekUIPixelCanvas::GetKeyDisplayName(FKey("F6")));
    EXPECT_EQ(TagOf("Dream vignette"), "V");   // a fixed key keeps its tag
}

TEST_F(MorvekKeyBindings, TheMenuFootersNameTheBoundBackKey)
{
    constexpr int32 PauseRow = 10;
    ASSERT_EQ(AMorvekUIDirector::GetBindingRows()[PauseRow].Label, FString("Pause"));
    for (bool bSettings : {false, true})
        EXPECT_NE(FMorvekUISettings::FooterHint(Flow, bSettings).find("ESC  /  B   BACK"), FString::npos);
    Director->RebindRow(PauseRow, FKey("P"));
    ASSERT_EQ(Director->GetBoundKey(PauseRow, false), FKey("P"));
    for (bool bSettings : {false, true})
    {
        const FString Footer = FMorvekUISettings::FooterHint(Flow, bSettings);
        EXPECT_NE(Footer.find(FMorvekUIPixelCanvas::GetKeyDisplayName(FKey("P")) + "  /  B   BACK"), FString::npos) << Footer;
        EXPECT_EQ(Footer.find("ESC"), FString::npos) << Footer;
    }
    // The kit's key hints: the "esc" cap names the bound key once the screens publish it.
    const FName Esc("ui/keycaps/esc");
    FMorvekUISettings::PublishMenuKeys(Flow);
    EXPECT_EQ(FMorvekUIPixelCanvas::GetHintKeyName(Esc), FMorvekUIPixelCanvas::GetKeyDisplayName(FKey("P")));
    EXPECT_EQ(FMorvekUIPixelCanvas::GetHintKeyName(FName("ui/keycaps/enter")), "");
    FMorvekUISettings::PublishMenuKeys(nullptr);
    EXPECT_EQ(FMorvekUIPixelCanvas::GetHintKeyName(Esc), "");
}
