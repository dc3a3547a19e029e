// The axe moment in the real Boss scene opened with "BreakoutEntry": its phases and their time
// dilation in both looks, what it takes over and hands back, the time-out and the black cover.

#include "Boss/MorvekBoss.h"
#include "Cinematics/MorvekBreakoutEntry.h"
#include "Cinematics/MorvekBreakoutEntryOverlay.h"
#include "Cinematics/MorvekBreakoutWorldSubsystem.h"
#include "Cinematics/MorvekEndingDirector.h"
#include "Figures/MorvekBossVisual.h"
#include "Game/MorvekGameMode.h"
#include "Overlays/MorvekDissolve.h"
#include "Player/CombatComponent.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekGameViewport.h"
#include "UI/MorvekUIDirector.h"

#include "Support/FirstActor.h"
#include "Support/MorvekSceneRun.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Core/CommandLine.h"
#include "Core/Paths.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/GameInstance.h"
#include "Framework/GameplayStatics.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/URL.h"
#include "Framework/World.h"
#include "Render/Renderer.h"
#include "Slate/Geometry.h"
#include "Slate/SlateWindowElementList.h"

#include <filesystem>
#include <unistd.h>

namespace
{
// Plays the real scene frame by frame, with step limits written as 60 frames to a second.
// OpenEntry must come first in each test, as it fills the three pointers the helpers and checks
// rely on. They do not keep their objects alive, so a test that destroys one of them must not use
// that pointer afterwards.
class BreakoutEntry : public FMorvekSceneRun
{
protected:
    void OpenEntry(const FString& Switches = "")
    {
        // The flag is static and outlives a world, so a value left by an earlier test in the same
        // process would carry over into this one. It is cleared before the scene opens.
        UMorvekBreakoutWorldSubsystem::bEntrySwitchUsed = false;
        Open("?Scene=Boss?BreakoutEntry");
        // Added to the end rather than set, which keeps what Open put on the command line, and
        // done before the first step so the switches are there when the moment begins to run.
        if (!Switches.empty())
            FCommandLine::Set(FCommandLine::Get() + " " + Switches);
        Step();
        Entry = FirstActor<AMorvekBreakoutEntry>(World());
        Boss = FirstActor<AMorvekBoss>(World());
        Dissolve = UMorvekDissolve::Get(World());
        ASSERT_NE(Entry, nullptr);
        ASSERT_NE(Boss, nullptr);
        ASSERT_NE(Dissolve, nullptr);
    }

    bool StepUntilPhase(EMorvekBreakoutEntryPhase Phase, int32 Limit)
    {
        // The limit counts frames, not game time, so it means the same number of real seconds
        // during slow motion.
        return StepUntil([&] { return Entry->Phase == Phase; }, Limit) > 0;
    }

    void Run(const char* Switches, bool bFog, float CutDilation);

    [[nodiscard]] float Dilation() const { return UGameplayStatics::GetGlobalTimeDilation(World()); }

    AMorvekBreakoutEntry* Entry = nullptr;
    AMorvekBoss* Boss = nullptr;
    UMorvekDissolve* Dissolve = nullptr;
};
}

// One look from the start to Done: what it takes over, the dilation at the cut, what it hands back.
void BreakoutEntry::Run(const char* Switches, bool bFog, float CutDilation)
{
    {
        OpenEntry(Switches);
        EXPECT_TRUE(Dissolve->bCover);   // black from the first frame

        // 120 frames are two seconds. The cover is already up at this point, and the tick count
        // below shows that the moment lets at least three ticks pass before the windup.
        ASSERT_TRUE(StepUntilPhase(EMorvekBreakoutEntryPhase::Windup, 120));
        EXPECT_GE(Entry->TickCount, 3);
        EXPECT_EQ(Entry->bFogActive, bFog);
        AMorvekPlayerCharacter* Hero = Player();
        ASSERT_NE(Hero, nullptr);
        EXPECT_EQ(Hero->GetHolder(), Entry);
        EXPECT_FALSE(Hero->bManualCutEnabled);
        EXPECT_EQ(Hero->Reality->Mode, ERealityMode::FirstPerson3D);
        EXPECT_FALSE(Boss->bAutoAttack || Boss->bChasePlayer || Boss->bHopAround || Boss->bForceReality);
        // Signed along X, not a plain distance: the boss has to stand on the player's +X side. The
        // far location is measured flat, so a difference in height does not count.
        EXPECT_NEAR(Entry->BossStartLocation.X - Hero->GetActorLocation().X, Entry->StandDistance, 1.0);
        EXPECT_NEAR(FVector::Dist2D(Entry->BossFarLocation, Hero->GetActorLocation()), 2300.0, 1.0);
        // Copied now, while the moment holds the player and the boss, so the values compared after
        // Done cannot change along with Entry's own fields.
        const bool bSavedAutoAttack = Entry->bSavedAutoAttack, bSavedChase = Entry->bSavedChasePlayer;
        const bool bSavedHop = Entry->bSavedHopAround, bSavedForce = Entry->bSavedForceReality;
        const bool bSavedCut = Entry->bSavedManualCut, bSavedThird = Entry->bSavedThirdPerson;

        // The fog look holds her axe up enlarged, toward the player; the slash look leaves it be.
        UMorvekBossVisual* Figure = Boss->FindComponentByClass<UMorvekBossVisual>();
        ASSERT_NE(Figure, nullptr);
        // Flattened and normalised, so multiplying it by the distance in cm gives the expected
        // offset directly. In the slash look the factor is 0 and the expected offset is zero.
        const FVector TowardPlayer = (Hero->GetActorLocation() - Boss->GetActorLocation()).GetSafeNormal2D();
        EXPECT_FLOAT_EQ(Figure->HeldAxeScale, bFog ? Entry->AxeShowScale : 1.0f);
        EXPECT_LT((Figure->HeldAxeOffset - TowardPlayer * double(bFog ? Entry->AxeShowAheadCm : 0.0f)).Size(), 0.5)
            << Figure->HeldAxeOffset.ToString();

        // An outcome from before the moment does not end the check.
        Hero->Combat->LastOutcome = EDefenseOutcome::Perfect;
        // One second before the moment began, so the check has to compare times and not just look
        // for a recorded outcome. The extra Step after the cut gives it a frame in which to read
        // this old entry, and the phase must still be Check afterwards.
        Hero->Combat->LastOutcomeTime = Entry->MomentStartTime - 1.0f;
        ASSERT_TRUE(StepUntilPhase(EMorvekBreakoutEntryPhase::Check, 600));
        // Game time nearly stops here: at 0.085 a 1/60 s frame moves the world by about 0.0014 s,
        // and at 0.03 by 0.0005 s. The limits that follow are therefore generous in frames.
        EXPECT_NEAR(Dilation(), CutDilation, 1e-4f);
        Step();
        EXPECT_EQ(Entry->Phase, EMorvekBreakoutEntryPhase::Check);
        EXPECT_GT(Entry->GetApproachProgress(), 0.0f);
        EXPECT_EQ(Figure->bSuppressStrikeCrack, bFog) << "the fog shows its own crack";

        // Through the check the axe only shrinks back, to its own size by the aftermath.
        float LastScale = Figure->HeldAxeScale;
        // The condition runs once per frame and also does the checking: it compares the scale with
        // the previous frame's and then remembers it. One growing frame fails the test, even if
        // the scale ends at 1. In the slash look it starts at 1 already.
        ASSERT_TRUE(StepUntil([&] {
                        EXPECT_LE(Figure->HeldAxeScale, LastScale + 1e-6f);
                        LastScale = Figure->HeldAxeScale;
                        return Entry->Phase != EMorvekBreakoutEntryPhase::Check;
                    },
                    60 * 12) > 0);
        EXPECT_FLOAT_EQ(Figure->HeldAxeScale, 1.0f);

        ASSERT_TRUE(StepUntilPhase(EMorvekBreakoutEntryPhase::Done, 60 * 12));
        EXPECT_FLOAT_EQ(Dilation(), 1.0f);
        // Done, the seconds since the cut and since the blow still count on.
        const float CutSeconds = Entry->SecondsSinceCut, BlowSeconds = Entry->AftermathClock;
        // A clock of 0 or more shows that the blow has landed, without which the growth checked
        // below would mean nothing.
        ASSERT_GE(BlowSeconds, 0.0f);
        Step();
        Step();
        // Two frames add 2/60 = 0.033 s and one adds only 0.017 s, so the margin of 0.02 requires
        // both frames to have counted. It also shows that these clocks are back at normal speed.
        EXPECT_GT(Entry->SecondsSinceCut, CutSeconds + 0.02f);
        EXPECT_GT(Entry->AftermathClock, BlowSeconds + 0.02f);
        EXPECT_EQ(Hero->GetHolder(), nullptr);
        EXPECT_EQ(Hero->bManualCutEnabled, bSavedCut);
        EXPECT_EQ(Hero->Reality->bThirdPerson, bSavedThird);
        EXPECT_EQ(Boss->bAutoAttack, bSavedAutoAttack);
        EXPECT_EQ(Boss->bChasePlayer, bSavedChase);
        EXPECT_EQ(Boss->bHopAround, bSavedHop);
        EXPECT_EQ(Boss->bForceReality, bSavedForce);
        // Asks only that the moment no longer supplies the view; some other object may have bound
        // its own by now.
        EXPECT_FALSE(Hero->Reality->ViewOverride.IsBoundToObject(Entry));
        EXPECT_FALSE(Dissolve->bCover);
        if (AMorvekUIDirector* UI = AMorvekUIDirector::Get(World()))
        {
            EXPECT_FALSE(UI->bHudSuppressed);
        }

        // The fog outlives the moment while the colour comes back, then leaves the camera and
        // puts the axe back.
        ASSERT_TRUE(StepUntil([&] { return !Entry->bFogActive; }, 60 * 10) > 0);
        EXPECT_FLOAT_EQ(Figure->HeldAxeScale, 1.0f);
        EXPECT_TRUE(Figure->HeldAxeOffset.IsZero());
        EXPECT_FALSE(Figure->bSuppressStrikeCrack);
        if (Entry->FogMaterial)
        {
            // The camera lists the material's render instance rather than the material itself, so
            // that is what has to be gone. Other effects may stay in the list.
            for (const FWeightedBlendable& Blendable : Hero->Camera->PostProcessSettings.WeightedBlendables)
                EXPECT_NE(Blendable.Material, Entry->FogMaterial->GetRenderInstance());
        }
    }
}

TEST_F(BreakoutEntry, TheFogLookRunsThePhasesAndHandsEverythingBack)
{
    Run("", true, 0.085f);
}

TEST_F(BreakoutEntry, TheSlashLookRunsThePhasesAndHandsEverythingBack)
{
    Run("-MorvekNoBlackFog", false, 0.03f);
}

TEST_F(BreakoutEntry, WithoutABossTheMomentGivesUpAfterTwelveRealSecondsAndDropsTheCover)
{
    OpenEntry();
    Boss->Destroy();
    // 660 frames are 11 s, too early to give up, and the cover must still be hiding the scene. The
    // 70 frames after that bring it to 730, about 12.2 s, so the time-out is pinned between the
    // two.
    Step(60 * 11);
    EXPECT_NE(Entry->Phase, EMorvekBreakoutEntryPhase::Done);
    EXPECT_TRUE(Dissolve->bCover);
    Step(70);
    EXPECT_EQ(Entry->Phase, EMorvekBreakoutEntryPhase::Done);
    EXPECT_FALSE(Dissolve->bCover);
    EXPECT_FLOAT_EQ(Dilation(), 1.0f);
}

TEST_F(BreakoutEntry, RemovedDuringTheCheckItLeavesNoCoverAndNoSlowMotion)
{
    OpenEntry();
    ASSERT_TRUE(StepUntilPhase(EMorvekBreakoutEntryPhase::Windup, 120));
    // The cover waits on the fog's frame count, so the setup below has an effect only while the
    // fog is active.
    ASSERT_TRUE(Entry->bFogActive);
    // A cut that comes before the fog has run its first frames keeps the cover up into the check.
    Entry->FogFrames = -1000;
    ASSERT_TRUE(StepUntilPhase(EMorvekBreakoutEntryPhase::Check, 600));
    // Both are needed before the actor is removed: without a cover still up, the check that it is
    // gone would pass without showing anything.
    ASSERT_TRUE(Entry->bCoverUp);
    ASSERT_TRUE(Dissolve->bCover);
    // Removal skips Done, so the cover, the time dilation and the hold on the player must be
    // released by the actor's own end. Entry is not touched after this line.
    Entry->Destroy();
    Step();
    EXPECT_FALSE(Dissolve->bCover);
    EXPECT_FLOAT_EQ(Dilation(), 1.0f);
    EXPECT_EQ(Player()->GetHolder(), nullptr);
}

namespace
{
// Worlds built by the game's own game mode in a bare game instance, with the switches given.
class BreakoutWorldSpawns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Saved = std::filesystem::temp_directory_path() / ("MorvekBreakoutWorldSpawns_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Saved);
        FPaths::SetSavedDir(Saved.string());
    }

    // The world and instance go before the command line and saved directory are reset, so they
    // still see their own settings while shutting down.
    void TearDown() override
    {
        EndGame();
        FCommandLine::Set("");
        FPaths::SetSavedDir("");
        std::error_code Ignored;
        std::filesystem::remove_all(Saved, Ignored);
    }

    // Ends the previous game first, so it can be called in a loop; the world it returned before is
    // invalid from then on. The switches and the static flag are set before the world exists
    // because the spawning depends on them. The instance is initialised and knows its world before
    // the actors are, and BeginPlay comes last.
    UWorld* BeginWorld(const FString& Options, const FString& Switches = "")
    {
        EndGame();
        FCommandLine::Set(Switches);
        UMorvekBreakoutWorldSubsystem::bEntrySwitchUsed = false;
        GameInstance = NewObject<UGameInstance>();
        GameInstance->Init();
        World = UWorld::CreateWorld(EWorldType::Game, GameInstance, FURL("/Game/MorvekDemo/Maps/M_Graybox" + Options));
        GameInstance->SetWorld(World);
        World->InitializeActorsForPlay(AMorvekGameMode::StaticClass());
        World->BeginPlay();
        return World;
    }

    // Tears down in reverse order: the world first, while its game instance still works, and then
    // the instance. Both pointers are cleared, so calling it again, or before any world was built,
    // only collects garbage.
    void EndGame()
    {
        if (World)
        {
            World->DestroyWorld(EEndPlayReason::Quit);
            GameInstance->SetWorld(nullptr);
            World = nullptr;
        }
        if (GameInstance)
        {
            GameInstance->Shutdown();
            GameInstance->MarkAsGarbage();
            GameInstance = nullptr;
        }
        CollectGarbage();
    }

    std::filesystem::path Saved;
    UGameInstance* GameInstance = nullptr;
    UWorld* World = nullptr;
};
}

// Either the URL option or the switch is enough to bring the axe moment. The boss test switch
// removes the ending but leaves the moment, and outside the Boss scene neither appears, even when
// the option asks for it.
TEST_F(BreakoutWorldSpawns, EveryBossWorldGetsTheEndingAndTheAxeMomentOnlyWhenAskedFor)
{
    const struct
    {
        const char* Options;
        const char* Switches;
        bool bEntry, bEnding;
    } Cases[] = {
        {"?Scene=Boss", "", false, true},
        {"?Scene=Boss?BreakoutEntry", "", true, true},
        {"?Scene=Boss", "-MorvekBreakoutEntry", true, true},
        {"?Scene=Boss?BreakoutEntry", "-MorvekBossTest", true, false},
        {"?Scene=Void?BreakoutEntry", "", false, false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FString(Case.Options) + " " + Case.Switches);
        UWorld* W = BeginWorld(Case.Options, Case.Switches);
        const auto* Spawns = GetWorldSubsystem<UMorvekBreakoutWorldSubsystem>(W);
        ASSERT_NE(Spawns, nullptr);
        EXPECT_EQ(Spawns->Entry != nullptr, Case.bEntry);
        // Looks in the world as well as at the subsystem's pointer, so an actor spawned without
        // being recorded, or the reverse, is noticed.
        EXPECT_EQ(FirstActor<AMorvekBreakoutEntry>(W) != nullptr, Case.bEntry);
        EXPECT_EQ(FirstActor<AMorvekEndingDirector>(W) != nullptr, Case.bEnding);
    }
}

namespace
{
// With a null renderer of 1920 x 1080 registered as the game viewport once the scene is open; it
// outlives the engine.
class BreakoutEntryOnScreen : public BreakoutEntry
{
protected:
    void TearDown() override
    {
        // The scene closes while the renderer is still registered, and only then is it taken away.
        // The Renderer member is destroyed later, with the fixture, so nothing is left pointing at
        // it.
        BreakoutEntry::TearDown();
        FEngineDevices::SetRenderer(nullptr);
    }

    void OpenOnScreen()
    {
        FRenderInitParams Params;
        Params.Mode = ERenderMode::Null;
        ASSERT_TRUE(Renderer.Init(Params));
        OpenEntry();
        // Registered only after the scene is open. From here on the viewport has a size, without
        // which world points could not be turned into screen points.
        FEngineDevices::SetRenderer(&Renderer);
    }

    FRenderer Renderer;
};
}

TEST_F(BreakoutEntryOnScreen, ScreenPointsComeThroughThePlayersCamera)
{
    OpenOnScreen();
    ASSERT_TRUE(StepUntilPhase(EMorvekBreakoutEntryPhase::Windup, 120));
    // One more frame in the windup lets the camera manager store the view that the projection
    // below uses.
    Step();
    APlayerController* Controller = World()->GetFirstPlayerController<APlayerController>();
    ASSERT_NE(Controller, nullptr);
    const APlayerCameraManager* Camera = Controller->GetPlayerCameraManager();
    ASSERT_TRUE(Camera && Camera->HasCameraCache());
    const FIntPoint Size = FMorvekGameViewport::GetSize();
    ASSERT_GT(Size.X, 0);

    // A point on the camera's axis lands in the middle; one behind the camera does not map.
    const FVector Ahead = Camera->GetCameraRotation().Quaternion().GetAxisX();
    FVector2D Screen;
    ASSERT_TRUE(Controller->ProjectWorldLocationToScreen(Camera->GetCameraLocation() + Ahead * 1000.0, Screen));
    EXPECT_NEAR(Screen.X, 0.5 * Size.X, 0.5);
    EXPECT_NEAR(Screen.Y, 0.5 * Size.Y, 0.5);
    EXPECT_FALSE(Controller->ProjectWorldLocationToScreen(Camera->GetCameraLocation() - Ahead * 1000.0, Screen));

    // The prompt's point, beside the player toward the boss, is on screen in the shot.
    ASSERT_TRUE(Entry->GetCueScreenPosition(Screen));
    EXPECT_GT(Screen.X, 0.0);
    EXPECT_LT(Screen.X, double(Size.X));
    EXPECT_GT(Screen.Y, 0.0);
    EXPECT_LT(Screen.Y, double(Size.Y));
}

TEST_F(BreakoutEntry, TheOverlayPaintsOnlyFromTheCutUntilDone)
{
    OpenEntry("-MorvekNoBlackFog");
    const SMorvekBreakoutEntryOverlay Overlay(Entry);
    const FGeometry Geometry(FVector2f(1920.f, 1080.f), FSlateRenderTransform(1.f, FVector2f(0.f, 0.f)));
    FSlateWindowElementList List;
    // The list is emptied before each paint, so its count belongs to that paint alone. A return
    // value of 10, the layer passed in, means nothing was drawn.
    const auto Paint = [&] {
        List.Reset();
        return Overlay.OnPaint(FPaintArgs(), Geometry, FSlateRect(), List, 10, FWidgetStyle(), true);
    };

    ASSERT_TRUE(StepUntilPhase(EMorvekBreakoutEntryPhase::Windup, 120));
    EXPECT_EQ(Paint(), 10);
    EXPECT_EQ(List.Num(), 0);

    // The slash look's check: the prompt's rings and label once it has faded in.
    ASSERT_TRUE(StepUntilPhase(EMorvekBreakoutEntryPhase::Check, 600));
    // Also stops if the check ends early, so a lost phase shows up in the assertion that follows
    // instead of running to the limit. 0.35 s after the cut the prompt has faded in far enough to
    // be drawn.
    ASSERT_TRUE(StepUntil([&] { return Entry->SecondsSinceCut > 0.35f || Entry->Phase != EMorvekBreakoutEntryPhase::Check; }, 600) > 0);
    ASSERT_EQ(Entry->Phase, EMorvekBreakoutEntryPhase::Check);
    EXPECT_GT(Paint(), 12);
    EXPECT_GT(List.Num(), 2);

    ASSERT_TRUE(StepUntilPhase(EMorvekBreakoutEntryPhase::Done, 60 * 12));
    EXPECT_EQ(Paint(), 10);
    EXPECT_EQ(List.Num(), 0);
}
