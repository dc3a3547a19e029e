#include "Support/UIDirectorTestSupport.h"

#include "Boss/MorvekBoss.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "UI/MorvekUIWorldSubsystem.h"

#include "Core/PlatformTime.h"
#include "Framework/ActorIterator.h"
#include "Framework/EnhancedInputLocalPlayerSubsystem.h"
#include "Framework/HUD.h"
#include "Framework/PlayerController.h"
#include "Input/InputMappingContext.h"

namespace
{
bool Maps(const UInputMappingContext* Context, const char* Key)
{
    for (const FEnhancedActionKeyMapping& M : Context->GetMappings())
        if (M.Key == FKey(Key))
            return true;
    return false;
}

int32 CountDirectors(UWorld* World)
{
    int32 N = 0;
    for (TActorIterator<AMorvekUIDirector> It(World); It; ++It)
        ++N;
    return N;
}
}

using MorvekUIDirector = FUIDirectorTest;

TEST_F(MorvekUIDirector, EveryGameWorldGetsOneDirectorButTheAutoTestNone)
{
    ASSERT_NE(Director, nullptr);
    EXPECT_EQ(CountDirectors(World()), 1);
    EXPECT_TRUE(Director->bInputReady);
    EXPECT_FALSE(Director->IsMenuMode());   // a play scene starts out of menu mode
    EXPECT_TRUE(Director->PrimaryActorTick.bTickEvenWhenPaused);
    StartGraybox("-MorvekAutoTest");
    EXPECT_EQ(CountDirectors(World()), 0);
    EXPECT_EQ(AMorvekUIDirector::Get(World()), nullptr);
}

TEST_F(MorvekUIDirector, MenuContextFollowsTheMenuKeysSetting)
{
    struct FCase { int32 Setting; bool bWasd, bArrows; };
    for (const FCase& C : {FCase{0, true, true}, FCase{1, false, true}, FCase{2, true, false}})
    {
        Flow->SetMenuKeys(C.Setting);   // raises the settings event, which rebuilds the context
        const UInputMappingContext* Menu = Director->MenuContext;
        EXPECT_EQ(Maps(Menu, "W"), C.bWasd) << C.Setting;
        EXPECT_EQ(Maps(Menu, "Up"), C.bArrows) << C.Setting;
        EXPECT_TRUE(Maps(Menu, "Gamepad_DPad_Up"));
        EXPECT_TRUE(Maps(Menu, "Gamepad_LeftStick_Down"));
        EXPECT_TRUE(Maps(Menu, "Enter"));
        EXPECT_FALSE(Maps(Menu, "Escape"));   // Escape is the pause key, which acts as Back in menus
    }
    // The menu context is in the player's input stack exactly while menu mode is on.
    APlayerController* PC = World()->GetFirstPlayerController<APlayerController>();
    UEnhancedInputLocalPlayerSubsystem* Input = PC->GetLocalPlayerSubsystem();
    EXPECT_TRUE(Input->HasMappingContext(Director->GlobalContext));
    EXPECT_FALSE(Input->HasMappingContext(Director->MenuContext));
    ShowTestScreen("Title");
    EXPECT_TRUE(Input->HasMappingContext(Director->MenuContext));
    EXPECT_TRUE(PC->ShouldShowMouseCursor());
    Director->SetMenuMode(false);
    EXPECT_FALSE(Input->HasMappingContext(Director->MenuContext));
}

TEST_F(MorvekUIDirector, AHeldDirectionRepeatsOnThePlatformClock)
{
    const std::shared_ptr<STestUIScreen> Screen = ShowTestScreen("Title");
    Director->HandleDown();
    const double Start = FPlatformTime::Seconds();
    StepUntil([&] { return FPlatformTime::Seconds() - Start >= 1.0 - 1e-9; });
    EXPECT_EQ(Screen->RowMoves, 7);   // at the press, after 0.38 s, then every 0.11 s
    Director->HandleUp();
    Director->HandleDirectionReleased();   // releasing any direction stops the repeat
    const int32 Moves = Screen->RowMoves;
    Step(100);
    EXPECT_EQ(Screen->RowMoves, Moves);
}

TEST_F(MorvekUIDirector, PauseIsBackInMenusAndNothingWhileDeadOrTravelling)
{
    const std::shared_ptr<STestUIScreen> Screen = ShowTestScreen("Title");
    Director->HandlePause();
    EXPECT_EQ(Screen->Backs, 1);
    EXPECT_FALSE(Director->bPaused);
    Director->CloseScreen();
    Director->SetMenuMode(false);

    Director->HandlePause();
    EXPECT_TRUE(Director->bPaused);
    EXPECT_TRUE(UGameplayStatics::IsGamePaused(World()));
    Step(3);   // the director keeps ticking while paused
    Director->ResumeGame();
    EXPECT_FALSE(UGameplayStatics::IsGamePaused(World()));

    Player->Health->ApplyDamage(1000.f, 0.f, true);
    ASSERT_TRUE(Player->IsDead());
    Director->HandlePause();
    EXPECT_FALSE(Director->bPaused);
    Player->Health->HealFull();

    Flow->StartScene(FName("Title"));
    ASSERT_TRUE(Flow->IsTransitioning());
    Director->HandlePause();
    EXPECT_FALSE(Director->bPaused);
}

TEST_F(MorvekUIDirector, ADeathOpensTheContractAndThePlayerStaysDownUnderIt)
{
    Flow->SetDeathScreenEnabled(true);
    Step();
    EXPECT_GT(Player->RespawnDelaySeconds, 1.0e8f);   // held off for the contract screen
    const int32 Count = Flow->ContractCount;
    Player->Health->ApplyDamage(1000.f, 0.f, true);
    ASSERT_TRUE(Player->IsDead());
    ASSERT_NE(Director->Contract, nullptr);
    EXPECT_EQ(Director->GetScreenName(), FName("Contract"));
    EXPECT_EQ(Flow->ContractCount, Count + 1);
    Step(200);
    EXPECT_TRUE(Player->IsDead());   // only the contract takes him up
}

TEST_F(MorvekUIDirector, ADeathWithNoContractScreenLetsThePlayerUpAfterHisOwnDelay)
{
    Flow->SetDeathScreenEnabled(true);
    Step();
    ASSERT_GT(Player->RespawnDelaySeconds, 1.0e8f);   // held off for the contract screen
    const float OwnDelay = Director->OwnRespawnDelay;
    const int32 Count = Flow->ContractCount;
    // With the UI down no contract screen can be made, so nothing would ever take him up.
    FSlateApplication::Get().Shutdown();
    Player->Health->ApplyDamage(1000.f, 0.f, true);
    ASSERT_TRUE(Player->IsDead());
    EXPECT_EQ(Director->Contract, nullptr);
    EXPECT_EQ(Flow->ContractCount, Count);   // no contract was offered, so none is counted
    EXPECT_FALSE(Director->IsMenuMode());
    EXPECT_FLOAT_EQ(UGameplayStatics::GetGlobalTimeDilation(World()), 1.f);
    // Up after his own delay (100 frames a second), not the held-off one.
    const int32 Frames = StepUntil([&] { return !Player->IsDead(); }, 400);
    EXPECT_GE(Frames, int32(OwnDelay * 100.f) - 2);
    EXPECT_LE(Frames, int32(OwnDelay * 100.f) + 10);
    // The next tick holds the respawn off again for the next death.
    Step();
    EXPECT_GT(Player->RespawnDelaySeconds, 1.0e8f);
}

TEST_F(MorvekUIDirector, APawnSeenAgainIsNotBoundTwiceAndOnlyALivingBossSpeaks)
{
    Flow->SetDeathScreenEnabled(true);
    for (TActorIterator<AMorvekBoss> It(World()); It; ++It)   // the room's own (harmless) dummy
        It->Destroy();
    AMorvekBoss* Dead = World()->SpawnActor<AMorvekBoss>();
    Dead->State = EBossState::Dead;
    World()->SpawnActor<AMorvekBoss>();
    int32 DeathLines = 0;
    UMorvekDialogueSubsystem::Get(World())->OnLineShown.AddLambda([&](const FMorvekDialogueLine& Line) {
        DeathLines += Line.Key == FName("Boss.PlayerDeath") ? 1 : 0;
    });
    // The tick loses the pawn and finds it again, three times.
    for (int32 I = 0; I < 3; ++I)
    {
        Director->Player = nullptr;
        Step();
    }
    Player->Health->ApplyDamage(1000.f, 0.f, true);
    EXPECT_EQ(DeathLines, 1);   // one death, one handler, one boss
}

TEST_F(MorvekUIDirector, TheOutcomeCountersFollowTheCombatStamps)
{
    UCombatComponent* Combat = Player->Combat;
    auto Outcome = [&](EDefenseOutcome O, float Stamp) {
        Combat->LastOutcome = O;
        Combat->LastOutcomeTime = Stamp;
        Step();
    };
    for (int32 I = 0; I < 4; ++I)
        Outcome(EDefenseOutcome::Perfect, 10.f + float(I));
    EXPECT_EQ(Director->PerfectParries, 4);
    EXPECT_EQ(Director->Twinkles, 3);
    Outcome(EDefenseOutcome::Hit, 20.f);
    EXPECT_EQ(Director->HitsTaken, 1);
    EXPECT_EQ(Director->Twinkles, 0);
    Step(3);   // the same stamp counts once
    EXPECT_EQ(Director->HitsTaken, 1);
}

TEST_F(MorvekUIDirector, GodModeWaitsForTheHiddenSettingsAndTheOtherTogglesFlip)
{
    Director->ToggleGodMode();
    EXPECT_FALSE(Flow->IsGodMode());   // locked: F4 does nothing
    Flow->SetSecretsUnlocked(true);
    Director->ToggleGodMode();
    EXPECT_TRUE(Flow->IsGodMode());
    // God mode keeps the player's health full from the next frame.
    Player->Health->ApplyDamage(3.f, 0.f, true);
    Step();
    EXPECT_FLOAT_EQ(Player->Health->SecureHP, Player->Health->MaxHP);

    const bool bVignette = Flow->IsDreamVignetteEnabled();
    Director->ToggleDreamVignette();
    EXPECT_NE(Flow->IsDreamVignetteEnabled(), bVignette);
    // The engine HUD (the debug read-out) draws only while the debug view is on.
    APlayerController* PC = Cast<APlayerController>(Player->GetController());
    ASSERT_NE(PC, nullptr);
    ASSERT_NE(PC->GetHUD(), nullptr);
    Step();
    EXPECT_FALSE(PC->GetHUD()->bShowHUD);
    Director->ToggleDebugHud();
    EXPECT_TRUE(Director->bDebugHud);
    Step();
    EXPECT_TRUE(PC->GetHUD()->bShowHUD);
    Director->ToggleDebugHud();
    Step();
    EXPECT_FALSE(PC->GetHUD()->bShowHUD);
}

TEST_F(MorvekUIDirector, TheSayListIsSplitAsTheReadmeWritesIt)
{
    struct FCase
    {
        const char* Switch;
        std::vector<FString> Ids;
    };
    const FCase Cases[] = {{"-MorvekSay=Boss.Hurt,Boss.Taunt", {"Boss.Hurt", "Boss.Taunt"}},
                           {"-MorvekSay=\"Boss.Hurt,Boss.Taunt\"", {"Boss.Hurt", "Boss.Taunt"}},
                           {"-MorvekSay=Boss.Hurt -MorvekDebug", {"Boss.Hurt"}}};
    for (const FCase& Case : Cases)
    {
        StartGraybox(Case.Switch);
        ASSERT_NE(Director, nullptr) << Case.Switch;
        EXPECT_EQ(Director->SayIds, Case.Ids) << Case.Switch;
    }
}
