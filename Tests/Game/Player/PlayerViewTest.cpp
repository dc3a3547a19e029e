// The player's camera as the reality component places it: the side view, third and first person,
// the blend through a shift, framing a focus target, the height target, the near clip plane and the
// third-person camera pulled in front of what stands behind the player.

#include "Support/PlayerTestTypes.h"

#include "Framework/Components/BoxComponent.h"
#include "Framework/PlayerController.h"
#include "Player/MorvekCameraComponent.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/RealityComponent.h"

#include <gtest/gtest.h>

namespace
{
struct FViewWorld : FPlayerTestWorld
{
    FViewWorld()
    {
        SpawnPlayer(FVector(0.0, 0.0, 0.0));
        Tick(2);
        Reality = Player->Reality;
        Camera = Player->Camera;
        // Framing only: the art-pixel width snap of a loaded sprite is tested on its own.
        Reality->bSnapSideWidthToSprite = false;
    }
    [[nodiscard]] FVector Offset() const { return Camera->GetComponentLocation() - Player->GetActorLocation(); }
    URealityComponent* Reality = nullptr;
    UCameraComponent* Camera = nullptr;
};

void ExpectNear(const FVector& A, const FVector& B, double Tolerance = 1e-3)
{
    EXPECT_NEAR(A.X, B.X, Tolerance);
    EXPECT_NEAR(A.Y, B.Y, Tolerance);
    EXPECT_NEAR(A.Z, B.Z, Tolerance);
}
}

TEST(PlayerView, SideViewStandsFarAcrossThePlane)
{
    FViewWorld W;
    W.Reality->UpdateView(0.0f);
    ExpectNear(W.Offset(), FVector(0.0, 6000.0, 150.0));
    EXPECT_NEAR(W.Camera->GetComponentRotation().Yaw, -90.0, 1e-6);
    EXPECT_FLOAT_EQ(W.Camera->FieldOfView, 20.0f);
    EXPECT_NEAR(W.Reality->GetSideViewWidth(), 2115.9f, 0.05f);
    EXPECT_FALSE(W.Player->bFirstPersonView);
}

TEST(PlayerView, ThirdAndFirstPerson)
{
    FViewWorld W;
    W.Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    W.Controller->SetControlRotation(FRotator(0.0, 0.0, 0.0));
    W.Reality->UpdateView(0.0f);
    ExpectNear(W.Offset(), FVector(-520.0, 120.0, 110.0));
    EXPECT_FLOAT_EQ(W.Camera->FieldOfView, 80.0f);
    EXPECT_FALSE(W.Player->bFirstPersonView);

    EXPECT_FALSE(W.Player->ToggleThirdPerson());
    W.Reality->UpdateView(0.0f);
    ExpectNear(W.Offset(), FVector(0.0, 0.0, 64.0));
    EXPECT_FLOAT_EQ(W.Camera->FieldOfView, 90.0f);
    EXPECT_TRUE(W.Player->bFirstPersonView);
}

TEST(PlayerView, HalfwayThroughAShiftTheYawIsHalfway)
{
    FViewWorld W;
    W.Controller->SetControlRotation(FRotator(0.0, 0.0, 0.0));
    // Smoothstep 0.5 of a linear blend of 0.5.
    W.Reality->RealityBlend = 0.5f;
    W.Reality->UpdateView(0.0f);
    EXPECT_NEAR(W.Camera->GetComponentRotation().Yaw, -45.0, 1e-6);
}

TEST(PlayerView, ANearbyFocusTargetIsFramed)
{
    for (const auto& [Ahead, bFramed] : std::vector<std::pair<double, bool>>{{2000.0, true}, {3500.0, false}})
    {
        SCOPED_TRACE(Ahead);
        FViewWorld W;
        ATestBlockBox* Boss = W.AddBox(FVector(Ahead, 2000.0, 0.0), FVector(10.0, 10.0, 10.0));
        W.Reality->FocusTarget = Boss;
        W.Reality->UpdateView(0.0f);
        EXPECT_NEAR(W.Reality->SideViewWidth, bFramed ? 3100.0f : 2115.9f, 0.05f);
        EXPECT_NEAR(W.Reality->FocusOffset, bFramed ? 1000.0f : 0.0f, 1e-3f);
        EXPECT_NEAR(W.Offset().Z, bFramed ? 430.0 : 150.0, 1e-3);
        EXPECT_NEAR(W.Offset().X, bFramed ? 1000.0 : 0.0, 1e-3);
    }
}

// With a loaded 4 cm sprite the 1920 reference shows whole screen pixels per art pixel. The ratio
// chosen before a target came near (4: 1920 cm for the 2116 cm base view) must not outlive the
// framing: kept by the hysteresis it would leave the reference narrower than the 2200 cm the target
// asks for and lift the view until the feet sat at the screen's bottom edge.
TEST(PlayerView, ATargetComingIntoTheFramingPicksTheReferenceRatioAfresh)
{
    FViewWorld W;
    W.Reality->bSnapSideWidthToSprite = true;
    W.Player->Sprite->bLoaded = true;
    W.Player->Sprite->CmPerPixel = 4.0f;
    W.Reality->UpdateView(0.0f);
    EXPECT_EQ(W.Reality->ReferencePixelRatio, 4);
    EXPECT_NEAR(W.Reality->ReferenceWidth, 1920.0f, 1e-3f);

    ATestBlockBox* Boss = W.AddBox(FVector(1100.0, 2000.0, 0.0), FVector(10.0, 10.0, 10.0));
    W.Reality->FocusTarget = Boss;
    W.Reality->UpdateView(0.0f);
    EXPECT_EQ(W.Reality->ReferencePixelRatio, 3);
    EXPECT_NEAR(W.Reality->ReferenceWidth, 2560.0f, 1e-3f);
    EXPECT_GE(W.Reality->ReferenceWidth, 1100.0f + W.Reality->SideFocusMargin);

    // While the framing holds, the hysteresis keeps the ratio through a small change of width.
    Boss->SetActorLocation(FVector(1060.0, 2000.0, 0.0));   // 2160 cm: afresh it would be 4
    W.Reality->UpdateView(0.0f);
    EXPECT_EQ(W.Reality->ReferencePixelRatio, 3);

    // The target gone, the base view's ratio comes back.
    W.Reality->FocusTarget = nullptr;
    W.Reality->UpdateView(0.0f);
    EXPECT_EQ(W.Reality->ReferencePixelRatio, 4);
}

TEST(PlayerView, HeightTargetHoldsTheSideViewDown)
{
    for (const auto& [Below, Drop] : std::vector<std::pair<double, double>>{{200.0, 200.0}, {900.0, 0.0}})
    {
        SCOPED_TRACE(Below);
        FViewWorld W;
        const double Z = W.Player->GetActorLocation().Z;
        W.Reality->SetHeightTarget(float(Z - Below), 600.0f);
        W.Reality->UpdateView(0.0f);
        EXPECT_NEAR(W.Reality->HeightDrop, Drop, 1e-3);
        EXPECT_NEAR(W.Offset().Z, 150.0 - Drop, 1e-3);
        EXPECT_FALSE(W.Reality->bHeightTargetSet);   // one update unless set again
    }
}

TEST(PlayerView, SideNearClipMarginOnlyInTheSettledSideView)
{
    FViewWorld W;
    W.Reality->SideNearClipMargin = 500.0f;
    W.Reality->UpdateView(0.0f);
    UMorvekCameraComponent* Camera = Cast<UMorvekCameraComponent>(W.Camera);
    ASSERT_NE(Camera, nullptr);
    EXPECT_NEAR(Camera->NearClipOverride, 5500.0f, 1e-2f);
    W.Reality->RealityBlend = 0.3f;
    W.Reality->UpdateView(0.0f);
    EXPECT_EQ(Camera->NearClipOverride, -1.0f);
}

TEST(PlayerView, ViewOverrideHasTheLastWord)
{
    FViewWorld W;
    W.Reality->ViewOverride.BindLambda([](FVector& Location, FRotator& Rotation, float& Fov) {
        Location = FVector(1.0, 2.0, 3.0);
        Rotation = FRotator(0.0, 45.0, 0.0);
        Fov = 33.0f;
    });
    W.Reality->UpdateView(0.0f);
    ExpectNear(W.Camera->GetComponentLocation(), FVector(1.0, 2.0, 3.0));
    EXPECT_FLOAT_EQ(W.Camera->FieldOfView, 33.0f);
}

TEST(PlayerView, TheThirdPersonCameraStopsInFrontOfWhatBlocksItsArm)
{
    // The player faces +X; the third-person camera wants (-520, 120, 110) from him, the pivot is
    // 110 cm up, the probe a 12 cm sphere: a wall face at X -280 leaves 268 / 520 of the arm.
    const double Free = 268.0 / 520.0;
    struct FCase
    {
        const char* Name;
        FVector WallCenter;
        FVector WallHalfExtent;
        bool bPawn;
        ERealityMode Mode;
        bool bThirdPerson;
        FVector Expected;
        bool bPulledIn;
    };
    const FCase Cases[] = {
        {"wall behind", FVector(-300.0, 0.0, 0.0), FVector(20.0, 1000.0, 1000.0), false, ERealityMode::FirstPerson3D, true,
         FVector(-520.0 * Free, 120.0 * Free, 110.0), true},
        {"pawn behind", FVector(-300.0, 0.0, 0.0), FVector(20.0, 1000.0, 1000.0), true, ERealityMode::FirstPerson3D, true,
         FVector(-520.0, 120.0, 110.0), false},
        {"wall beside the arm", FVector(-300.0, -400.0, 0.0), FVector(20.0, 300.0, 1000.0), false, ERealityMode::FirstPerson3D, true,
         FVector(-520.0, 120.0, 110.0), false},
        {"first person", FVector(-90.0, 0.0, 0.0), FVector(10.0, 1000.0, 1000.0), false, ERealityMode::FirstPerson3D, false,
         FVector(0.0, 0.0, 64.0), false},
        // The settled side view sweeps nothing, though the 3D arm would meet the wall.
        {"side view", FVector(-300.0, 0.0, 0.0), FVector(20.0, 1000.0, 1000.0), false, ERealityMode::Side2D, true,
         FVector(0.0, 6000.0, 150.0), false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FViewWorld W;
        ATestBlockBox* Wall = W.AddBox(C.WallCenter, C.WallHalfExtent);
        if (C.bPawn)
            Wall->Box->SetCollisionObjectType(ECC_Pawn);
        W.Reality->bThirdPerson = C.bThirdPerson;
        W.Reality->SetModeImmediate(C.Mode);
        W.Controller->SetControlRotation(FRotator(0.0, 0.0, 0.0));
        W.Reality->UpdateView(0.0f);
        ExpectNear(W.Offset(), C.Expected, 0.05);
        EXPECT_EQ(W.Reality->ThirdPersonFreeShare < 1.0f, C.bPulledIn);
    }
}

TEST(PlayerView, AShiftBlendsTowardThePulledInCamera)
{
    FViewWorld W;
    W.AddBox(FVector(-300.0, 0.0, 0.0), FVector(20.0, 1000.0, 1000.0));
    W.Controller->SetControlRotation(FRotator(0.0, 0.0, 0.0));
    W.Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    W.Reality->UpdateView(0.0f);
    const FVector Settled = W.Offset();
    EXPECT_NEAR(W.Reality->ThirdPersonFreeShare, 268.0 / 520.0, 1e-3);

    // Nearly all the way into 3D the camera is next to the pulled-in place, never behind the wall.
    W.Reality->RealityBlend = 0.999f;
    W.Reality->UpdateView(0.0f);
    EXPECT_LT(FVector::Dist(W.Offset(), Settled), 5.0);
    EXPECT_GT(W.Offset().X, -280.0);

    // Back in the side view nothing is swept and the arm reads whole.
    W.Reality->SetModeImmediate(ERealityMode::Side2D);
    EXPECT_FLOAT_EQ(W.Reality->ThirdPersonFreeShare, 1.0f);
}
