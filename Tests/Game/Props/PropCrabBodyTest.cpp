// The ferry crab's body: the shape crab standing alone, the art shell and the real claw pair from
// the visual slots, the shell-top trace, the points where the player sits or hangs, the shape
// claws' reach, the step sound, and the wake lights and eyes.

#include "Support/PropCrabTestWorld.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <algorithm>

using PropCrabBody = FPropCrabTestWorld;

namespace
{
// The art crab: a sphere 400 cm across on the body, and cubes for the claws.
FString SlotRows(bool bCrab, bool bClawA, bool bClawB)
{
    FString Rows;
    auto Add = [&Rows](const char* Row) { Rows += FString(Rows.empty() ? "" : ",") + Row; };
    if (bCrab)
        Add(R"({"Slot": "Void.Crab", "Asset": "/Engine/BasicShapes/Sphere.Sphere", "Scale": 4})");
    if (bClawA)
        Add(R"({"Slot": "Void.Crab.ClawA", "Asset": "/Engine/BasicShapes/Cube.Cube"})");
    if (bClawB)
        Add(R"({"Slot": "Void.Crab.ClawB", "Asset": "/Engine/BasicShapes/Cube.Cube"})");
    return R"({"slots": [)" + Rows + "]}";
}

bool InParts(const AMorvekPropCrab* Crab, const UStaticMeshComponent* Part)
{
    return std::find(Crab->Parts.begin(), Crab->Parts.end(), Part) != Crab->Parts.end();
}
}

TEST_F(PropCrabBody, TheShapeCrabStandsAloneOnItsSolidCore)
{
    AMorvekPropCrab* Crab = SpawnCrab();
    EXPECT_FALSE(Crab->IsSlotApplied());
    ASSERT_NE(Crab->Body, nullptr);
    EXPECT_EQ(Crab->GetSlotParent(), Crab->Body.Get());
    // Shell, shell top, 2 x 3 eye stalk parts, 7 mouth blocks, 8 x 2 leg parts, 2 x 4 claw parts.
    EXPECT_EQ(Crab->Parts.size(), 39u);
    ASSERT_EQ(Crab->LegPivots.size(), 8u);
    EXPECT_EQ(Crab->LegPivots[0]->GetRelativeLocation(), FVector(-150, -270, -20));
    EXPECT_EQ(Crab->LegPivots[7]->GetRelativeLocation(), FVector(140, 270, -20));
    ASSERT_EQ(Crab->EyeStalks.size(), 2u);
    EXPECT_EQ(Crab->EyeStalks[0]->GetRelativeLocation(), FVector(185, -62, 70));
    ASSERT_EQ(Crab->ClawShoulders.size(), 2u);
    ASSERT_EQ(Crab->ClawArms.size(), 2u);
    ASSERT_EQ(Crab->ClawPincers.size(), 2u);
    ASSERT_EQ(Crab->Eyes.size(), 2u);
    for (UStaticMeshComponent* Eye : Crab->Eyes)
    {
        EXPECT_FALSE(InParts(Crab, Eye));
        EXPECT_EQ(Eye->GetAttachParent(), Crab->Body.Get());
    }
    EXPECT_EQ(Crab->Eyes[0]->GetRelativeLocation(), FVector(176, -60, -22));

    ASSERT_NE(Crab->SolidCore, nullptr);
    EXPECT_FALSE(InParts(Crab, Crab->SolidCore));
    EXPECT_TRUE(Crab->SolidCore->bHiddenInGame);
    EXPECT_EQ(Crab->SolidCore->GetCollisionProfileName(), FName("BlockAll"));
    EXPECT_NEAR(Crab->SolidCore->GetBounds().GetBox().Max.Z, 330 + 40, 1e-3);

    // Without the art shell the back is the core's top everywhere.
    EXPECT_FALSE(Crab->bShellCollision);
    EXPECT_TRUE(Crab->RealClawPivots.empty());
    for (const FVector2D XY : {FVector2D(0, 0), FVector2D(20, 0), FVector2D(-300, 250), FVector2D(900, 0)})
        EXPECT_FLOAT_EQ(Crab->GetShellTop(XY), 40.0f);
    // Facing -Y at SideA, the back spot (20, 0) lies 20 cm toward -Y.
    EXPECT_TRUE(Crab->GetBackPoint(Player).Equals(FVector(0, -20, 330 + 40 + HalfHeight() + 4), 1e-6));
    EXPECT_TRUE(Crab->GetBackPoint(nullptr).Equals(FVector(0, -20, 330 + 40 + 88 + 4), 1e-6));
}

TEST_F(PropCrabBody, TheArtMeshBecomesTheShellAndRealClawsComeOnlyAsAPair)
{
    struct FCase
    {
        bool bClawA, bClawB;
        size_t Claws;
    };
    for (const FCase C : {FCase{false, false, 0}, FCase{true, false, 0}, FCase{false, true, 0}, FCase{true, true, 2}})
    {
        Visuals->ParseTable(SlotRows(true, C.bClawA, C.bClawB));
        AMorvekPropCrab* Crab = SpawnCrab();
        ASSERT_TRUE(Crab->IsSlotApplied());
        ASSERT_NE(Crab->SlotMesh, nullptr);
        EXPECT_EQ(Crab->SlotMesh->GetAttachParent(), Crab->Body.Get());
        EXPECT_TRUE(Crab->bShellCollision);
        EXPECT_EQ(Crab->SolidCore->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
        EXPECT_EQ(Crab->SlotMesh->GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics);
        EXPECT_EQ(Crab->SlotMesh->GetCollisionObjectType(), ECC_WorldDynamic);
        EXPECT_EQ(Crab->SlotMesh->GetCollisionResponseToChannel(ECC_Pawn), ECR_Block);
        EXPECT_EQ(Crab->SlotMesh->GetCollisionResponseToChannel(ECC_Camera), ECR_Ignore);
        EXPECT_TRUE(Crab->SlotMesh->CanCharacterStepUp(Player));
        ASSERT_EQ(Crab->RealClawPivots.size(), C.Claws) << C.bClawA << C.bClawB;
        if (C.Claws == 2)
        {
            EXPECT_EQ(Crab->RealClawPivots[0]->GetRelativeLocation(), Crab->ShoulderA);
            EXPECT_EQ(Crab->RealClawPivots[1]->GetRelativeLocation(), Crab->ShoulderB);
        }
        // The trace follows the sphere's own triangles: its top at the centre, lower off it, and
        // the core's 40 where it misses.
        EXPECT_NEAR(Crab->GetShellTop(FVector2D(0, 0)), 200.0f, 0.5f);
        EXPECT_NEAR(Crab->GetShellTop(FVector2D(120, 0)), 160.0f, 2.0f);
        EXPECT_FLOAT_EQ(Crab->GetShellTop(FVector2D(600, 0)), 40.0f);
        Crab->Destroy();
        Tick();
    }
}

TEST_F(PropCrabBody, TheArtCrabRearsToLiftAndTheRiderStandsOnItsShell)
{
    Visuals->ParseTable(SlotRows(true, true, false));   // one claw only: no real claws
    PlaceFeet(FVector(0, -350, 0));
    AMorvekPropCrab* Crab = SpawnCrab();
    Tick();
    ASSERT_EQ(Crab->State, EMorvekCrabState::Lifting);
    RunFor(0.45 * 2.2);   // inside the hold, 0.3 .. 0.62 of the lift
    EXPECT_GT(Crab->RearAngle, 10.0f);
    EXPECT_TRUE(Crab->GetActorLocation().Equals(Crab->GripLocation, 1e-6));
    const FVector Grip = Crab->Body->GetComponentTransform().TransformPosition(Crab->GripLocal) + Crab->GripOffset;
    EXPECT_TRUE(Player->GetActorLocation().Equals(Grip, 1e-3));

    ASSERT_GT(TickUntil([&] { return Crab->State == EMorvekCrabState::Carrying; }, 400), 0);
    EXPECT_FLOAT_EQ(Crab->RearAngle, 0.0f);
    EXPECT_TRUE(Crab->GetActorLocation().Equals(FVector(0, 0, 0), 1e-6));
    RunFor(0.5);
    EXPECT_TRUE(Player->IsMovingOnGround());
    // The body bobs as it walks off; the rider rides the shell.
    EXPECT_NEAR(Player->GetActorLocation().Z - HalfHeight(), Crab->Body->GetComponentLocation().Z + Crab->GetShellTop(Crab->BackSpot),
                5.0);
    EXPECT_GT(Crab->GetShellTop(Crab->BackSpot), 190.0f);
}

TEST_F(PropCrabBody, RealClawsCarryTheRiderOverTheShellAndDropIt)
{
    Visuals->ParseTable(SlotRows(true, true, true));
    PlaceFeet(FVector(0, -350, 0));
    AMorvekPropCrab* Crab = SpawnCrab();
    Tick();
    ASSERT_EQ(Crab->State, EMorvekCrabState::Lifting);
    ASSERT_EQ(Crab->RealClawPivots.size(), 2u);
    RunFor(0.6 * 2.8);   // lifting in the claws, 0.32 .. 0.86
    EXPECT_GT(Crab->ClawLift, 10.0f);
    EXPECT_LT(Crab->ClawLift, 150.0f);
    EXPECT_TRUE(Player->GetActorLocation().Equals(Crab->GetClawCarryPoint(Player, Crab->ClawLift), 1e-3));
    EXPECT_NEAR(Crab->RealClawPivots[0]->GetRelativeRotation().Pitch, Crab->ClawLift, 1e-3);

    ASSERT_GT(TickUntil([&] { return Crab->State == EMorvekCrabState::Carrying; }, 400), 0);
    EXPECT_FLOAT_EQ(Crab->ClawLift, 150.0f);
    EXPECT_EQ(Player->GetHolder(), nullptr);
    EXPECT_EQ(Move->MovementMode, MOVE_Falling);
    RunFor(0.5);
    EXPECT_TRUE(Player->IsMovingOnGround()) << "dropped onto the shell";
    EXPECT_GT(Player->GetActorLocation().Z - HalfHeight(), 330 + 100);
    // Out of the table the claws settle back down.
    RunFor(1.5);
    EXPECT_FLOAT_EQ(Crab->ClawLift, 0.0f);
}

TEST_F(PropCrabBody, GripArcAndFacingGeometry)
{
    AMorvekPropCrab* Crab = SpawnCrab();
    EXPECT_TRUE(Crab->GetClawGrip(0.0f).Equals(Crab->GripLocal, 1e-9));
    // Pitched up a quarter turn about the shoulders' middle (127.5, -126.7): the arm points up.
    EXPECT_TRUE(Crab->GetClawGrip(90.0f).Equals(FVector(127.5 + 130.8, 0, -126.7 + 151.5), 1e-6));
    // At lift 0 the rider's feet are 3 cm above the root level.
    EXPECT_NEAR(Crab->GetClawCarryPoint(Player, 0.0f).Z, HalfHeight() + 3, 1e-6);
    // At full lift they stand 4 cm above the shell under the grip (the core's 40 on the shape crab).
    EXPECT_NEAR(Crab->GetClawCarryPoint(Player, 150.0f).Z, 330 + 40 + HalfHeight() + 4, 1e-6);

    const FVector From(0, 0, 100), To(400, 200, 0);
    EXPECT_TRUE(AMorvekPropCrab::GetArcPoint(From, To, 0.0f).Equals(From, 1e-9));
    EXPECT_TRUE(AMorvekPropCrab::GetArcPoint(From, To, 1.0f).Equals(To, 1e-9));
    EXPECT_TRUE(AMorvekPropCrab::GetArcPoint(From, To, 0.5f).Equals(FVector(200, 100, 0.25 * 100 + 0.5 * 310), 1e-9));

    EXPECT_FLOAT_EQ(Crab->GetSideYaw(false), -90.0f);
    EXPECT_FLOAT_EQ(Crab->GetSideYaw(true), 90.0f);
    Crab->DropB = Crab->SideB + FVector(0.7, 0.7, 50);   // within 1 cm horizontally
    EXPECT_FLOAT_EQ(Crab->GetSideYaw(true), 0.0f);
}

TEST_F(PropCrabBody, ShapeClawsReachBetweenTheirShortestAndLongestArm)
{
    AMorvekPropCrab* Crab = SpawnCrab();
    const FVector Shoulder = Crab->ClawShoulders[1]->GetComponentLocation();
    const FVector Dir = FVector(1, 2, -0.5).GetSafeNormal();
    struct FCase
    {
        double Distance, Reach;
    };
    for (const FCase C : {FCase{100, 90}, FCase{139, 90}, FCase{500, 450}, FCase{950, 900}, FCase{2000, 900}})
    {
        Crab->AimClaw(1, Shoulder + Dir * C.Distance, 0.0f);
        EXPECT_TRUE(Crab->ClawShoulders[1]->GetForwardVector().Equals(Dir, 1e-6)) << C.Distance;
        EXPECT_TRUE(Crab->ClawArms[1]->GetRelativeLocation().Equals(FVector(C.Reach / 2, 0, 0), 1e-6)) << C.Distance;
        EXPECT_TRUE(Crab->ClawArms[1]->GetRelativeScale3D().Equals(FVector(C.Reach / 100, 0.38, 0.38), 1e-6)) << C.Distance;
        EXPECT_TRUE(Crab->ClawPincers[1]->GetRelativeLocation().Equals(FVector(C.Reach, 0, 0), 1e-6)) << C.Distance;
    }
    // With frame time the shoulder turns only part of the way.
    const FRotator Before = Crab->ClawShoulders[1]->GetComponentRotation();
    Crab->AimClaw(1, Shoulder + FVector(0, 0, 500), 0.01f);
    EXPECT_NEAR(Crab->ClawShoulders[1]->GetComponentRotation().Pitch, Before.Pitch + (90 - Before.Pitch) * 0.1, 1e-6);
    Crab->AimClaw(5, Shoulder, 0.0f);   // no such claw: nothing happens
}

TEST_F(PropCrabBody, TheFirstStepOfAWalkSoundsAtOnce)
{
    AMorvekPropCrab* Crab = SpawnCrab();
    Crab->AnimateGait(0.01f, false);
    const int32 Before = Audio->GetPlayCount("world_crab_step");
    Crab->AnimateGait(0.01f, true);
    EXPECT_EQ(Audio->GetPlayCount("world_crab_step"), Before + 1);
    for (int32 I = 0; I < 25; ++I)   // 0.26 s in all: shorter than one step
        Crab->AnimateGait(0.01f, true);
    EXPECT_EQ(Audio->GetPlayCount("world_crab_step"), Before + 1);
    for (int32 I = 0; I < 10; ++I)
        Crab->AnimateGait(0.01f, true);
    EXPECT_EQ(Audio->GetPlayCount("world_crab_step"), Before + 2);
    EXPECT_GT(Crab->WalkBlend, 0.8f);
    Crab->AnimateGait(0.01f, false);
    Crab->AnimateGait(0.01f, true);
    EXPECT_EQ(Audio->GetPlayCount("world_crab_step"), Before + 3) << "a new walk steps at once again";
}

TEST_F(PropCrabBody, LightsAndEyesWakeWhenThePlayerComesNear)
{
    AMorvekPropCrab* Crab = SpawnCrab();
    UPointLightComponent* Light = Crab->AddPointLight(FVector(0, 0, 500), 80.0f, 900.0f, FLinearColor(1, 1, 1, 1), false);
    Crab->AddBodyLight(Light, 80.0f);
    Crab->AddBodyLight(nullptr, 5.0f);
    ASSERT_EQ(Crab->BodyLights.size(), 1u);
    EXPECT_FLOAT_EQ(Light->Intensity, 0.0f);
    EXPECT_FALSE(Light->IsVisible());

    struct FCase
    {
        FVector Feet;
        float Wake, Low, High;
    };
    // 2000 away: asleep; 800 in front: near but outside the grab box.
    for (const FCase C : {FCase{{0, -2000, 0}, 0.0f, 2.08f, 2.60f}, FCase{{800, 0, 0}, 1.0f, 1.12f, 1.40f}})
    {
        PlaceFeet(C.Feet);
        RunFor(2.0);
        ASSERT_FLOAT_EQ(Crab->Wake, C.Wake);
        EXPECT_EQ(Light->IsVisible(), C.Wake > 0.0f);
        EXPECT_FLOAT_EQ(Light->Intensity, 80.0f * C.Wake);
        int32 Blinks = 0;
        for (int32 I = 0; I < 600; ++I)   // 5 s: at least one blink
        {
            Tick();
            float Value = 0.0f;
            auto* Material = Cast<UMaterialInstanceDynamic>(Crab->Eyes[0]->GetMaterial(0));
            ASSERT_NE(Material, nullptr);
            ASSERT_TRUE(Material->GetScalarParameterValue("Intensity", Value));
            const bool bBlink = Value < C.Low * 0.5f;
            Blinks += bBlink;
            const float Scale = bBlink ? 0.1f : 1.0f;
            EXPECT_GE(Value, C.Low * Scale - 1e-4f);
            EXPECT_LE(Value, C.High * Scale + 1e-4f);
        }
        EXPECT_GT(Blinks, 0);
    }
    // The stalks turn toward the player on the crab's right.
    EXPECT_GT(Crab->EyeStalks[1]->GetRelativeRotation().Yaw, 60.0);
    EXPECT_EQ(Crab->State, EMorvekCrabState::Idle);
}
