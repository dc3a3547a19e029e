// The mirror: the reflection's frustum through the glass, the capture's placement and when it runs,
// what the capture leaves out, the build (frame, glass, render target, sign, hit zone, cracks) and
// the strikes.

#include "Props/MorvekPropMirror.h"
#include "Support/PlayerTestTypes.h"
#include "Support/PropTestContent.h"
#include "Support/PropTestWorld.h"

#include "Audio/MorvekAudio.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/Texture.h"
#include "Audio/AudioDevice.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CameraActor.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/Components/SceneCaptureComponent2D.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Components/TextRenderComponent.h"
#include "Framework/Components/TextureRenderTarget2D.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Player/CombatComponent.h"
#include "Render/Renderer.h"
#include "Render/ViewMatrices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
// The one slot that resolves in these tests. The sign test relies on "Door.Exit.Sign" being absent
// here to reach the fallback to text.
const char* const SlotTable = R"({"slots": [
    {"Slot": "Test.Sign", "Asset": "/Engine/BasicShapes/Cone.Cone"}
]})";

// The list holds weak pointers, so an entry whose component is gone reads as null and matches no
// live component.
bool Contains(const std::vector<TWeakObjectPtr<UPrimitiveComponent>>& List, const UPrimitiveComponent* Component)
{
    return std::any_of(List.begin(), List.end(), [Component](const TWeakObjectPtr<UPrimitiveComponent>& W) { return W.Get() == Component; });
}

// True when each piece exists and has the wanted state, so a half-revealed set fails for both
// values of bHidden. An empty list passes too; callers must check the size first.
bool AllHidden(const std::vector<TObjectPtr<UStaticMeshComponent>>& Cracks, bool bHidden)
{
    return std::all_of(Cracks.begin(), Cracks.end(), [bHidden](UStaticMeshComponent* C) { return C && C->bHiddenInGame == bHidden; });
}

// Left, right, lower and upper edges of the frustum at its near plane, read back from the matrix.
struct FEdges
{
    // Distances in cm on the near plane, measured from the view axis: Left and Lower are negative
    // when the glass reaches past the axis on that side.
    double Left, Right, Lower, Upper, Near;
};
// Inverts an off-centre projection: the diagonal terms give the extents, the third row gives the
// sum of opposite edges. With near 201, a width of 361.8 and a sum of -201 the edges are (-201 -
// 361.8) / 2 = -281.4 and (-201 + 361.8) / 2 = 80.4. Near can be read directly because depth is
// near / w.
FEdges EdgesOf(const FMatrix& M)
{
    const double Near = M.M[3][2];
    const double Width = 2.0 * Near / M.M[0][0], Height = 2.0 * Near / M.M[1][1];
    const double SumX = -M.M[2][0] * Width, SumY = -M.M[2][1] * Height;
    return {(SumX - Width) / 2, (SumX + Width) / 2, (SumY - Height) / 2, (SumY + Height) / 2, Near};
}
}

class PropMirror : public FPropTestWorld
{
protected:
    void SetUp() override
    {
        FPropTestWorld::SetUp();
        // The base SetUp has to run first, as Visuals comes from it, and the table has to be in
        // place before a mirror looks up its sign slot.
        Visuals->ParseTable(SlotTable);
    }

    // Spawns with construction deferred, so that Configure can set sizes and styles before
    // FinishSpawning builds the parts from them. Without Configure the class defaults apply, a 360
    // x 300 glass whose lower edge is at 30. The world owns the mirror; tests that loop over cases
    // destroy it themselves.
    AMorvekPropMirror* SpawnMirror(const std::function<void(AMorvekPropMirror&)>& Configure = {},
                                   const FTransform& Where = FTransform::Identity)
    {
        FActorSpawnParameters Params;
        Params.bDeferConstruction = true;
        auto* Mirror = World->SpawnActor<AMorvekPropMirror>(Where.GetLocation(), Where.Rotator(), Params);
        if (Configure)
            Configure(*Mirror);
        Mirror->FinishSpawning(Where);
        return Mirror;
    }

    // A player controller whose view is a camera actor (the mirror reads player 0's camera manager).
    void AddViewer()
    {
        Controller = World->SpawnActor<APlayerController>();
        Camera = World->SpawnActor<ACameraActor>();
        Controller->SetViewTarget(Camera);
    }

    // Puts the camera at Eye in the mirror's glass frame, looking at the glass centre (or away).
    void PlaceCamera(const AMorvekPropMirror* Mirror, const FVector& Eye, bool bLookAway = false)
    {
        // Eye is given in the glass's own frame, with +X out of the glass, so one set of numbers
        // works for mirrors that are turned, moved or leaning.
        const FVector Location = Mirror->GetGlassTransform().TransformPosition(Eye);
        const FVector Toward = (Mirror->GetGlassCenter() - Location) * (bLookAway ? -1.0 : 1.0);
        Camera->SetActorLocationAndRotation(Location, Toward.Rotation());
    }

    // Frames in which the mirror captured (its clock reads 0 right after a capture).
    int32 CountCaptures(const AMorvekPropMirror* Mirror, int32 Frames, double Delta)
    {
        int32 Captures = 0;
        for (int32 I = 0; I < Frames; ++I)
        {
            // The clock is read after each step, so a frame counts once at most. Comparing with
            // 0.0f exactly works because a capture resets the clock, while a frame without one
            // adds Delta to it.
            Step(1, Delta);
            Captures += Mirror->GetSinceCapture() == 0.0f ? 1 : 0;
        }
        return Captures;
    }

    // Both stay null until AddViewer runs, which has to happen before PlaceCamera. Until then the
    // mirror has no view to reflect.
    APlayerController* Controller = nullptr;
    ACameraActor* Camera = nullptr;
};

// The eye is mirrored to the far side of the glass, so the frustum's edges are the glass edges
// seen from there, scaled from the glass at distance d to the near plane at d + 1. For the eye at
// (200, 100, 50) the left edge is (-180 - 100) x 201 / 200 = -281.4 and the lower one (30 - 50) x
// 201 / 200 = -20.1.
TEST(PropMirrorMath, ReflectionFrustumRunsThroughTheGlassEdges)
{
    struct FCase
    {
        const char* Name;
        float Width, Height, Bottom, Zoom;
        FVector Eye;
        FEdges Expected;
        // The expected horizontal angle comes from half the glass width over the distance and
        // zoom, whatever the sideways offset: 2 atan(180 / 100) = 121.89 degrees. At 4 cm, 2
        // atan(65 / 4) would be about 173, so it is held at 170; the matrix edges in that case are
        // not limited.
        float Fov;
    };
    const FCase Cases[] = {
        {"centred", 360, 300, 30, 1, {100, 0, 180}, {-181.8, 181.8, -151.5, 151.5, 101}, 121.890792f},
        {"off to the side and low", 360, 300, 30, 1, {200, 100, 50}, {-281.4, 80.4, -20.1, 281.4, 201}, 83.974425f},
        {"beside the glass", 150, 300, 50, 1, {300, 400, 0}, {-476.583333, -326.083333, 50.166667, 351.166667, 301}, 28.072487f},
        {"4 cm away: wide, field of view clamped", 130, 215, 3, 1, {4, 0, 100}, {-81.25, 81.25, -121.25, 147.5, 5}, 170.0f},
        {"zoom below 1 counts as 1", 360, 300, 30, 0.5f, {100, 0, 180}, {-181.8, 181.8, -151.5, 151.5, 101}, 121.890792f},
        {"zoom 2 halves the frustum", 360, 300, 30, 2, {100, 0, 180}, {-90.9, 90.9, -75.75, 75.75, 101}, 83.974425f},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        float Fov = 0.0f;
        // The projection is the return value, and Fov is filled in through the last argument.
        const FMatrix M = AMorvekPropMirror::MakeReflectionProjection(C.Eye, C.Width, C.Height, C.Bottom, C.Zoom, Fov);
        const FEdges E = EdgesOf(M);
        EXPECT_NEAR(E.Left, C.Expected.Left, 1e-4);
        EXPECT_NEAR(E.Right, C.Expected.Right, 1e-4);
        EXPECT_NEAR(E.Lower, C.Expected.Lower, 1e-4);
        EXPECT_NEAR(E.Upper, C.Expected.Upper, 1e-4);
        EXPECT_NEAR(E.Near, C.Expected.Near, 1e-9);
        EXPECT_NEAR(Fov, C.Fov, 1e-3f);
        // Reversed depth without a far plane: w is the view depth, depth n / z.
        EXPECT_EQ(M.M[2][3], 1.0);
        EXPECT_EQ(M.M[2][2], 0.0);
        EXPECT_EQ(M.M[3][3], 0.0);
        // The cross terms are zero: horizontal and vertical do not mix, so the picture is neither
        // sheared nor rolled.
        EXPECT_EQ(M.M[0][1], 0.0);
        EXPECT_EQ(M.M[1][0], 0.0);
    }
}

// The width is limited to 64..2048 first and the height then follows from the limited width. For
// 5000 and a 300 x 10 glass that is 2048 x 10 / 300 = 68.3, cut to 68; the unlimited width would
// have given 166. The height has the same upper limit of 2048.
TEST(PropMirrorMath, RenderTargetTakesTheGlassAspectWithinItsLimits)
{
    struct FCase
    {
        int32 Width;
        float GlassW, GlassH;
        FIntPoint Expected;
    };
    const FCase Cases[] = {
        {1024, 360, 300, {1024, 853}},
        {1024, 150, 300, {1024, 2048}},   // height clamped
        {384, 130, 215, {384, 635}},
        {10, 100, 100, {64, 64}},
        {5000, 300, 10, {2048, 68}},
        {1024, 0, 100, {1024, 2048}},     // a glass without width counts as 1 cm wide
    };
    for (const FCase& C : Cases)
    {
        const FIntPoint Size = AMorvekPropMirror::ComputeRenderTargetSize(C.Width, C.GlassW, C.GlassH);
        EXPECT_EQ(Size.X, C.Expected.X) << C.Width << " " << C.GlassW << "x" << C.GlassH;
        EXPECT_EQ(Size.Y, C.Expected.Y) << C.Width << " " << C.GlassW << "x" << C.GlassH;
    }
}

// Checks the capture in the world rather than the bare matrix: its placement, then where the
// glass's corners land in the picture it would draw. The turned and leaning cases would show a
// mix-up of world, actor and glass frames that the upright one hides.
TEST_F(PropMirror, CaptureLooksFromTheMirroredEyeThroughTheGlassCorners)
{
    struct FCase
    {
        const char* Name;
        float Lean;
        FVector Origin;
        FTransform Where;
        // In the glass's frame, as PlaceCamera takes it.
        FVector Eye;
    };
    const FCase Cases[] = {
        {"upright, centred", 0.0f, FVector::ZeroVector, FTransform::Identity, FVector(300, 0, 160)},
        {"upright, turned and moved, eye to the side", 0.0f, FVector::ZeroVector,
         FTransform(FRotator(0, 130, 0).Quaternion(), FVector(500, -200, 40)), FVector(150, -260, 90)},
        {"leaning, eye high", 5.03f, FVector(35.2, 0, 4.7), FTransform(FRotator(0, -45, 0).Quaternion(), FVector(0, 300, 0)),
         FVector(220, 40, 400)},
    };
    AddViewer();
    BeginPlay();
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        AMorvekPropMirror* Mirror = SpawnMirror(
            [&C](AMorvekPropMirror& M) {
                M.GlassWidth = 130;
                M.GlassHeight = 215;
                M.GlassBottom = 3;
                M.GlassLeanDegrees = C.Lean;
                M.GlassOrigin = C.Origin;
            },
            C.Where);
        PlaceCamera(Mirror, C.Eye);
        Step(1);
        // Without a capture in this very step the component would hold an outdated placement, and
        // the checks below would mean nothing.
        ASSERT_EQ(Mirror->GetSinceCapture(), 0.0f);

        const FTransform Glass = Mirror->GetGlassTransform();
        const USceneCaptureComponent2D* Capture = Mirror->Capture;
        // The mirrored eye is the viewer's with X negated in the glass's frame. The capture takes
        // the glass's rotation and not the viewer's, because the off-centre projection does the
        // aiming.
        EXPECT_TRUE(Capture->GetComponentLocation().Equals(Glass.TransformPosition(FVector(-C.Eye.X, C.Eye.Y, C.Eye.Z)), 1e-6));
        EXPECT_TRUE(Capture->GetComponentQuat().Equals(Glass.GetRotation(), 1e-9));

        // Rebuilds the view the renderer would use from the component's placement and matrix, so
        // that points can be projected without drawing anything.
        FSceneView View;
        View.Location = Capture->GetComponentLocation();
        View.Rotation = Capture->GetComponentRotation();
        View.bUseCustomProjection = true;
        View.CustomProjection = Capture->CustomProjectionMatrix;
        const FViewMatrices Matrices = ViewMatrices::Compute(View, 100, 100);
        // Takes a point from the glass's frame through world space to clip space and divides by w.
        // X and Y then run from -1 to 1 across the picture, and Z is near / depth.
        auto Ndc = [&](const FVector& GlassPoint) {
            const FVector P = Glass.TransformPosition(GlassPoint);
            const auto Clip = Matrices.ViewProjection.TransformVector4(P.X, P.Y, P.Z, 1.0);
            return FVector(Clip[0] / Clip[3], Clip[1] / Clip[3], Clip[2] / Clip[3]);
        };
        // The glass's +Y edge is the picture's right, its top the picture's top.
        for (const double Y : {-1.0, 1.0})
            for (const double Z : {-1.0, 1.0})
            {
                // 65 and 107.5 are half of the 130 x 215 glass and 3 is its lower edge, so the
                // corners have heights 3 and 218. Each has to land exactly in a corner of the
                // picture.
                const FVector Corner = Ndc(FVector(0.0, Y * 65.0, 3.0 + 107.5 + Z * 107.5));
                EXPECT_NEAR(Corner.X, Y, 1e-6);
                EXPECT_NEAR(Corner.Y, Z, 1e-6);
            }
        // Nothing on or behind the glass is seen: the near plane lies 1 cm in front of it.
        EXPECT_GT(Ndc(FVector(0.0, 0.0, 100.0)).Z, 1.0);
        // With reversed depth, values above 1 lie before the near plane and are clipped. For an
        // eye 300 cm away the near plane is at 301: 0.9 cm in front of the glass gives 301 /
        // 300.9, just above 1, and 1.1 cm gives 301 / 301.1, just below.
        EXPECT_GT(Ndc(FVector(0.9, 0.0, 100.0)).Z, 1.0);
        const FVector InFront = Ndc(FVector(1.1, 0.0, 100.0));
        EXPECT_LT(InFront.Z, 1.0);
        EXPECT_GT(InFront.Z, 0.0);
        float Fov = 0.0f;
        (void)AMorvekPropMirror::MakeReflectionProjection(C.Eye, 130, 215, 3, 1, Fov);
        EXPECT_FLOAT_EQ(Capture->FOVAngle, Fov);
        // The cases share one world, so each mirror is removed before the next is spawned.
        Mirror->Destroy();
    }
}

// Pairs of cases stand on either side of a limit: 4 cm is still near enough to capture and 3.9 is
// not, 2500 cm captures each frame and 2700 does not, and beyond 9000 the mirror stops.
TEST_F(PropMirror, CapturesOnlyWhenInFrontNearEnoughAndLookingAtIt)
{
    struct FCase
    {
        const char* Name;
        FVector Eye;
        bool bLookAway;
        double Delta;
        // Frames to run and the captures expected in them. At 2700 cm with 0.03 s steps the first
        // frame captures, and the clock passes 0.2 s again after 7 steps (0.21 s): frames 1, 8 and
        // 15 make 3 out of 21.
        int32 Frames, Captures;
    };
    const FCase Cases[] = {
        {"4 cm in front", {4, 0, 180}, false, 0.03, 5, 5},
        {"3.9 cm in front", {3.9, 0, 180}, false, 0.03, 5, 0},
        {"behind the glass", {-200, 0, 180}, false, 0.03, 5, 0},
        {"2500 cm: every frame", {2500, 0, 0}, false, 0.03, 21, 21},
        {"2700 cm: at most every 0.2 s", {2700, 0, 0}, false, 0.03, 21, 3},
        {"beyond 9000 cm: never", {9001, 0, 0}, false, 0.03, 21, 0},
        {"looking away from afar", {500, 0, 180}, true, 0.03, 5, 0},
        {"looking away up close, the glass still beside the eye", {200, 0, 180}, true, 0.03, 5, 5},
    };
    AddViewer();
    BeginPlay();
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        // A fresh mirror for each case, so that no clock carries over. Its first capture does not
        // have to wait for the interval.
        AMorvekPropMirror* Mirror = SpawnMirror();
        PlaceCamera(Mirror, C.Eye, C.bLookAway);
        EXPECT_EQ(CountCaptures(Mirror, C.Frames, C.Delta), C.Captures);
        Mirror->Destroy();
        Step(1);
    }
}

TEST_F(PropMirror, CaptureRunsOnDemandIntoItsTargetAndNeverWithoutACamera)
{
    AMorvekPropMirror* Mirror = SpawnMirror();
    BeginPlay();
    Step(3);   // no player: nothing to reflect, the clock still runs
    // The clock begins at a large value, which lets the first frame with a camera capture at once.
    EXPECT_GT(Mirror->GetSinceCapture(), 1000.0f);

    FRenderScene& Scene = URenderSceneSubsystem::Get(World)->GetScene();
    (void)Scene.TakeDueCaptures();
    // Both automatic triggers are off, so the scene renders this capture when the mirror asks for
    // it. The scene's own description has to agree, since the renderer works from that.
    const USceneCaptureComponent2D* Capture = Mirror->Capture;
    EXPECT_FALSE(Capture->bCaptureEveryFrame);
    EXPECT_FALSE(Capture->bCaptureOnMovement);
    EXPECT_TRUE(Capture->bUseCustomProjectionMatrix);
    ASSERT_NE(Mirror->RenderTarget, nullptr);
    EXPECT_EQ(Capture->TextureTarget.Get(), Mirror->RenderTarget.Get());
    const FSceneCaptureDesc* Desc = Scene.FindSceneCapture(Capture->GetCaptureHandle());
    ASSERT_NE(Desc, nullptr);
    EXPECT_FALSE(Desc->bCaptureEveryFrame);
    EXPECT_EQ(Desc->Target, Mirror->RenderTarget->GetTextureHandle());

    // The null back end renders the requested capture first, through the mirror's projection and
    // without the glass, then the main view.
    FRenderer Renderer;
    FRenderInitParams Null;
    Null.Mode = ERenderMode::Null;
    Renderer.Init(Null);
    // This view is left at its defaults: the mirror takes the viewer from the player's camera
    // manager, not from the view handed to the renderer.
    FSceneView Main;
    AddViewer();
    PlaceCamera(Mirror, FVector(300, 0, 150));
    // The step lets the mirror place its capture and request it; RenderFrame then consumes the
    // request.
    Step(1);
    Renderer.RenderFrame(Scene, &Main);
    const auto& Views = Renderer.GetLastFrame().Views;
    // One capture and one main view. The size is asserted because the checks below index the list.
    ASSERT_EQ(Views.size(), 2u);
    EXPECT_TRUE(Views[0].bSceneCapture);
    EXPECT_EQ(Views[0].Capture, Capture->GetCaptureHandle());
    EXPECT_EQ(Views[0].Target, Mirror->RenderTarget->GetTextureHandle());
    // The default glass is 360 x 300, so the target is 1024 wide and 1024 x 300 / 360 = 853 high.
    EXPECT_EQ(Views[0].Width, 1024);
    EXPECT_EQ(Views[0].Height, 853);
    EXPECT_EQ(Views[0].Matrices.Projection, Capture->CustomProjectionMatrix);
    // The glass shows this very target, so drawing it here would read the picture while it is
    // being written.
    EXPECT_EQ(Views[0].DrawList.CountPrimitiveDraws(Mirror->Glass->GetPrimitiveHandle()), 0);

    // Behind the glass: no request reaches the renderer.
    PlaceCamera(Mirror, FVector(-300, 0, 150));
    Step(1);
    Renderer.RenderFrame(Scene, &Main);
    EXPECT_EQ(Renderer.GetLastFrame().Views.size(), 1u);
}

TEST_F(PropMirror, BuildsGlassTargetAndMaterial)
{
    AMorvekPropMirror* Mirror = SpawnMirror([](AMorvekPropMirror& M) {
        M.GlassWidth = 150;
        M.GlassHeight = 300;
        M.GlassBottom = 50;
        M.GlassOrigin = FVector(35.2, 0, 4.7);
        M.GlassLeanDegrees = 5.03f;
    });
    BeginPlay();
    ASSERT_NE(Mirror->GlassPivot, nullptr);
    // The pivot carries the glass's origin and lean. What is attached to it, such as the glass,
    // can use plain upright coordinates.
    EXPECT_TRUE(Mirror->GlassPivot->GetComponentTransform().Equals(Mirror->GetGlassTransform(), 1e-9));
    EXPECT_TRUE(Mirror->GetGlassCenter().Equals(Mirror->GetGlassTransform().TransformPosition(FVector(0, 0, 200)), 1e-9));

    UStaticMeshComponent* Glass = Mirror->Glass;
    ASSERT_NE(Glass, nullptr);
    EXPECT_EQ(Glass->GetAttachParent(), Mirror->GlassPivot.Get());
    EXPECT_EQ(Glass->GetStaticMesh(), Mirror->PlaneMesh.Get());
    EXPECT_EQ(Glass->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    // The centre is at the lower edge plus half the height: 50 + 300 / 2 = 200.
    EXPECT_EQ(Glass->GetRelativeLocation(), FVector(0, 0, 200));
    // The plane mesh measures 100 cm, hence 1.5 and 3 for 150 x 300. The negative X scale flips
    // the picture sideways. The rotation below takes the plane's X to -Y, so with the flip it runs
    // toward +Y, while the plane's normal comes to point out of the glass along +X.
    EXPECT_EQ(Glass->GetRelativeScale3D(), FVector(-1.5, 3.0, 1.0));
    const FQuat Q = Glass->GetRelativeRotation().Quaternion();
    EXPECT_TRUE(Q.RotateVector(FVector(1, 0, 0)).Equals(FVector(0, -1, 0), 1e-9));
    EXPECT_TRUE(Q.RotateVector(FVector(0, 1, 0)).Equals(FVector(0, 0, -1), 1e-9));
    EXPECT_TRUE(Q.RotateVector(FVector(0, 0, 1)).Equals(FVector(1, 0, 0), 1e-9));
    EXPECT_TRUE(Contains(Mirror->Capture->HiddenComponents, Glass));
    // The glass stays out of Parts, the list of shape parts that the frame's material is checked
    // on.
    EXPECT_TRUE(std::find(Mirror->Parts.begin(), Mirror->Parts.end(), Glass) == Mirror->Parts.end());

    UTextureRenderTarget2D* Target = Mirror->RenderTarget;
    ASSERT_NE(Target, nullptr);
    EXPECT_EQ(Target->SizeX, 1024);
    // 1024 x 300 / 150 = 2048, exactly the height limit.
    EXPECT_EQ(Target->SizeY, 2048);
    EXPECT_EQ(Target->ClearColor, FLinearColor(0, 0, 0, 1));
    ASSERT_NE(Mirror->GlassMaterial, nullptr);
    ASSERT_NE(Mirror->GlassMaterialInstance, nullptr);
    EXPECT_EQ(Glass->GetMaterial(0), Mirror->GlassMaterialInstance.Get());
    FName Parameter;
    // The name is asked from the material instead of being written here, so the test holds
    // whatever the texture parameter is called.
    ASSERT_TRUE(Mirror->GlassMaterialInstance->GetFirstTextureParameterName(Parameter));
    UTexture* Shown = nullptr;
    ASSERT_TRUE(Mirror->GlassMaterialInstance->GetTextureParameterValue(Parameter, Shown));
    EXPECT_EQ(Shown, Target);
}

TEST_F(PropMirror, FrameShapesFollowTheirStyle)
{
    FPropTestContent Content("mirror_frame");
    // The frame's texture setting names this picture without folder and extension. It has to exist
    // before the mirrors are built, and Content has to outlive the loop.
    Content.WritePng("Art/Textures/floral/floral_diff.png", 4, 4);
    struct FCase
    {
        const char* Name;
        bool bArched, bFeet, bBlock;
        float Thickness;
        // The lists differ by style: a rectangular frame has 4 parts, and blocking adds a fifth
        // that does not take the frame's material, hence 5 and 4.
        size_t Parts;       // shape parts, the arched backing included
        size_t Textured;    // parts that took the frame's surface material
        bool bBlockerInParts;
    };
    const FCase Cases[] = {
        {"rectangular", false, false, false, 14, 4, 4, false},
        {"rectangular, blocking", false, false, true, 14, 5, 4, true},
        {"arched on feet, blocking", true, true, true, 36, 33, 31, false},
        {"no frame", false, false, false, 0, 0, 0, false},
    };
    BeginPlay();
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        AMorvekPropMirror* Mirror = SpawnMirror([&C](AMorvekPropMirror& M) {
            M.GlassWidth = 150;
            M.GlassHeight = 300;
            M.GlassBottom = 50;
            M.FrameThickness = C.Thickness;
            M.bArchedTop = C.bArched;
            M.bOnFeet = C.bFeet;
            M.bBlockPawn = C.bBlock;
            M.FrameTexture = "floral/floral_diff";
        });
        EXPECT_EQ(Mirror->Parts.size(), C.Parts);
        // The first part's material is the reference for the count below. A mirror without a frame
        // has no parts, so the list must not be indexed then.
        UMaterialInterface* Surface = C.Parts ? Mirror->Parts[0]->GetMaterial(0) : nullptr;
        const size_t Textured = size_t(std::count_if(Mirror->Parts.begin(), Mirror->Parts.end(),
                                                     [Surface](UStaticMeshComponent* P) { return P->GetMaterial(0) == Surface; }));
        EXPECT_EQ(Textured, C.Textured);
        // A blocker keeps the pawn out behind the glass: colliding, Hb = B + H + T high.
        size_t Blocking = 0;
        // Goes through the components rather than Parts, because an arched mirror's blocker is
        // hidden and not listed there; a rectangular one's is visible and listed.
        for (UActorComponent* Component : Mirror->GetComponents())
            if (auto* Mesh = Cast<UStaticMeshComponent>(Component); Mesh && Mesh->GetCollisionProfileName() == FName("BlockAll"))
            {
                ++Blocking;
                // The scale is relative to a 100 cm cube. The height is 50 + 300 + thickness, so
                // 364 for the rectangular case and 386 for the arched one.
                EXPECT_NEAR(Mesh->GetRelativeScale3D().Z * 100.0, 350.0 + C.Thickness, 1e-6);
                EXPECT_EQ(std::find(Mirror->Parts.begin(), Mirror->Parts.end(), Mesh) != Mirror->Parts.end(), C.bBlockerInParts);
                EXPECT_EQ(Mesh->bHiddenInGame, C.bArched);
            }
        EXPECT_EQ(Blocking, C.bBlock ? 1u : 0u);
        Mirror->Destroy();
    }
}

TEST_F(PropMirror, ArchSegmentsLieAlongTheArch)
{
    AMorvekPropMirror* Mirror = SpawnMirror([](AMorvekPropMirror& M) {
        M.GlassWidth = 150;
        M.GlassHeight = 300;
        M.GlassBottom = 50;
        M.FrameThickness = 36;
        M.bArchedTop = true;
    });
    BeginPlay();
    // Posts first, then the 14 segments around the arch centre (Y 0, Z 350 - 75) at radius 93.
    ASSERT_GE(Mirror->Parts.size(), 16u);
    // The radius is half the glass width plus half the frame thickness, 75 + 18 = 93, so the
    // segments' centres run along the middle of the frame.
    for (int32 I = 0; I < 14; ++I)
    {
        const UStaticMeshComponent* Segment = Mirror->Parts[size_t(2 + I)];
        // X is 2 for each segment and is left out of the radius, which is measured in the plane of
        // the glass.
        const FVector Offset = Segment->GetRelativeLocation() - FVector(2, 0, 275);
        EXPECT_NEAR(FVector(0, Offset.Y, Offset.Z).Size(), 93.0, 1e-4) << I;
        // Its long axis (Y) is the arch's tangent there.
        const FVector Along = Segment->GetRelativeRotation().Quaternion().RotateVector(FVector(0, 1, 0));
        // The operator | is the dot product. Zero means that the long axis is at right angles to
        // the radius.
        EXPECT_NEAR(Along | FVector(0, Offset.Y, Offset.Z).GetSafeNormal(), 0.0, 1e-5) << I;
    }
}

// Counting components instead of looking for one also catches a sign or light that is built twice,
// or one that should be absent.
TEST_F(PropMirror, SignIsTheSlotMeshOrElseTheText)
{
    struct FCase
    {
        const char* Name;
        FName Slot;
        FString Text;
        bool bMirror;
        float Candelas;
        bool bMesh, bText, bLight;
    };
    const FCase Cases[] = {
        {"slot that resolves wins over the text", "Test.Sign", "EXIT", true, 1.5f, true, false, true},
        {"unknown slot: the text, lit", "Door.Exit.Sign", "EXIT", true, 1.5f, false, true, true},
        {"text alone, unmirrored, unlit", NAME_None, "EXIT", false, 0.0f, false, true, false},
        {"a light needs a sign", NAME_None, "", true, 1.5f, false, false, false},
    };
    BeginPlay();
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        AMorvekPropMirror* Mirror = SpawnMirror([&C](AMorvekPropMirror& M) {
            M.GlassWidth = 87;
            M.GlassHeight = 210;
            M.GlassBottom = 0;
            M.GlassOrigin = FVector(35.2, 0, 4.7);
            M.GlassLeanDegrees = 5.03f;
            M.SignSlot = C.Slot;
            M.SignText = C.Text;
            M.SignScale = 0.55f;
            M.bMirrorSign = C.bMirror;
            M.SignLightCandelas = C.Candelas;
        });
        // The sign stands above the leaning glass's top edge.
        const double Lean = 5.03 * 3.14159265358979323846 / 180.0;
        // The glass leans back toward -X, so its top edge is found from the lean: 210 cm along it
        // reach 18.4 cm back and 209.2 cm up. With the offsets the sign stands near X 22.8, Z
        // 232.9.
        const FVector S(35.2 - std::sin(Lean) * 210 + 6, 0, 4.7 + std::cos(Lean) * 210 + 14 + 5);
        int32 Meshes = 0, Lights = 0;
        for (UActorComponent* Component : Mirror->GetComponents())
        {
            // The cone is the mesh that Test.Sign names, so finding it tells the slot's sign from
            // the frame's parts.
            if (auto* Mesh = Cast<UStaticMeshComponent>(Component); Mesh && Mesh->GetStaticMesh() == Mirror->ConeMesh.Get())
            {
                ++Meshes;
                const USceneComponent* Pivot = Mesh->GetAttachParent();
                EXPECT_TRUE(Pivot->GetRelativeLocation().Equals(S, 1e-6));
                // Scale and mirroring sit on the pivot and not on the mesh. The negative Y scale
                // turns the sign into mirror writing.
                EXPECT_TRUE(Pivot->GetRelativeScale3D().Equals(FVector(0.55, C.bMirror ? -0.55 : 0.55, 0.55), 1e-6));
            }
            if (auto* Light = Cast<UPointLightComponent>(Component))
            {
                ++Lights;
                EXPECT_TRUE(Light->GetRelativeLocation().Equals(S + FVector(42, 0, 24), 1e-6));
                // The lit cases both use 1.5; a case with 0 builds no light and does not get here.
                EXPECT_FLOAT_EQ(Light->Intensity, 1.5f);
            }
        }
        EXPECT_EQ(Meshes, C.bMesh ? 1 : 0);
        EXPECT_EQ(Lights, C.bLight ? 1 : 0);
        // Sign is set for the text form alone and stays null beside a slot mesh. The assertion
        // guards the accesses below.
        ASSERT_EQ(Mirror->Sign != nullptr, C.bText);
        if (C.bText)
        {
            EXPECT_EQ(Mirror->Sign->Text, "EXIT");
            EXPECT_TRUE(Mirror->Sign->GetRelativeLocation().Equals(S + FVector(2, 0, 21), 1e-6));
            // The text is flipped like the mesh, but SignScale does not apply here: Y is 1 or -1,
            // not 0.55.
            EXPECT_EQ(Mirror->Sign->GetRelativeScale3D().Y, C.bMirror ? -1.0 : 1.0);
            EXPECT_EQ(Mirror->Sign->TextRenderColor, FColor(90, 255, 120, 255));
        }
        Mirror->Destroy();
    }
}

// A zero extent means that the zone is fitted: half of 150 x 300 sideways and up, and 20 cm in
// depth around X 20, so it reaches from the glass to 40 cm in front.
TEST_F(PropMirror, HitZoneFitsTheGlassUnlessGiven)
{
    struct FCase
    {
        // In the first case the centre (5, 5, 5) is ignored, since a fitted zone brings its own.
        // Once an extent counts as given, it is used as it stands, zero axes included.
        FVector Extent, Center;
        FVector ExpectedExtent, ExpectedCenter;
    };
    const FCase Cases[] = {
        {{0, 0, 0}, {5, 5, 5}, {20, 75, 150}, {20, 0, 200}},
        {{20, 60, 75}, {20, 0, 120}, {20, 60, 75}, {20, 0, 120}},
        {{0, 0, 0.001}, {20, 0, 120}, {0, 0, 0.001}, {20, 0, 120}},   // any axis above 1e-4 counts
    };
    BeginPlay();
    for (const FCase& C : Cases)
    {
        AMorvekPropMirror* Mirror = SpawnMirror([&C](AMorvekPropMirror& M) {
            M.GlassWidth = 150;
            M.GlassHeight = 300;
            M.GlassBottom = 50;
            M.HitZoneExtent = C.Extent;
            M.HitZoneCenter = C.Center;
        });
        const UBoxComponent* Zone = Mirror->HitZone;
        EXPECT_EQ(Zone->GetAttachParent(), Mirror->GlassPivot.Get());
        EXPECT_EQ(Zone->GetRelativeLocation(), C.ExpectedCenter);
        EXPECT_TRUE(Zone->GetUnscaledBoxExtent().Equals(C.ExpectedExtent, 1e-9));
        // Query only: traces and sweeps can find the zone, but it does not stand in anybody's way
        // physically.
        EXPECT_EQ(Zone->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
        EXPECT_EQ(Zone->GetCollisionObjectType(), ECC_WorldDynamic);
        EXPECT_FALSE(Zone->GetGenerateOverlapEvents());
        Mirror->Destroy();
    }
}

TEST_F(PropMirror, CameraAttachmentsStayOutOfTheReflection)
{
    FPlayerTestWorld W;
    AMorvekPlayerCharacter* Player = W.SpawnPlayer(FVector(400, 0, 0));
    FActorSpawnParameters Params;
    auto* Mirror = W->SpawnActor<AMorvekPropMirror>(FVector::ZeroVector, FRotator(), Params);
    ASSERT_NE(Player->Camera, nullptr);
    // Makes a component that the player owns and that hangs on his camera, like something held in
    // view. It has to be registered to be part of the world.
    auto AttachToCamera = [&]() {
        auto* Held = NewObject<UStaticMeshComponent>(Player);
        Held->SetupAttachment(Player->Camera);
        Held->RegisterComponent();
        return Held;
    };
    UStaticMeshComponent* First = AttachToCamera();
    W.Tick(1);   // the first frame already looks
    EXPECT_TRUE(Contains(Mirror->Capture->HiddenComponents, First));
    EXPECT_TRUE(Contains(Mirror->Capture->HiddenComponents, Mirror->Glass));

    // Attached after the first look, so it waits for the next refresh: 0.4 s is too early, and 0.4
    // + 0.15 = 0.55 s is past the interval.
    UStaticMeshComponent* Later = AttachToCamera();
    W.RunFor(0.4);
    EXPECT_FALSE(Contains(Mirror->Capture->HiddenComponents, Later)) << "refreshed every 0.5 s, not every frame";
    W.RunFor(0.15);
    EXPECT_TRUE(Contains(Mirror->Capture->HiddenComponents, Later));

    auto* Other = NewObject<UStaticMeshComponent>(Mirror);
    Other->RegisterComponent();
    // A component hidden by request is in the list at once, without waiting for a refresh. Null is
    // accepted and ignored.
    Mirror->HideFromReflection(Other);
    Mirror->HideFromReflection(nullptr);
    EXPECT_TRUE(Contains(Mirror->Capture->HiddenComponents, Other));
}

TEST_F(PropMirror, StrikesRevealCracksInTwoStagesAndCallTheListeners)
{
    AMorvekPropMirror* Mirror = SpawnMirror([](AMorvekPropMirror& M) {
        M.GlassWidth = 150;
        M.GlassHeight = 300;
        M.GlassBottom = 50;
        M.HitZoneExtent = FVector(20, 60, 75);
        M.HitZoneCenter = FVector(20, 0, 120);
        M.bShowSlashOnStrike = true;
    });
    BeginPlay();
    // Sizes first: AllHidden passes on an empty list, and FirstCracks[0] below needs an element.
    ASSERT_EQ(Mirror->FirstCracks.size(), 6u);
    ASSERT_EQ(Mirror->SecondCracks.size(), 5u);
    for (const auto* Set : {&Mirror->FirstCracks, &Mirror->SecondCracks})
        for (UStaticMeshComponent* Crack : *Set)
        {
            EXPECT_EQ(Crack->GetAttachParent(), Mirror->GlassPivot.Get());
            EXPECT_EQ(std::find(Mirror->Parts.begin(), Mirror->Parts.end(), Crack), Mirror->Parts.end());
            // The cracks lie 1.5 cm in front of the glass, so that they show over it, and follow
            // its lean through the pivot.
            EXPECT_NEAR(Crack->GetRelativeLocation().X, 1.5, 1e-9);
        }
    // The first line: 46 cm at 18 degrees from the struck point, toward +Y and up.
    const UStaticMeshComponent* Line = Mirror->FirstCracks[0];
    const FVector Along = Line->GetRelativeRotation().Quaternion().RotateVector(FVector(0, 1, 0));
    const double A = 18.0 * 3.14159265358979323846 / 180.0;
    EXPECT_TRUE(Along.Equals(FVector(0, std::cos(A), std::sin(A)), 1e-6));
    // A line is placed by its middle, half its length from the struck point at height 120: 23 cm
    // at 18 degrees gives Y 21.9 and Z 127.1.
    EXPECT_TRUE(Line->GetRelativeLocation().Equals(FVector(1.5, 23 * std::cos(A), 120 + 23 * std::sin(A)), 1e-6));
    // Thickness, length and width in cm, as the scale is relative to a 100 cm cube.
    EXPECT_TRUE((Line->GetRelativeScale3D() * 100.0).Equals(FVector(1.5, 46, 2.4), 1e-9));
    EXPECT_TRUE((Mirror->SecondCracks[0]->GetRelativeScale3D() * 100.0).Equals(FVector(1.5, 130, 3.2), 1e-9));

    struct FStage
    {
        // True means visible, so the flags are negated for AllHidden, which takes the hidden
        // state.
        bool bFirst, bSecond;
    };
    EXPECT_TRUE(AllHidden(Mirror->FirstCracks, true));
    EXPECT_TRUE(AllHidden(Mirror->SecondCracks, true));
    std::vector<std::pair<AMorvekPropMirror*, AActor*>> Calls;
    Mirror->OnStruck.AddLambda([&Calls](AMorvekPropMirror* M, AActor* Striker) { Calls.push_back({M, Striker}); });
    AActor* Striker = World->SpawnActor<AActor>();
    // The third strike changes nothing to be seen, yet it is still counted and still reaches the
    // listeners.
    const FStage AfterStrike[] = {{true, false}, {true, true}, {true, true}};
    for (int32 I = 0; I < 3; ++I)
    {
        Mirror->OnSwordHit(Striker, 1.0f);
        EXPECT_EQ(Mirror->GetHitCount(), I + 1);
        EXPECT_TRUE(AllHidden(Mirror->FirstCracks, !AfterStrike[I].bFirst)) << I;
        EXPECT_TRUE(AllHidden(Mirror->SecondCracks, !AfterStrike[I].bSecond)) << I;
    }
    ASSERT_EQ(Calls.size(), 3u);
    EXPECT_EQ(Calls[2].first, Mirror);
    EXPECT_EQ(Calls[2].second, Striker);
    EXPECT_FALSE(Mirror->Glass->bHiddenInGame) << "the mirror itself never breaks";

    // The dream level sets stages directly.
    const FStage Stages[] = {{false, false}, {true, false}, {true, true}};
    for (int32 Stage = 0; Stage <= 2; ++Stage)
    {
        // Works downward as well: after three strikes, stage 0 hides both sets again.
        Mirror->SetCrackStage(Stage);
        EXPECT_TRUE(AllHidden(Mirror->FirstCracks, !Stages[Stage].bFirst)) << Stage;
        EXPECT_TRUE(AllHidden(Mirror->SecondCracks, !Stages[Stage].bSecond)) << Stage;
    }
}

TEST_F(PropMirror, PlainMirrorStrikesOnlySoundAndCallListenersThatStillLive)
{
    FPropTestContent Content("mirror_cue");
    {
        // A short silent clip in place of the crack sound.
        const uint32 Frames = 800;
        // A minimal RIFF file written field by field. The numbers are appended in the machine's
        // own byte order, which has to be little-endian for the format.
        FString Wav = "RIFF";
        auto U32 = [&Wav](uint32 V) { Wav.append(reinterpret_cast<const char*>(&V), 4); };
        auto U16 = [&Wav](uint16 V) { Wav.append(reinterpret_cast<const char*>(&V), 2); };
        // The RIFF size leaves out the first 8 bytes: 36 bytes of headers plus 800 x 2 bytes of
        // samples make 1636.
        U32(36 + Frames * 2);
        Wav += "WAVEfmt ";
        // The format chunk: 16 bytes long, PCM, one channel, 8000 frames a second, 8000 x 2 =
        // 16000 bytes a second, 2 bytes a frame and 16 bits a sample. The 800 frames last 0.1 s.
        U32(16);
        U16(1);
        U16(1);
        U32(8000);
        U32(16000);
        U16(2);
        U16(16);
        Wav += "data";
        U32(Frames * 2);
        Wav.append(size_t(Frames) * 2, '\0');
        Content.WriteText("Audio/SFX/Test/mirror_hit.wav", Wav);
    }
    UMorvekAudio* Audio = UMorvekAudio::Get(World);
    ASSERT_NE(Audio, nullptr);
    Audio->bCuesLoaded = true;
    ASSERT_TRUE(Audio->ParseCueTable(
        R"({"cues": [{"CueID": "test_mirror_hit", "Files": ["/Game/MorvekDemo/Audio/SFX/Test/mirror_hit"], "Spatialized": true}]})"));

    AMorvekPropMirror* Mirror = SpawnMirror([](AMorvekPropMirror& M) { M.StrikeCue = "test_mirror_hit"; },
                                            FTransform(FRotator(0, 90, 0).Quaternion(), FVector(100, 200, 0)));
    BeginPlay();
    // bShowSlashOnStrike is not set here, so no cracks are built.
    EXPECT_TRUE(Mirror->FirstCracks.empty());
    EXPECT_TRUE(Mirror->SecondCracks.empty());

    auto* Gone = World->SpawnActor<AActor>();
    auto* Staying = World->SpawnActor<AActor>();
    int32 GoneCalls = 0, StayingCalls = 0;
    // Each listener is bound weakly to an actor. Once that actor is destroyed its lambda is
    // skipped, while the other goes on being called: 1 call against 2.
    Mirror->OnStruck.AddWeakLambda(Gone, [&GoneCalls](AMorvekPropMirror*, AActor*) { ++GoneCalls; });
    Mirror->OnStruck.AddWeakLambda(Staying, [&StayingCalls](AMorvekPropMirror*, AActor*) { ++StayingCalls; });
    // A strike without a striker is valid: it is counted, heard and passed on as null.
    Mirror->OnSwordHit(nullptr, 1.0f);
    Gone->Destroy();
    Mirror->OnSwordHit(nullptr, 1.0f);
    EXPECT_EQ(GoneCalls, 1);
    EXPECT_EQ(StayingCalls, 2);
    EXPECT_EQ(Mirror->GetHitCount(), 2);

    EXPECT_EQ(Audio->GetPlayCount("test_mirror_hit"), 2);
    int32 AtGlass = 0;
    // The world is not stepped after the strikes, so both short clips are still among the active
    // voices.
    for (const FAudioVoiceInfo& Voice : FEngineDevices::GetAudioDevice().GetActiveVoices())
        AtGlass += Voice.SoundPath.ends_with("mirror_hit.wav") && Voice.Location.Equals(Mirror->GetGlassCenter(), 1e-6) ? 1 : 0;
    EXPECT_EQ(AtGlass, 2);
    // The mirror's 90 degree turn does not move the centre, which lies straight above its origin:
    // half of 300 above the lower edge at 30 is 180.
    EXPECT_TRUE(Mirror->GetGlassCenter().Equals(FVector(100, 200, 180), 1e-9));
}

// The one test here in which the hit comes from the player's own attack and not from a direct
// OnSwordHit call.
TEST(PropMirrorPlayer, TheSwordStrikesTheMirrorInFront)
{
    FPlayerTestWorld W;
    AMorvekPlayerCharacter* Player = W.SpawnPlayer(FVector(0, 0, 0));
    // Facing the player, its glass 110 cm away; the fitted zone reaches 40 cm out of the glass.
    auto* Mirror = W->SpawnActor<AMorvekPropMirror>(FVector(110, 0, 0), FRotator(0, 180, 0));
    ASSERT_NE(Player->Combat, nullptr);
    W.Tick(2);
    Player->Combat->OnAttackPressed();
    W.RunFor(0.4);
    // Exactly one: a single attack must not strike again on later frames of the same swing.
    EXPECT_EQ(Mirror->GetHitCount(), 1);
}
