// The spring arm: where its end puts the attached camera, the pull-in against blocking bodies
// and the lag behind a moving origin.
#include "FrameworkTestTypes.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/SpringArmComponent.h"
#include "Framework/Pawn.h"
#include "Framework/PlayerController.h"
#include "Physics/CollisionProfile.h"

#include <gtest/gtest.h>

namespace
{
// Test scene with one owner actor at the origin, an arm on its root and a camera on the arm's
// socket, so that the camera's world location shows where the arm ends. World has to stay the
// first member: members initialise in declaration order, and Owner is spawned from it.
struct FArmRig
{
    FTestWorld World;
    ATestActor* Owner = World->SpawnActor<ATestActor>();
    USpringArmComponent* Arm = nullptr;
    UCameraComponent* Camera = nullptr;

    // Attachments and length are set before the components are registered, so registration already
    // sees the finished chain root, arm, camera.
    explicit FArmRig(float Length = 300.0f)
    {
        Arm = NewObject<USpringArmComponent>(Owner, FName("Arm"));
        Arm->SetupAttachment(Owner->Root);
        Arm->TargetArmLength = Length;
        Camera = NewObject<UCameraComponent>(Owner, FName("Camera"));
        Camera->SetupAttachment(Arm, USpringArmComponent::SocketName);
        Arm->RegisterComponent();
        Camera->RegisterComponent();
    }
    // Adds a static obstacle centred on Location. Extent holds half sizes, so 10 in X gives a wall
    // 20 thick.
    void AddWall(const FVector& Location, const FVector& Extent)
    {
        ATestActor* Wall = World->SpawnActor<ATestActor>(Location, FRotator(0.0, 0.0, 0.0));
        auto* Box = NewObject<UBoxComponent>(Wall, FName("Wall"));
        Box->InitBoxExtent(Extent);
        Box->SetCollisionProfileName(FCollisionProfile::BlockAll_ProfileName);
        Box->SetupAttachment(Wall->Root);
        Box->RegisterComponent();
    }
};
}

// At yaw 90 the arm's forward is world +Y, so 300 behind the origin is Y = -300. The socket offset
// then lifts the end to Z = 50, and the camera inherits the yaw. With no body in the world the
// collision fix must stay off.
TEST(SpringArmTest, EndSitsBehindTheOriginAlongItsRotationWithTheSocketOffset)
{
    FArmRig Rig;
    Rig.Arm->SocketOffset = FVector(0.0, 0.0, 50.0);
    Rig.Owner->SetActorRotation(FRotator(0.0, 90.0, 0.0));
    Rig.World.Tick();
    EXPECT_TRUE(Rig.Arm->DoesSocketExist(USpringArmComponent::SocketName));
    const FVector At = Rig.Camera->GetComponentLocation();
    EXPECT_NEAR(At.X, 0.0, 1e-6);
    EXPECT_NEAR(At.Y, -300.0, 1e-6);
    EXPECT_NEAR(At.Z, 50.0, 1e-6);
    EXPECT_NEAR(Rig.Camera->GetComponentRotation().Yaw, 90.0, 1e-6);
    EXPECT_FALSE(Rig.Arm->IsCollisionFixApplied());
}

TEST(SpringArmTest, BlockingBodiesPullTheEndInAndTheOwnerIsIgnored)
{
    FArmRig Rig;
    auto* OwnBody = NewObject<UBoxComponent>(Rig.Owner, FName("OwnBody"));
    // The arm starts inside this box, which reaches 50 to each side of the origin. If the owner's
    // bodies counted, the arm would be stopped here and not at the wall.
    OwnBody->InitBoxExtent(FVector(50.0, 50.0, 50.0));
    OwnBody->SetCollisionProfileName(FCollisionProfile::BlockAll_ProfileName);
    OwnBody->SetupAttachment(Rig.Owner->Root);
    OwnBody->RegisterComponent();
    // The wall spans X = -160 to -140, across the arm's path to -300. The end is expected 12 in
    // front of the near face, at -128.
    Rig.AddWall(FVector(-150.0, 0.0, 0.0), FVector(10.0, 200.0, 200.0));
    Rig.World.Tick();
    EXPECT_TRUE(Rig.Arm->IsCollisionFixApplied());
    EXPECT_NEAR(Rig.Camera->GetComponentLocation().X, -140.0 + 12.0, 0.5);
    // The unfixed position still reports the full length, so callers can tell how far the arm was
    // pulled in.
    EXPECT_NEAR(Rig.Arm->GetUnfixedCameraPosition().X, -300.0, 1e-6);

    // The wall stays where it is; only the test is switched off, and the next tick gives back the
    // full length.
    Rig.Arm->bDoCollisionTest = false;
    Rig.World.Tick();
    EXPECT_NEAR(Rig.Camera->GetComponentLocation().X, -300.0, 1e-6);
}

TEST(SpringArmTest, LagFollowsTheOriginAtTheLagSpeedWithinTheMaximumDistance)
{
    // With zero length the camera sits on the lagged origin itself, so its X reads the lag
    // directly.
    FArmRig Rig(0.0f);
    Rig.Arm->bEnableCameraLag = true;
    Rig.Arm->CameraLagSpeed = 5.0f;
    // This tick lets the lag settle at the start location before the owner jumps.
    Rig.World.Tick(1, 0.1);
    Rig.Owner->SetActorLocation(FVector(100.0, 0.0, 0.0));
    Rig.World.Tick(1, 0.1);
    EXPECT_NEAR(Rig.Camera->GetComponentLocation().X, 50.0, 1e-6);   // half way at 5/s over 0.1 s
    // Half of the remaining gap is closed again: 50 + 0.5 * (100 - 50) = 75.
    Rig.World.Tick(1, 0.1);
    EXPECT_NEAR(Rig.Camera->GetComponentLocation().X, 75.0, 1e-6);

    // Lag alone would reach 75 + 0.5 * 925 = 537.5, far more than 10 behind, so the limit decides:
    // 1000 - 10 = 990.
    Rig.Arm->CameraLagMaxDistance = 10.0f;
    Rig.Owner->SetActorLocation(FVector(1000.0, 0.0, 0.0));
    Rig.World.Tick(1, 0.1);
    EXPECT_NEAR(Rig.Camera->GetComponentLocation().X, 990.0, 1e-6);
}

TEST(SpringArmTest, PawnControlRotationTurnsTheArmAndTheCamera)
{
    FTestWorld World;
    APawn* Pawn = World->SpawnActor<APawn>();
    Pawn->SetRootComponent(NewObject<USceneComponent>(Pawn, FName("Root")));
    Pawn->GetRootComponent()->RegisterComponent();
    auto* Arm = NewObject<USpringArmComponent>(Pawn, FName("Arm"));
    Arm->SetupAttachment(Pawn->GetRootComponent());
    // The arm's length is not set here, so the -300 expected below relies on the component's
    // default.
    Arm->bUsePawnControlRotation = true;
    Arm->bDoCollisionTest = false;
    auto* Camera = NewObject<UCameraComponent>(Pawn, FName("Camera"));
    Camera->SetupAttachment(Arm, USpringArmComponent::SocketName);
    Arm->RegisterComponent();
    Camera->RegisterComponent();
    auto* PC = World->SpawnActor<APlayerController>();
    // The arm gets the control rotation through the pawn's controller, so the pawn must be
    // possessed before the tick that is checked.
    PC->Possess(Pawn);
    PC->SetControlRotation(FRotator(0.0, 90.0, 0.0));
    World.Tick();
    EXPECT_NEAR(Camera->GetComponentLocation().Y, -300.0, 1e-6);
    EXPECT_NEAR(Camera->GetComponentLocation().X, 0.0, 1e-6);

    // The camera itself follows the view rotation only when asked.
    PC->SetControlRotation(FRotator(-30.0, 0.0, 0.0));
    Arm->bUsePawnControlRotation = false;
    World.Tick();
    FMinimalViewInfo View;
    Camera->GetCameraView(0.0f, View);
    EXPECT_NEAR(View.Rotation.Pitch, 0.0, 1e-6);
    Camera->bUsePawnControlRotation = true;
    // No tick lies between setting the flag and this call: the view rotation is worked out when
    // the view is asked for.
    Camera->GetCameraView(0.0f, View);
    EXPECT_NEAR(View.Rotation.Pitch, -30.0, 1e-6);
}
