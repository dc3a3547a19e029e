// A perfect parry fired through the effects director into the dining scene, photographed offscreen
// 0.05 s later in the side view and in 3D: the screen reacts (a warm tint over the whole picture)
// and the sparks read at least one art pixel wide. Set MORVEK_FX_SHOTS to a folder to keep the
// pictures.
#include "EffectsDirector/MorvekVfxDirector.h"
#include "Game/MorvekGameMode.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Support/MorvekFlowTestFixture.h"
#include "Support/MorvekFxTestSupport.h"

#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/PlayerController.h"
#include "Image/ImageLoader.h"
#include "Slate/SlateApplication.h"

#include <cstdlib>

namespace
{
constexpr int32 ShotWidth = 1280;
constexpr int32 ShotHeight = 720;

class VfxParryRender : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
        Offscreen = std::make_unique<FMorvekFxOffscreen>(ShotWidth, ShotHeight);
        if (!Offscreen->Ok())
            GTEST_SKIP() << "no offscreen GL";
    }
    void TearDown() override
    {
        FMorvekFlowTest::TearDown();
        Offscreen.reset();
    }

    // The scene as the launcher draws it: overlays painted, then the world through its view.
    FImage Shoot(const char* Name)
    {
        FRenderer& Renderer = Offscreen->Renderer;
        FOverlayDrawList& Overlays = Renderer.GetOverlays();
        Overlays.Reset();
        FSlateApplication::Get().PaintGameViewport(Renderer.GetViewportSize(), Overlays);
        URenderSceneSubsystem* Scene = World()->GetSubsystem<URenderSceneSubsystem>();
        FMinimalViewInfo ViewInfo;
        Scene->GetView(ViewInfo);
        const FSceneView View = ViewInfo.ToSceneView();
        const FImage Shot = RenderShot(Renderer, &View, true, &Scene->GetScene(), World()->GetTimeSeconds());
        if (const char* Dir = std::getenv("MORVEK_FX_SHOTS"))
            FImageLoader::WritePNG(FString(Dir) + "/" + Name + ".png", Shot);
        return Shot;
    }

    // The dining scene settled in the side view (or shifted to 3D), then five frames of 0.01 s,
    // with a perfect parry in front of the player before them when bParry.
    FImage Run(bool b3D, bool bParry, const char* Name)
    {
        Start("M_Graybox?Scene=Dining");
        Step(120);
        APlayerController* PC = World()->GetFirstPlayerController();
        auto* Player = PC ? PC->GetPawn<AMorvekPlayerCharacter>() : nullptr;
        EXPECT_NE(Player, nullptr);
        if (!Player)
            return FImage();
        if (b3D)
        {
            Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
            Step(120);
        }
        if (bParry)
        {
            const FVector Facing = Player->GetFacingVector();
            const FVector P = Player->GetActorLocation() + FVector(Facing.X, Facing.Y, 0.0) * 70.0 + FVector(0.0, 0.0, 25.0);
            UMorvekVfxDirector::Get(World())->PlayPerfectParry(P, -FVector(Facing.X, Facing.Y, 0.0));
        }
        Step(5);
        if (UMorvekPixelLook* Look = UMorvekPixelLook::Get(World()))
            ArtPixel = Look->PixelSize;
        FImage Shot = Shoot(Name);
        Stop();
        return Shot;
    }

    // The share of pixels whose colour moved by more than a few steps, and how much closer to the
    // parry's warm tint (1, 0.9, 0.62) the picture came on average (in 8-bit steps).
    static void Compare(const FImage& A, const FImage& B, double& OutChangedShare, double& OutToward)
    {
        int64 Changed = 0;
        double Toward = 0.0;
        auto Distance = [](const FImagePixel& P) {
            return std::abs(255.0 - P.R) + std::abs(230.0 - P.G) + std::abs(158.0 - P.B);
        };
        for (int32 Y = 0; Y < A.Height; ++Y)
            for (int32 X = 0; X < A.Width; ++X)
            {
                const FImagePixel Pa = A.GetPixel(X, Y), Pb = B.GetPixel(X, Y);
                const int32 D = std::abs(int32(Pa.R) - Pb.R) + std::abs(int32(Pa.G) - Pb.G) + std::abs(int32(Pa.B) - Pb.B);
                Changed += D > 3 ? 1 : 0;
                Toward += Distance(Pa) - Distance(Pb);
            }
        OutChangedShare = double(Changed) / double(A.Width * A.Height);
        OutToward = Toward / double(A.Width * A.Height);
    }

    std::unique_ptr<FMorvekFxOffscreen> Offscreen;
    float ArtPixel = 1.0f;
};
}

TEST_F(VfxParryRender, PerfectParryTintsTheSideViewAndTheThreeDView)
{
    for (const bool b3D : {false, true})
    {
        SCOPED_TRACE(b3D ? "3D" : "side view");
        const FImage Plain = Run(b3D, false, b3D ? "parry_3d_without" : "parry_2d_without");
        const FImage Parry = Run(b3D, true, b3D ? "parry_3d" : "parry_2d");
        ASSERT_EQ(Plain.Width, ShotWidth);
        ASSERT_EQ(Parry.Width, ShotWidth);
        if (!b3D)
        {
            EXPECT_GT(ArtPixel, 1.5f) << "the side view shows the pixel look";
        }
        double Changed = 0.0, Toward = 0.0;
        Compare(Plain, Parry, Changed, Toward);
        EXPECT_GT(Changed, 0.9) << "the tint covers the whole picture";
        EXPECT_GT(Toward, 10.0) << "and draws it toward the tint's colour";
    }
}
