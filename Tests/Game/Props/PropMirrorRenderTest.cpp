// The mirror drawn by the OpenGL back end offscreen (Mesa's software rasteriser in CI): the glass
// shows what stands in front of it, behind the viewer, on the side it stands on, and from an eye
// off to the side where the line to its mirror image crosses the glass. Skipped without GL.

#include "Props/MorvekPropMirror.h"
#include "Support/OffscreenShot.h"
#include "Support/PropTestWorld.h"

#include "Framework/Components/CameraActor.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/Components/StaticMeshActor.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Image/Image.h"
#include "Render/ViewMatrices.h"
#include "Render/Renderer.h"

#include "Assets/LoadObject.h"
#include "Assets/StaticMesh.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr int32 ShotWidth = 320;
constexpr int32 ShotHeight = 240;
}

class PropMirrorRender : public FPropTestWorld
{
protected:
    void SetUp() override
    {
        FPropTestWorld::SetUp();
        if (!StartOffscreenRenderer(Renderer, ShotWidth, ShotHeight))
            GTEST_SKIP() << "no OpenGL context available";
    }

    void TearDown() override
    {
        Renderer.Shutdown();
        FPropTestWorld::TearDown();
    }

    void SpawnCube(const FVector& Location, double Size, const FLinearColor& Color)
    {
        auto* Cube = World->SpawnActor<AStaticMeshActor>(Location, FRotator());
        UStaticMeshComponent* Mesh = Cube->GetStaticMeshComponent();
        Mesh->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, "/Engine/BasicShapes/Cube.Cube"));
        Mesh->SetWorldScale3D(FVector(Size / 100.0, Size / 100.0, Size / 100.0));
        SetMeshColor(Mesh, Color);
    }

    // Ticks the world once (the mirror asks for its capture) and renders the player's view.
    FImage TickAndShoot(const APlayerCameraManager* Camera)
    {
        Step(1);
        const FMinimalViewInfo& Pov = Camera->GetCameraCachePOV();
        FSceneView View = Pov.ToSceneView();
        return RenderShot(Renderer, &View, false, &URenderSceneSubsystem::Get(World)->GetScene(), World->GetTimeSeconds());
    }

    FRenderer Renderer;
};

TEST_F(PropMirrorRender, GlassShowsTheSceneBehindTheViewerOnItsOwnSide)
{
    FLightDesc Sun;
    Sun.Type = ELightType::Directional;
    Sun.Direction = FVector(0.6, 0.2, -0.75).GetSafeNormal();   // lights the cubes' faces toward the glass
    Sun.Intensity = 5.0f;
    URenderSceneSubsystem::Get(World)->GetScene().AddLight(Sun);

    // A bare 200 x 200 glass at the origin facing +X, the viewer 400 cm in front looking at it, and
    // behind the viewer a green cube on the +Y side and a red one on the -Y side.
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    auto* Mirror = World->SpawnActor<AMorvekPropMirror>(FVector::ZeroVector, FRotator(), Params);
    Mirror->GlassWidth = 200;
    Mirror->GlassHeight = 200;
    Mirror->GlassBottom = 0;
    Mirror->FrameThickness = 0;
    Mirror->RenderTargetWidth = 256;
    Mirror->FinishSpawning(FTransform::Identity);
    SpawnCube(FVector(700, 150, 100), 200, FLinearColor(0, 1, 0, 1));
    SpawnCube(FVector(700, -150, 100), 200, FLinearColor(1, 0, 0, 1));
    auto* Controller = World->SpawnActor<APlayerController>();
    auto* Camera = World->SpawnActor<ACameraActor>(FVector(400, 0, 100), FRotator(0, 180, 0));
    Controller->SetViewTarget(Camera);
    BeginPlay();

    // The first frame renders the capture before the view; the glass spans x 120..200, y 80..160.
    const FImage Shot = TickAndShoot(Controller->GetPlayerCameraManager());
    ASSERT_EQ(Shot.Width, ShotWidth);

    const FImagePixel Left = Shot.GetPixel(140, 120);    // the glass's +Y half: screen left looking down -X
    const FImagePixel Right = Shot.GetPixel(180, 120);
    EXPECT_GT(Left.G, 60);
    EXPECT_LT(Left.R, Left.G / 3);
    EXPECT_GT(Right.R, 60);
    EXPECT_LT(Right.G, Right.R / 3);
    // Outside the glass the viewer sees only the empty background: the cubes are behind it.
    const FImagePixel Beside = Shot.GetPixel(60, 120);
    EXPECT_LT(int32(Beside.R) + Beside.G, 60);

    // Off to the side and higher, the red cube's reflection lies where the line to its mirror
    // image crosses the glass.
    Camera->SetActorLocationAndRotation(FVector(400, 120, 130), (Mirror->GetGlassCenter() - FVector(400, 120, 130)).Rotation());
    const FImage Aside = TickAndShoot(Controller->GetPlayerCameraManager());
    const FRenderViewRecord* Main = Renderer.GetLastFrame().GetMainView();
    ASSERT_NE(Main, nullptr);
    FVector2D Image;
    ASSERT_TRUE(ViewMatrices::ProjectWorldToScreen(Main->Matrices, Aside.Width, Aside.Height, FVector(-700, -150, 100), Image));
    const FImagePixel Red = Aside.GetPixel(int32(Image.X), int32(Image.Y));
    EXPECT_GT(Red.R, 60) << Image.X << " " << Image.Y;
    EXPECT_LT(Red.G, Red.R / 3);
}
