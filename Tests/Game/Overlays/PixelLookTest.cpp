// The pixel look's driver in a running engine: the start-up console variables, the look's mode
// choice and blendable weight, the cell size and its rounding, the world-anchored grid, the
// stencil tags, the tuning poll, the screen-percentage snap and the scene post-process volume.
#include "Effects/MorvekVfxConfig.h"
#include "Flow/MorvekConsoleVariables.h"
#include "Overlays/MorvekPixelLook.h"
#include "Support/MorvekFlowTestFixture.h"
#include "Support/MorvekFxTestPlayer.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Core/ConsoleManager.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/PostProcessVolume.h"
#include "Framework/Components/StaticMeshComponent.h"

namespace
{
class PixelLookTest : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        SetVfxStyle(2);
        Start("?Scene=Void");
        Look = UMorvekPixelLook::Get(World());
        ASSERT_NE(Look, nullptr);
        Config = UMorvekVfxConfig::Get(Engine->GetGameInstance());
        ASSERT_NE(Config, nullptr);
        (void)UMorvekVfxConfig::GetTuning(World());   // read once; the tests then change it in memory
        Player = World()->SpawnActor<ATestLookPlayer>(FVector(0.0, 0.0, 0.0), FRotator());
        ASSERT_NE(Player, nullptr);
    }
    void TearDown() override
    {
        CVarMorvekPixelLookOnWebArt.AsVariable()->Set(0, ECVF_SetByCode);
        CVarMorvekPixelLook.AsVariable()->Set(1, ECVF_SetByCode);
        CVarMorvekPixelSnapResolution.AsVariable()->Set(0, ECVF_SetByCode);
        FMorvekFlowTest::TearDown();
    }
    float Weight() const
    {
        if (!Look->Material)
            return -1.0f;
        for (const FWeightedBlendable& B : Player->Camera->PostProcessSettings.WeightedBlendables)
            if (B.Material == Look->Material->GetRenderInstance())
                return B.Weight;
        return -1.0f;
    }
    float Param(const char* Name) const
    {
        float V = -1.0f;
        Look->Material->GetScalarParameterValue(Name, V);
        return V;
    }
    // Puts the camera Distance cm behind the player (along its forward axis).
    void SetCameraDistance(double Distance) { Player->Camera->SetRelativeLocation(FVector(-Distance, 0.0, 0.0)); }

    UMorvekPixelLook* Look = nullptr;
    UMorvekVfxConfig* Config = nullptr;
    ATestLookPlayer* Player = nullptr;
};
}

TEST_F(PixelLookTest, EveryWorldStartsWithTheNormalStyleAndStencilledCustomDepth)
{
    EXPECT_EQ(UMorvekPixelLook::GetVfxStyle(), 0);
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable("r.CustomDepth")->GetInt(), 3);
    SetVfxStyle(7);
    EXPECT_EQ(UMorvekPixelLook::GetVfxStyle(), 3);
}

TEST_F(PixelLookTest, BlendableIsOnWheneverTheLookIsAllowedAndOffWhenNothingAsksForIt)
{
    Step();
    ASSERT_NE(Look->Material, nullptr);
    EXPECT_FALSE(Look->bMaterialMissing);
    EXPECT_EQ(Look->BoundPlayer.Get(), Player);
    EXPECT_FLOAT_EQ(Weight(), 1.0f);
    EXPECT_FLOAT_EQ(Look->Look, 1.0f);
    EXPECT_FLOAT_EQ(Param("Look"), 1.0f);
    EXPECT_FLOAT_EQ(Param("ScreenRows"), 720.0f);   // no viewport: 1280 x 720

    // Web-art scenes without the look, no style, no player floor and no feedback: off.
    CVarMorvekPixelLookOnWebArt.AsVariable()->Set(1, ECVF_SetByCode);
    CVarMorvekPixelLook.AsVariable()->Set(0, ECVF_SetByCode);
    Config->Tuning.PlayerFloorSide = 0.0f;
    Config->Tuning.PlayerFloor3D = 0.0f;
    Step();
    EXPECT_FLOAT_EQ(Look->Look, 0.0f);
    EXPECT_FALSE(Look->bLookActive);
    EXPECT_FLOAT_EQ(Weight(), 0.0f);
    EXPECT_FLOAT_EQ(Param("SpriteKeep"), 0.0f);

    Look->HitFlash(0.2f, 1.0f);   // any feedback brings it back
    Step();
    EXPECT_FLOAT_EQ(Weight(), 1.0f);

    Look->LookMode = 0;   // off overrides everything
    Step();
    EXPECT_FLOAT_EQ(Weight(), 0.0f);
}

TEST_F(PixelLookTest, LookModeAndTheViewBlendChooseTheLook)
{
    Config->Tuning.Look3D = 0.25f;
    struct FCase { int32 Mode; int32 CVar; float Blend; float Expected; };
    // The reality blend b (linear) is smoothed first; the look resolves between 0.1 and 0.8 of it.
    const float B45 = 0.45f * 0.45f * (3.0f - 2.0f * 0.45f);
    const float M45 = [&] { const float X = (B45 - 0.1f) / 0.7f; return X * X * (3.0f - 2.0f * X); }();
    const FCase Cases[] = {
        {-1, 1, 0.0f, 1.0f},  {-1, 1, 1.0f, 0.25f}, {-1, 0, 0.0f, 0.0f}, {0, 1, 0.0f, 0.0f},
        {1, 0, 1.0f, 1.0f},   {2, 0, 1.0f, 0.25f},  {-1, 1, 0.45f, 1.0f - 0.75f * M45},
    };
    for (const FCase& C : Cases)
    {
        Look->LookMode = C.Mode;
        CVarMorvekPixelLook.AsVariable()->Set(C.CVar, ECVF_SetByCode);
        Player->Reality->Mode = C.Blend > 0.5f ? ERealityMode::FirstPerson3D : ERealityMode::Side2D;
        Player->Reality->RealityBlend = C.Blend;
        Step();
        EXPECT_NEAR(Look->Look, C.Expected, 1e-4f) << "mode " << C.Mode << " cvar " << C.CVar << " blend " << C.Blend;
    }
}

TEST_F(PixelLookTest, CellSizeMatchesTheArtAtThePlayersDepthRoundedNearWholePixelsAndLimited)
{
    // 8 cm cells, 1280 pixels across, 90 degrees: 5120 / depth pixels per cell.
    struct FCase { double Depth; float PixelSize; };
    const FCase Cases[] = {{5120.0 / 3.01, 3.0f}, {5120.0 / 3.3, 3.3f}, {5120.0 / 90.0, 64.0f}, {5120.0 / 0.5, 1.0f}};
    for (const FCase& C : Cases)
    {
        SetCameraDistance(C.Depth);
        Step();
        EXPECT_NEAR(Look->PixelSize, C.PixelSize, 1e-3f) << "depth " << C.Depth;
        EXPECT_NEAR(Param("PixelSize"), C.PixelSize, 1e-3f);
    }

    // In 3D after a side view the last side-view size holds, until a shift toward the side starts.
    SetCameraDistance(5120.0 / 4.0);
    Step();
    EXPECT_NEAR(Look->LastSideCellPixels, 4.0f, 1e-3f);
    Player->Reality->Mode = ERealityMode::FirstPerson3D;
    Player->Reality->RealityBlend = 1.0f;
    SetCameraDistance(5120.0 / 7.0);
    Step();
    EXPECT_NEAR(Look->PixelSize, 4.0f, 1e-3f);
    Look->OnShiftStarted(ERealityMode::FirstPerson3D, ERealityMode::Side2D, 1);
    Step();
    const float Expected = FMath::Clamp(8.0f * 1280.0f / std::max(Player->Reality->GetSideViewWidth(), 100.0f), 1.0f, 64.0f);
    EXPECT_NEAR(Look->PixelSize, Expected, 0.021f);   // from the side view's width
}

TEST_F(PixelLookTest, GridHangsOnTheWorldAndTheFocusFollowsThePlayer)
{
    // 5-pixel cells; the camera 37 cm to the left, so the anchor (0, 0, 0) sits 37 / 1024 * 640 px right.
    Player->Camera->SetRelativeLocation(FVector(-1024.0, -37.0, 0.0));
    Step();
    const double X = 37.0 / 1024.0 * 640.0 / 5.0;
    EXPECT_NEAR(Look->GridOffsetX, X - std::floor(X), 1e-4);
    EXPECT_NEAR(Look->GridOffsetY, 0.0, 1e-4);
    EXPECT_NEAR(Look->FocusUV.X, 0.5 + 37.0 / 1024.0 * 0.5, 1e-4);   // the player's raised point
    EXPECT_NEAR(Look->FocusUV.Y, 0.5 - 30.0 / 1024.0 * 640.0 / 720.0, 1e-4);
}

TEST_F(PixelLookTest, StencilTagsThePlayerAndWhatKeepsItsColours)
{
    ATestKeepColours* Keep = World()->SpawnActor<ATestKeepColours>(FVector(300.0, 0.0, 0.0), FRotator());
    Step();
    EXPECT_TRUE(Player->Mesh->bRenderCustomDepth);
    EXPECT_EQ(Player->Mesh->CustomDepthStencilValue, 1);
    EXPECT_TRUE(Keep->Mesh->bRenderCustomDepth);
    EXPECT_EQ(Keep->Mesh->CustomDepthStencilValue, 2);
    EXPECT_FLOAT_EQ(Param("HerKeep"), 1.0f);

    Player->Mesh->SetRenderInMainPass(false);   // custom depth follows the main pass
    Step();
    EXPECT_FALSE(Player->Mesh->bRenderCustomDepth);

    Keep->Destroy();
    Step(2);
    EXPECT_FLOAT_EQ(Param("HerKeep"), 0.0f);
}

TEST_F(PixelLookTest, TheLookPollsTheTuningFileInsteadOfTheConfiguration)
{
    EXPECT_TRUE(Config->bPollsOnItsOwn);
    Step();
    EXPECT_FALSE(Config->bPollsOnItsOwn);
}

TEST_F(PixelLookTest, StyleClockRunsOnlyWhileAStyleIsOn)
{
    SetVfxStyle(3);
    Step(10);
    EXPECT_NEAR(Look->StyleTime, 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(Param("Style"), 3.0f);
    SetVfxStyle(0);
    Step();
    EXPECT_FLOAT_EQ(Look->StyleTime, 0.0f);
    Flow->SetReducedEffects(true);
    Step();
    EXPECT_FLOAT_EQ(Param("StyleCalm"), 0.0f);
}

TEST(PixelLookSnap, ScreenPercentageSnapsToWholeRenderPixelsPerCellAfterATargetHolds)
{
    UMorvekPixelLook* Look = NewObject<UMorvekPixelLook>();
    IConsoleVariable* Percentage = IConsoleManager::Get().FindConsoleVariable("r.ScreenPercentage");
    ASSERT_NE(Percentage, nullptr);
    const float Saved = Percentage->GetFloat();

    Percentage->Set(70.0f, ECVF_SetByCode);
    Look->SnapScreenPercentageAt(5.0f, 2, 10.0);   // the switch is off: nothing
    EXPECT_FLOAT_EQ(Look->PendingPercentage, -1.0f);

    CVarMorvekPixelSnapResolution.AsVariable()->Set(1, ECVF_SetByCode);
    Look->SnapScreenPercentageAt(5.0f, 2, 10.0);    // 70 % of 5 px = 3.5 -> 4 render pixels: 80 %
    EXPECT_FLOAT_EQ(Look->PendingPercentage, 80.0f);
    Look->SnapScreenPercentageAt(5.0f, 2, 10.29);
    EXPECT_FLOAT_EQ(Percentage->GetFloat(), 70.0f);
    Look->SnapScreenPercentageAt(5.0f, 2, 10.3);
    EXPECT_FLOAT_EQ(Percentage->GetFloat(), 80.0f);
    EXPECT_FLOAT_EQ(Look->BasePercentage, 70.0f);

    Percentage->Set(60.0f, ECVF_SetByCode);   // set by hand: the new base
    Look->SnapScreenPercentageAt(5.0f, 2, 11.0);
    EXPECT_FLOAT_EQ(Look->BasePercentage, 60.0f);
    EXPECT_FLOAT_EQ(Look->PendingPercentage, -1.0f);   // 3 whole render pixels: already 60 %

    CVarMorvekPixelSnapResolution.AsVariable()->Set(2, ECVF_SetByCode);   // per art pixel: 10 px / 2
    Look->SnapScreenPercentageAt(10.0f, 2, 12.0);
    EXPECT_FLOAT_EQ(Look->PendingPercentage, -1.0f);

    CVarMorvekPixelSnapResolution.AsVariable()->Set(0, ECVF_SetByCode);
    Percentage->Set(Saved, ECVF_SetByCode);
    Look->MarkAsGarbage();
}

TEST(PixelLookScenePostProcess, UnboundManualExposureWithoutVignette)
{
    FCombatTestWorld World;
    APostProcessVolume* Volume = SpawnScenePostProcess(World.World, 0.0f);
    ASSERT_NE(Volume, nullptr);
    EXPECT_TRUE(Volume->bUnbound);
    EXPECT_TRUE(Volume->Settings.bOverride_AutoExposureBias);
    EXPECT_FLOAT_EQ(Volume->Settings.AutoExposureBias, 0.0f);
    EXPECT_TRUE(Volume->Settings.bOverride_VignetteIntensity);
    EXPECT_FLOAT_EQ(Volume->Settings.VignetteIntensity, 0.0f);
    EXPECT_EQ(SpawnScenePostProcess(nullptr, 1.0f), nullptr);
}
