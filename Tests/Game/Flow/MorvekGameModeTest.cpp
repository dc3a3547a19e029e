/*
 * Starts the engine on map URLs and checks what the game mode sets up: a built scene or the
 * gray-box room, the player's start and pawn, the debug message switch and the HUD. The small
 * builder classes below give the mode scene names to find, and the twins share one name to force a
 * tie. SetUp has to name the game mode before StartMode loads a map. StartMode then runs one
 * frame, after which the tests read the world, the mode or the HUD directly.
 */
#include "Support/MorvekFlowTestFixture.h"

#include "Boss/MorvekBoss.h"
#include "Game/MorvekGameMode.h"
#include "Game/MorvekHUD.h"
#include "Player/CutSeam.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Scenes/MorvekSceneBuilder.h"

#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/ConfigCache.h"
#include "Core/Paths.h"
#include "Framework/ActorIterator.h"
#include "Framework/EngineGlobals.h"
#include "Framework/GameEngine.h"
#include "Framework/GameMapsSettings.h"
#include "Framework/PlayerController.h"
#include "Framework/PlayerStart.h"
#include "Input/InputMappingContext.h"
#include "Framework/World.h"
#include "Render/OverlayDrawList.h"
#include "Slate/Canvas.h"

#include <gtest/gtest.h>


namespace
{
// Builders for the test: one that places the start, one for a scene without a pawn, and two
// answering the same name (the first in class order must win).
class AGameModeTestScene : public AMorvekSceneBuilder
{
    MORVEK_CLASS(AGameModeTestScene, AMorvekSceneBuilder)
public:
    FName GetSceneName() const override { return "GameModeTestScene"; }
    FTransform BuildScene() override
    {
        // Counts calls over the whole program run, so a test that reads it sets it to zero first.
        ++Builds;
        // The mode's GrayboxStart has to end up at this place and facing this way; the values are
        // unlike the room's own start, so the two cannot be mistaken.
        return FTransform(FRotator(0, 90, 0).Quaternion(), FVector(10, 20, 30));
    }
    static inline int32 Builds = 0;
};

class AGameModeTestNoPawn : public AMorvekSceneBuilder
{
    MORVEK_CLASS(AGameModeTestNoPawn, AMorvekSceneBuilder)
public:
    FName GetSceneName() const override { return "GameModeTestNoPawn"; }
    FTransform BuildScene() override { return FTransform::Identity; }
    // The mode answers this by clearing DefaultPawnClass, so the player controller exists but
    // holds no pawn.
    bool WantsPlayerPawn() const override { return false; }
};

class AGameModeTestTwinA : public AMorvekSceneBuilder
{
    MORVEK_CLASS(AGameModeTestTwinA, AMorvekSceneBuilder)
public:
    // The same name as the other twin, so only class order can decide between them.
    FName GetSceneName() const override { return "GameModeTestTwin"; }
    FTransform BuildScene() override { return FTransform::Identity; }
};

class AGameModeTestTwinB : public AMorvekSceneBuilder
{
    MORVEK_CLASS(AGameModeTestTwinB, AMorvekSceneBuilder)
public:
    FName GetSceneName() const override { return "GameModeTestTwin"; }
    FTransform BuildScene() override { return FTransform::Identity; }
};
}
MORVEK_IMPLEMENT_CLASS(AGameModeTestScene, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(AGameModeTestNoPawn, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(AGameModeTestTwinA, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(AGameModeTestTwinB, CLASS_None) {}

// The flow's engine fixture with the game's own game mode in charge of every map load.
class FMorvekGameModeTest : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        // Set before any Start, because the mode is chosen when the map loads.
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
    }

    // Starts the engine on URL and runs its first frame; the world's game mode.
    AMorvekGameMode* StartMode(const FString& URL, const FString& Switches = "")
    {
        Start(URL, Switches);
        // A failed start gives null, which lets the caller's assertion stop the test before it
        // touches the world.
        if (!Engine)
            return nullptr;
        Step();
        return World() ? World()->GetAuthGameMode<AMorvekGameMode>() : nullptr;
    }

    template <class T>
    int32 Count() const
    {
        // Needs a started engine, since it reads the current world without a check.
        int32 N = 0;
        for (T* Actor : TActorRange<T>(Engine->GetWorld()))
            N += Actor ? 1 : 0;
        return N;
    }
};

TEST_F(FMorvekGameModeTest, SceneOptionPicksTheBuilderWithoutRegardToCase)
{
    AGameModeTestScene::Builds = 0;
    // The option is in lower case while the builder's name is mixed, so a match proves that case
    // is ignored.
    AMorvekGameMode* Mode = StartMode("M_Graybox?Scene=gamemodetestscene");
    ASSERT_NE(Mode, nullptr);
    ASSERT_NE(Mode->ActiveScene.Get(), nullptr);
    EXPECT_EQ(Mode->ActiveScene->GetClass(), AGameModeTestScene::StaticClass());
    // Exactly one build: a second call would set the scene up twice.
    EXPECT_EQ(AGameModeTestScene::Builds, 1);
    ASSERT_NE(Mode->GrayboxStart.Get(), nullptr);
    EXPECT_TRUE(Mode->GrayboxStart->GetActorLocation().Equals(FVector(10, 20, 30)));
    EXPECT_NEAR(Mode->GrayboxStart->GetActorRotation().Yaw, 90.0, 1e-6);
    // The start is returned even when no controller is given.
    EXPECT_EQ(Mode->ChoosePlayerStart(nullptr), Mode->GrayboxStart.Get());
    EXPECT_EQ(Count<AMorvekBoss>(), 0);  // a built scene means no gray-box room
}

TEST_F(FMorvekGameModeTest, GrayboxRoomWhenAskedOrWhenNoBuilderAnswers)
{
    // Three ways to the same room: the scene name Graybox, the bare option, and a scene name that
    // no builder has.
    const char* URLs[] = {"M_Graybox?Scene=Graybox", "M_Graybox?Graybox", "M_Graybox?Scene=NoSuchSceneAtAll"};
    for (const char* URL : URLs)
    {
        AMorvekGameMode* Mode = StartMode(URL);
        ASSERT_NE(Mode, nullptr) << URL;
        EXPECT_EQ(Mode->ActiveScene.Get(), nullptr) << URL;
        // The two are the fighting boss and the smaller parry dummy, which is a boss actor too.
        EXPECT_EQ(Count<AMorvekBoss>(), 2) << URL;
        EXPECT_EQ(Count<ACutSeam>(), 1) << URL;
        ASSERT_NE(Mode->ParryDummy.Get(), nullptr);
        EXPECT_TRUE(Mode->ParryDummy->bHarmless);
        // The dummy repeats one overhead blow and is harmless, so a parry can be practised without
        // losing health.
        EXPECT_EQ(Mode->ParryDummy->AttackIDs, std::vector<FString>{"morvek_axe_overhead"});
        EXPECT_TRUE(Mode->ParryDummy->GetActorScale3D().Equals(FVector(0.7)));
        EXPECT_FALSE(Mode->Boss->bHarmless);
        // The room's boss keeps to her two plain axe blows, where she was put.
        EXPECT_EQ(Mode->Boss->AttackIDs, (std::vector<FString>{"morvek_axe_overhead", "morvek_shell_sweep"}));
        EXPECT_TRUE(Mode->Boss->GetActorLocation().Equals(FVector(2200, 0, 150))) << URL;
        // Compares the size of the yaw, since 180 and -180 are the same heading.
        EXPECT_NEAR(std::abs(Mode->Boss->GetActorRotation().Yaw), 180.0, 1e-3) << URL;
        ASSERT_NE(Mode->GrayboxStart.Get(), nullptr);
        EXPECT_TRUE(Mode->GrayboxStart->GetActorLocation().Equals(FVector(-2700, 0, 100))) << URL;
    }
}

TEST_F(FMorvekGameModeTest, DefaultSceneOnlyWithoutOptions)
{
    // Has to be in the configuration before the start, because the mode takes DefaultScene from
    // there.
    FConfigCache::Get().SetString(AMorvekGameMode::ConfigSection, "DefaultScene", "GameModeTestScene", "Game");
    AMorvekGameMode* Mode = StartMode("M_Graybox");
    ASSERT_NE(Mode, nullptr);
    EXPECT_EQ(Mode->DefaultScene, "GameModeTestScene");
    ASSERT_NE(Mode->ActiveScene.Get(), nullptr);
    EXPECT_EQ(Mode->ActiveScene->GetClass(), AGameModeTestScene::StaticClass());

    // "Graybox" asks for the room and no scene, whatever the configuration says.
    Mode = StartMode("M_Graybox?Graybox");
    ASSERT_NE(Mode, nullptr);
    EXPECT_EQ(Mode->ActiveScene.Get(), nullptr);
    // The configuration outlasts this test, so the entry is emptied again to keep later starts
    // from picking up the test scene.
    FConfigCache::Get().SetString(AMorvekGameMode::ConfigSection, "DefaultScene", "", "Game");
}

TEST_F(FMorvekGameModeTest, BuilderWithoutPawnLeavesThePlayerWithout)
{
    AMorvekGameMode* Mode = StartMode("M_Graybox?Scene=GameModeTestNoPawn");
    ASSERT_NE(Mode, nullptr);
    EXPECT_EQ(Mode->DefaultPawnClass, nullptr);
    APlayerController* PC = Engine->GetWorld()->GetFirstPlayerController();
    // The controller must still be there; only its pawn is missing.
    ASSERT_NE(PC, nullptr);
    EXPECT_EQ(PC->GetPawn(), nullptr);
    // A start exists even with no pawn to place on it.
    EXPECT_EQ(Mode->ChoosePlayerStart(PC), Mode->GrayboxStart.Get());
}

TEST_F(FMorvekGameModeTest, FirstBuilderInClassOrderWinsATie)
{
    AMorvekGameMode* Mode = StartMode("M_Graybox?Scene=GameModeTestTwin");
    ASSERT_NE(Mode, nullptr);
    ASSERT_NE(Mode->ActiveScene.Get(), nullptr);
    EXPECT_EQ(Mode->ActiveScene->GetClass(), AGameModeTestTwinA::StaticClass());
}

TEST_F(FMorvekGameModeTest, DebugMessagesOffUnlessAsked)
{
    // The mode itself is not needed here, only the flag it leaves on the engine.
    StartMode("M_Graybox?Graybox");
    EXPECT_FALSE(GEngine->bEnableOnScreenDebugMessages);
    // Starts anew, since the switch is handed over with the start.
    StartMode("M_Graybox?Graybox", "-MorvekDebug");
    EXPECT_TRUE(GEngine->bEnableOnScreenDebugMessages);
}

namespace
{
// Whether the draw list holds an axis-aligned rectangle with these corners (canvas pixels).
bool HasRect(const FOverlayDrawList& List, float X, float Y, float W, float H)
{
    // Reads the vertices in fours, one rectangle each, so it relies on the list holding nothing
    // but quads.
    const auto& V = List.GetVertices();
    for (size_t I = 0; I + 3 < V.size(); I += 4)
    {
        // Starting values far outside the canvas, so the first corner replaces them all. Taking
        // the smallest and largest makes the order of the corners irrelevant.
        float MinX = 1e9f, MinY = 1e9f, MaxX = -1e9f, MaxY = -1e9f;
        for (size_t K = I; K < I + 4; ++K)
        {
            MinX = std::min(MinX, V[K].Position.X);
            MinY = std::min(MinY, V[K].Position.Y);
            MaxX = std::max(MaxX, V[K].Position.X);
            MaxY = std::max(MaxY, V[K].Position.Y);
        }
        // Position and size are compared to a hundredth of a pixel; colour is not looked at.
        if (std::abs(MinX - X) < 0.01f && std::abs(MinY - Y) < 0.01f && std::abs(MaxX - MinX - W) < 0.01f &&
            std::abs(MaxY - MinY - H) < 0.01f)
            return true;
    }
    return false;
}
}

TEST_F(FMorvekGameModeTest, HudShowsTheHealthSplitAndOneBarPerBoss)
{
    StartMode("M_Graybox?Graybox");
    APlayerController* PC = Engine->GetWorld()->GetFirstPlayerController();
    ASSERT_NE(PC, nullptr);
    AMorvekHUD* Hud = PC->GetHUD<AMorvekHUD>();
    ASSERT_NE(Hud, nullptr);
    auto* Player = Cast<AMorvekPlayerCharacter>(PC->GetPawn());
    ASSERT_NE(Player, nullptr);
    UGhostHealthComponent* Health = Player->Health;
    ASSERT_NE(Health, nullptr);
    // The three parts below add up to the maximum, 60 + 25 + 15 = 100, so each one's share of the
    // bar is easy to work out.
    Health->MaxHP = 100.f;
    Health->SecureHP = 60.f;
    Health->GhostHP = 25.f;
    Health->LastingLoss = 15.f;

    FOverlayDrawList List;
    // The expected positions below depend on this canvas size.
    FCanvas Canvas(List, FIntPoint(1920, 1080));
    Hud->bShowHUD = true;   // the debug view, which the UI director turns on with its toggle
    // Draws straight into the local list, so no window or frame is needed to look at the result.
    Hud->PostRender(&Canvas);
    EXPECT_TRUE(HasRect(List, 40, 40, 228, 26));   // secure part: 380 * 60 / 100
    // Starts at 40 + 228 = 268 and is 380 * 25 / 100 = 95 wide.
    EXPECT_TRUE(HasRect(List, 268, 40, 95, 26));   // ghost part right after it
    // The gray-box room's two bosses: two bars 60 apart at x = W - 340.
    EXPECT_TRUE(HasRect(List, 1580 - 3, 40 - 3, 306, 20));
    // The 3 on each side belongs to the frame: a bar of 300 by 14 becomes 306 by 20, starting at
    // 1577.
    EXPECT_TRUE(HasRect(List, 1580 - 3, 100 - 3, 306, 20));
    // Looks for an upright stroke 2 wide and 14 high around the centre, 960 by 540.
    EXPECT_FALSE(HasRect(List, 1920 / 2 - 1, 1080 / 2 - 7, 2, 14));  // no cross-hair in the side view
}

TEST_F(FMorvekGameModeTest, HudControlsLineFollowsTheBindingsInForce)
{
    StartMode("M_Graybox?Graybox");
    APlayerController* PC = Engine->GetWorld()->GetFirstPlayerController();
    ASSERT_NE(PC, nullptr);
    auto* Player = Cast<AMorvekPlayerCharacter>(PC->GetPawn());
    ASSERT_NE(Player, nullptr);
    UInputMappingContext* Context = Player->GetMappingContext();
    ASSERT_NE(Context, nullptr);
    EXPECT_EQ(AMorvekHUD::BuildControlsLine(Context),
              "Move WASD   Jump Space   Dash Shift   Attack LMB/J   Parry F   Cut (hit the seam)   View V");
    // A rebinding shows at once.
    for (int32 I = 0; I < Context->GetNumMappings(); ++I)
        if (Context->GetMapping(I).Key == FKey("F"))
            Context->GetMapping(I).Key = FKey("G");
    // The line is built from the context on each call, so the new key appears without telling the
    // HUD.
    EXPECT_NE(AMorvekHUD::BuildControlsLine(Context).find("Parry G   Cut"), FString::npos);
    // With no context the action names remain and the keys are left out.
    EXPECT_EQ(AMorvekHUD::BuildControlsLine(nullptr), "Move   Jump   Dash   Attack   Parry   Cut (hit the seam)   View");
}
