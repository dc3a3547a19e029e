// Mercy: which scenes prepare the player's health and how, the glow's timing, its restart and its
// overlay.
#include "Game/MorvekGameMode.h"
#include "Overlays/MorvekMercy.h"
#include "Overlays/MorvekMercyOverlay.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Scenes/MorvekSceneBuilder.h"
#include "Support/MorvekFlowTestFixture.h"
#include "Support/MorvekFxTestSupport.h"

#include "Framework/GameMapsSettings.h"

namespace
{
// A scene of any name; builds nothing.
class ATestMercyScene : public AMorvekSceneBuilder
{
    MORVEK_CLASS(ATestMercyScene, AMorvekSceneBuilder)
public:
    FName GetSceneName() const override { return SceneName; }
    FTransform BuildScene() override { return FTransform::Identity; }
    FName SceneName;
};
}

MORVEK_IMPLEMENT_CLASS(ATestMercyScene, CLASS_None) {}

namespace
{
// Runs the real game flow with the project's game mode, then swaps in a scene of a chosen name,
// because the name decides how mercy treats the player.
class MercyTest : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        // Set before Start, so that the world it opens runs AMorvekGameMode, which Enter looks up.
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
        Start("?Scene=Graybox");
        Mercy = UMorvekMercy::Get(Engine->GetGameInstance());
        ASSERT_NE(Mercy, nullptr);
    }
    // The game mode's scene becomes one of that name; the player pawn, one frame later.
    AMorvekPlayerCharacter* Enter(const char* Scene)
    {
        ATestMercyScene* Builder = World()->SpawnActor<ATestMercyScene>();
        Builder->SceneName = FName(Scene);
        AMorvekGameMode* GameMode = World()->GetAuthGameMode<AMorvekGameMode>();
        EXPECT_NE(GameMode, nullptr);
        if (GameMode)
            GameMode->ActiveScene = Builder;
        AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(World());
        EXPECT_NE(Player, nullptr);
        // Unlocked and refilled, so that the blows the tests deal land on full health.
        Player->Health->bDamageLocked = false;
        Player->Health->ResetHealth();
        // Mercy looks at the scene and the player in its tick, so the health component is prepared
        // in the frame after the swap and not at the assignment.
        Step();
        return Player;
    }
    UMorvekMercy* Mercy = nullptr;
};
}

TEST_F(MercyTest, VoidForgivesEveryBlowWithAFullHealAndAGlow)
{
    AMorvekPlayerCharacter* Player = Enter("void");   // names ignore case
    UGhostHealthComponent* Health = Player->Health;
    EXPECT_EQ(Mercy->GetPrepared(), Health);
    EXPECT_TRUE(Health->bCannotDie);
    // The limit is a share of full health. 1.01 lies above a full bar, so even a blow of 1 leaves
    // the player below it and brings the heal.
    EXPECT_FLOAT_EQ(Health->MercyLowShare, 1.01f);
    Health->ApplyDamage(1.0f, 0.0f, true);
    EXPECT_FLOAT_EQ(Health->SecureHP, Health->MaxHP);
    EXPECT_EQ(Mercy->GlowCount, 1);
    EXPECT_FLOAT_EQ(Mercy->GlowClock, 0.0f);
}

// The first blow leaves a share of 0.5, above the limit of 0.25, and counts as usual. The second
// would leave 0.1, so the health is filled up and the glow starts.
TEST_F(MercyTest, DreamForgivesOnlyBelowAQuarter)
{
    UGhostHealthComponent* Health = Enter("Dream")->Health;
    EXPECT_FLOAT_EQ(Health->MercyLowShare, 0.25f);
    Health->ApplyDamage(0.5f * Health->MaxHP, 0.0f, true);
    EXPECT_FLOAT_EQ(Health->SecureHP, 0.5f * Health->MaxHP);   // above a quarter: it hurts
    EXPECT_EQ(Mercy->GlowCount, 0);
    Health->ApplyDamage(0.4f * Health->MaxHP, 0.0f, true);
    EXPECT_FLOAT_EQ(Health->SecureHP, Health->MaxHP);
    EXPECT_FALSE(Health->bDead);
    EXPECT_EQ(Mercy->GlowCount, 1);
}

TEST_F(MercyTest, OtherScenesLeaveThePlayerMortal)
{
    UGhostHealthComponent* Health = Enter("Boss")->Health;
    EXPECT_EQ(Mercy->GetPrepared(), nullptr);
    EXPECT_FALSE(Health->bCannotDie);
    // Twice the full health, so nothing but mercy could keep the player alive.
    Health->ApplyDamage(2.0f * Health->MaxHP, 0.0f, true);
    EXPECT_TRUE(Health->bDead);
}

// A step is 0.01 s: 18 steps reach the full glow at 0.18 s, and 12 more bring the clock to 0.3 s.
// A second mercy sets the clock back to 0 rather than adding another glow.
TEST_F(MercyTest, GlowRisesHoldsFallsAndRestartsOnASecondMercy)
{
    FMorvekFxViewport Viewport;
    UGhostHealthComponent* Health = Enter("Void")->Health;
    EXPECT_FLOAT_EQ(Mercy->GetGlow(), 0.0f);
    Health->ApplyDamage(1.0f, 0.0f, true);
    ASSERT_NE(Mercy->GetOverlay(), nullptr);
    EXPECT_EQ(FSlateApplication::Get().GetGameViewportWidgets().GetZOrder(Mercy->GetOverlay().get()), 8);
    EXPECT_FLOAT_EQ(Mercy->GetGlow(), 0.0f);
    Step(18);
    EXPECT_NEAR(Mercy->GetGlow(), 1.0f, 1e-3f);
    EXPECT_GE(FMorvekFxViewport::CountElements(8), 8);   // at least the two steady edge fades
    Step(12);
    EXPECT_NEAR(Mercy->GlowClock, 0.3f, 1e-4f);
    Health->ApplyDamage(1.0f, 0.0f, true);   // 0.3 s later: one glow, restarted
    EXPECT_EQ(Mercy->GlowCount, 2);
    EXPECT_FLOAT_EQ(Mercy->GlowClock, 0.0f);
    // 1.62 s after the restart the glow has run out, and the overlay paints nothing.
    Step(162);
    EXPECT_FLOAT_EQ(Mercy->GetGlow(), 0.0f);
    EXPECT_EQ(FMorvekFxViewport::CountElements(8), 0);

    Mercy->GlowSeconds = 0.1f;   // at least 0.2 s
    // With a length of 0.1 s the glow would be over at 0.19 s. It is still visible there and ends
    // at 0.2 s, which shows the lower limit at work.
    Mercy->GlowClock = 0.19f;
    EXPECT_GT(Mercy->GetGlow(), 0.0f);
    Mercy->GlowClock = 0.2f;
    EXPECT_FLOAT_EQ(Mercy->GetGlow(), 0.0f);
}

TEST_F(MercyTest, GlowIsGoldAtTheEdgesAndClearInTheMiddleOfAnOffscreenFrame)
{
    FMorvekFxOffscreen Offscreen;
    if (!Offscreen.Ok())
        GTEST_SKIP() << "no OpenGL context available";
    // Mercy is triggered directly, so no blow or prepared scene is needed; after 30 steps the glow
    // is 0.3 s old.
    Mercy->OnMercy();
    Step(30);
    const FImage Shot = Offscreen.Shoot();
    // In the 320 x 180 frame these are a point at the left edge at mid height and the exact
    // centre. The edge has to be bright and warm, the centre nearly black, so that the glow does
    // not hide the game.
    const FImagePixel Edge = Shot.GetPixel(1, 90), Middle = Shot.GetPixel(160, 90);
    EXPECT_GT(Edge.R, 80);
    EXPECT_GT(Edge.R, Edge.B + 20);   // warm
    EXPECT_GE(Edge.G, Edge.B);
    EXPECT_LT(int32(Middle.R) + Middle.G + Middle.B, 10);
}
