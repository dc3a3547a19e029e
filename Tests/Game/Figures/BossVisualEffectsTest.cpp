// The boss figure's effects: the umbrella flying as her top (light, flight, blur), the whirl rings
// round her axes, the strike crack before a blow and the held axe shown enlarged. The figure is built from the shipped slots on
// a boss standing in front of a 3D player; each case sets the boss's state and ticks the figure
// alone, so the frame quads it adds can be read before the effects field draws them.

#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBoss.h"
#include "Effects/MorvekVfxField.h"
#include "EffectsDirector/MorvekVfxDirector.h"
#include "Figures/MorvekBossVisual.h"
#include "Figures/MorvekLookAnimInstance.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Support/PlayerTestTypes.h"

#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <gtest/gtest.h>

namespace
{
struct FBossFigureWorld : FPlayerTestWorld
{
    FBossFigureWorld() : FPlayerTestWorld(1.0 / 60.0, nullptr, true)
    {
        SpawnPlayer();
        Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
        Boss = World->SpawnActor<AMorvekBoss>(FVector(900.0, 0.0, 150.0), FRotator(0.0, 180.0, 0.0));
        Boss->bAutoAttack = false;
        Boss->bSpeaks = false;
        Boss->bForceReality = false;
        Tick(2);
        Visual = Boss->FindComponentByClass<UMorvekBossVisual>();
        if (UMorvekVfxDirector* Director = UMorvekVfxDirector::Get(World.Get()))
            Field = Director->GetField();
    }
    // Ticks the figure alone (the boss and the field stand still) and returns the quads it added.
    std::vector<FMorvekVfxParticle> TickFigure(int32 Frames = 1)
    {
        Field->FrameQuads.clear();
        for (int32 I = 0; I < Frames; ++I)
        {
            if (I == Frames - 1)
                Field->FrameQuads.clear();
            Visual->TickComponent(1.0f / 60.0f, LEVELTICK_All, nullptr);
        }
        return Field->FrameQuads;
    }
    // A roaming top at full open and spin.
    void LaunchTop(float Spin, float Open, int32 State = 2)
    {
        FBossTopState& Top = Boss->TopState;
        Top = FBossTopState();
        Top.State = State;
        Top.Top.SpinDegreesPerSec = Spin;
        Top.Top.Size = 1.5f;
        Top.Top.SpeedCmPerSec = 1000.0f;
        Top.Top.LeanDegrees = 10.0f;
        Top.Location = FVector(500.0, 300.0, Boss->GetFeetZ());
        Top.Velocity = State == 2 ? FVector(1000.0, 0.0, 0.0) : FVector::ZeroVector;
        Top.Open = Open;
        Top.SpinShare = 1.0f;
    }

    AMorvekBoss* Boss = nullptr;
    UMorvekBossVisual* Visual = nullptr;
    AMorvekVfxField* Field = nullptr;
};
}

TEST(BossVisualEffects, TheTopCarriesTheUmbrellaLitAndBlurred)
{
    FBossFigureWorld W;
    ASSERT_NE(W.Visual, nullptr);
    ASSERT_TRUE(W.Visual->bReady);
    ASSERT_NE(W.Visual->Canopy, nullptr);
    ASSERT_NE(W.Visual->TopLight, nullptr);
    ASSERT_NE(W.Field, nullptr);
    ASSERT_TRUE(W.Field->HasMaterials());
    UMorvekBossVisual& V = *W.Visual;
    EXPECT_TRUE(W.TickFigure().empty()) << "no top, no blur";
    EXPECT_FALSE(V.TopLight->IsVisible());

    W.LaunchTop(800.0f, 1.0f);
    std::vector<FMorvekVfxParticle> Quads = W.TickFigure();
    const double G = 1.5 * V.CurrentUmbrellaPose.Size;   // the top's size at full open
    // The light hangs above the top, at full strength.
    EXPECT_TRUE(V.TopLight->IsVisible());
    EXPECT_NEAR(V.TopLight->Intensity, 55.0f, 1e-3f);
    const FVector Top = W.Boss->TopState.Location;
    EXPECT_NEAR(V.TopLight->GetComponentLocation().Z, Top.Z + (V.CanopyTopZ - V.CanopyBottomZ) * 1.5 + 60.0, 1e-3);
    // Placed in world space, canopy down, its tip on the top.
    EXPECT_TRUE(V.UmbrellaRoot->IsUsingAbsoluteLocation());
    EXPECT_LT(V.UmbrellaRoot->GetUpVector().Z, -0.9);
    const FVector Tip = V.UmbrellaRoot->GetComponentTransform().TransformPosition(FVector(0.0, 0.0, V.CanopyTopZ));
    EXPECT_LT((Tip - Top).Size(), 2.0) << Tip.ToString();
    // Three blur rings down the canopy, the first the widest.
    ASSERT_EQ(Quads.size(), 3u);
    for (const FMorvekVfxParticle& Q : Quads)
    {
        EXPECT_EQ(Q.Shape, EMorvekVfxShape::Ring);
        EXPECT_EQ(Q.Facing, EMorvekVfxFacing::Fixed);
    }
    EXPECT_NEAR(Quads[0].StartSize.X, V.CanopyRadius * 2.0 * G * 1.04, 0.5);
    EXPECT_NEAR(Quads[2].StartSize.X, V.CanopyRadius * 2.0 * G * 0.4, 0.5);
    EXPECT_NEAR(Quads[0].StartColor.A, 0.5f, 1e-4f);
    EXPECT_NEAR(Quads[1].StartColor.A, 0.35f, 1e-4f);

    // The blur is full from 400 degrees a second and gone at 8.
    struct FSpin
    {
        float Spin;
        size_t Quads;
        float Alpha;
    };
    for (const FSpin& C : {FSpin{400.0f, 3, 0.5f}, FSpin{200.0f, 3, 0.25f}, FSpin{8.0f, 0, 0.0f}})
    {
        W.LaunchTop(C.Spin, 1.0f);
        Quads = W.TickFigure();
        ASSERT_EQ(Quads.size(), C.Quads) << C.Spin;
        if (!Quads.empty())
        {
            EXPECT_NEAR(Quads[0].StartColor.A, C.Alpha, 1e-4f) << C.Spin;
        }
    }

    // Half open while it winds up: pitched a quarter turn, half-way out of her hands.
    W.LaunchTop(0.0f, 0.5f, 1);
    W.TickFigure();
    EXPECT_NEAR(V.UmbrellaRoot->GetUpVector().Z, 0.0, 0.05);
    EXPECT_NEAR(V.TopLight->Intensity, 27.5f, 1e-3f);

    // Caught and gone: back in her hands, the light out.
    W.Boss->TopState = FBossTopState();
    EXPECT_TRUE(W.TickFigure().empty());
    EXPECT_FALSE(V.TopLight->IsVisible());
    EXPECT_FALSE(V.UmbrellaRoot->IsUsingAbsoluteLocation());
    EXPECT_GT(V.UmbrellaRoot->GetUpVector().Z, 0.5);
}

TEST(BossVisualEffects, WhirlRingsNeedArmsOutAndSpin)
{
    FBossFigureWorld W;
    ASSERT_NE(W.Visual, nullptr);
    ASSERT_TRUE(W.Visual->bReady);
    ASSERT_NE(W.Visual->AxeRight, nullptr);
    ASSERT_NE(W.Visual->AxeLeft, nullptr);
    UMorvekAttackData* Data = UMorvekAttackData::Get(W.World.Get());
    ASSERT_NE(Data, nullptr);
    Data->EnsureLoaded();
    W.Boss->State = EBossState::Windup;
    W.Boss->FloatPoseName = "TestWhirl";
    struct FCase
    {
        float ArmsOut;
        float Spin;
        bool bSpinFigure;
        float Alpha;   // of the right axe's rings; 0: none
    };
    for (const FCase& C : {FCase{0.8f, 600.0f, true, 0.55f}, FCase{0.5f, 300.0f, true, 0.1375f}, FCase{0.2f, 900.0f, true, 0.0f},
                           FCase{0.8f, 600.0f, false, 0.0f}})
    {
        FUmbrellaPose Pose;
        Pose.ArmsOut = C.ArmsOut;
        Pose.SpinDegreesPerSec = C.Spin;
        Pose.SpinFigure = C.bSpinFigure;
        Data->UmbrellaPoses["TestWhirl"] = Pose;
        const std::vector<FMorvekVfxParticle> Quads = W.TickFigure(120);
        if (C.Alpha == 0.0f)
        {
            EXPECT_TRUE(Quads.empty()) << C.ArmsOut << " " << C.Spin;
            continue;
        }
        ASSERT_EQ(Quads.size(), 4u) << C.ArmsOut;
        // Two rings an axe, right first, flat round her at the axe's height.
        const FVector B = W.Boss->GetActorLocation();
        const UStaticMeshComponent& Axe = *W.Visual->AxeRight;
        const double R = FVector::Dist2D(B, Axe.GetBounds().Origin) + 0.45 * Axe.GetBounds().SphereRadius;
        EXPECT_NEAR(Quads[0].StartSize.X, 2.0 * R, 0.5);
        EXPECT_NEAR(Quads[1].StartSize.X, 1.68 * R, 0.5);
        EXPECT_NEAR(Quads[0].Location.Z, Axe.GetBounds().Origin.Z, 0.5);
        EXPECT_NEAR(Quads[0].Location.X, B.X, 1e-6);
        EXPECT_NEAR(Quads[0].StartColor.A, C.Alpha, 2e-3f);
        EXPECT_NEAR(Quads[2].StartColor.A, 0.8f * C.Alpha, 2e-3f) << "the left axe's rings are fainter";
    }
}

TEST(BossVisualEffects, TheStrikeCrackPopsUpBeforeABlowIn3DOnly)
{
    FBossFigureWorld W;
    ASSERT_NE(W.Visual, nullptr);
    ASSERT_TRUE(W.Visual->bReady);
    ASSERT_NE(W.Visual->StrikeCrack, nullptr) << "the fracture slot is shipped";
    UMorvekBossVisual& V = *W.Visual;
    W.Boss->State = EBossState::Windup;
    FAttackHit Hit;
    Hit.TimeSeconds = 1.0f;
    W.Boss->CurrentAttack.Hits = {Hit};
    const double Rest = V.StrikeCrackRestScale.X * V.StrikeCrackSize;
    struct FCase
    {
        float Clock;
        bool bShown;
        double Scale;   // share of rest × size
    };
    // Shown from 0.3 s before the impact to 0.15 s after; it pops 30 % over and settles in 0.16 s.
    for (const FCase& C : {FCase{0.6f, false, 0.0}, FCase{0.71f, true, 0.4739}, FCase{0.73f, true, 0.7488}, FCase{0.86f, true, 1.0},
                           FCase{1.1f, true, 1.0}, FCase{1.2f, false, 0.0}})
    {
        W.Boss->AttackClock = C.Clock;
        const std::vector<FMorvekVfxParticle> Quads = W.TickFigure();
        EXPECT_EQ(V.StrikeCrack->IsVisible(), C.bShown) << C.Clock;
        EXPECT_EQ(Quads.size(), C.bShown ? 1u : 0u) << C.Clock;
        if (!C.bShown)
            continue;
        EXPECT_NEAR(V.StrikeCrack->GetComponentScale().X, Rest * C.Scale, 0.01 * Rest) << C.Clock;
        // Between her head and the camera, raised above the head.
        const FVector Camera = W.Player->Camera->GetComponentLocation();
        const FVector Head = V.Body->GetBoneLocation(FName("Head"));
        const FVector At = V.StrikeCrack->GetComponentLocation();
        EXPECT_LT(FVector::Dist2D(At, Camera), FVector::Dist2D(Head, Camera)) << C.Clock;
        EXPECT_NEAR(At.Z, Head.Z + V.StrikeCrackRaiseCm, 1e-3) << C.Clock;
    }

    // Never in the side view, nor while held back.
    W.Boss->AttackClock = 0.9f;
    V.bSuppressStrikeCrack = true;
    W.TickFigure();
    EXPECT_FALSE(V.StrikeCrack->IsVisible());
    V.bSuppressStrikeCrack = false;
    W.Player->Reality->SetModeImmediate(ERealityMode::Side2D);
    EXPECT_TRUE(W.TickFigure().empty());
    EXPECT_FALSE(V.StrikeCrack->IsVisible());
}

TEST(BossVisualEffects, TheHeldAxeShowsTheHigherAxeEnlargedAndMovedUntilPutBack)
{
    FBossFigureWorld W;
    ASSERT_NE(W.Visual, nullptr);
    ASSERT_TRUE(W.Visual->bReady);
    ASSERT_NE(W.Visual->AxeRight, nullptr);
    ASSERT_NE(W.Visual->AxeLeft, nullptr);
    UMorvekBossVisual& V = *W.Visual;
    V.WeightShiftCm = 0.0f;   // she stands still, so the axes move only by the show
    V.WeightShiftDegrees = 0.0f;
    W.TickFigure(2);
    const bool bRightUpper = V.AxeRight->GetBounds().Origin.Z >= V.AxeLeft->GetBounds().Origin.Z;
    UStaticMeshComponent& Upper = bRightUpper ? *V.AxeRight : *V.AxeLeft;
    UStaticMeshComponent& Lower = bRightUpper ? *V.AxeLeft : *V.AxeRight;
    const FVector UpperAt = Upper.GetComponentLocation(), LowerAt = Lower.GetComponentLocation();
    const FVector UpperScale = Upper.GetComponentScale(), LowerScale = Lower.GetComponentScale();

    struct FCase
    {
        float Scale;
        FVector Offset;
    };
    // Held over several frames, so an offset that added up frame by frame would show.
    for (const FCase& C : {FCase{2.3f, FVector(-230.0, 0.0, 0.0)}, FCase{2.3f, FVector::ZeroVector}, FCase{1.0f, FVector(0.0, 120.0, 40.0)},
                           FCase{1.0f, FVector::ZeroVector}})
    {
        SCOPED_TRACE(testing::Message() << C.Scale << " " << C.Offset.ToString());
        V.HeldAxeScale = C.Scale;
        V.HeldAxeOffset = C.Offset;
        W.TickFigure(4);
        EXPECT_LT((Upper.GetComponentScale() - UpperScale * double(C.Scale)).Size(), 1e-3);
        EXPECT_LT((Upper.GetComponentLocation() - (UpperAt + C.Offset)).Size(), 0.01);
        EXPECT_LT((Lower.GetComponentScale() - LowerScale).Size(), 1e-6) << "the other axe keeps its size";
        EXPECT_LT((Lower.GetComponentLocation() - LowerAt).Size(), 0.01) << "and its place";
    }
    EXPECT_FALSE(V.bHeldAxeActive);
    EXPECT_FALSE(V.bHeldAxeChosen);
}

TEST(BossVisualEffects, HerHeadFollowsAPlayerWhoWalksRoundHerAfterHerClipsChange)
{
    FBossFigureWorld W;
    ASSERT_NE(W.Visual, nullptr);
    ASSERT_TRUE(W.Visual->bReady);
    UMorvekBossVisual& V = *W.Visual;
    // The yaw between her face (Head to headfront) and the player, as seen from her head.
    auto FaceOff = [&]() {
        const FVector Head = V.Body->GetBoneLocation(FName("Head"));
        const FVector Front = V.Body->GetBoneLocation(FName("headfront"));
        const FVector ToPlayer = W.Player->GetActorLocation() - Head;
        return std::abs(FMath::UnwindDegrees(float(FMath::RadiansToDegrees(std::atan2(Front.Y - Head.Y, Front.X - Head.X) -
                                                                              std::atan2(ToPlayer.Y, ToPlayer.X)))));
    };
    // She has played her clips a while (each change of clip is a pose switch of her figure).
    W.Tick(30);
    ASSERT_NE(Cast<UMorvekLookAnimInstance>(V.Body->GetAnimInstance()), nullptr) << "her look survives the clips she plays";
    // The player steps 50 degrees round her; her body stays, her head turns after them.
    const FVector Her = W.Boss->GetActorLocation();
    const double Bearing = FMath::DegreesToRadians(180.0 + 50.0);
    W.Player->PlaceAt(FVector(Her.X + 700.0 * std::cos(Bearing), Her.Y + 700.0 * std::sin(Bearing), W.Player->GetActorLocation().Z), 1.0f);
    const float Before = FaceOff();
    W.Tick(60);
    EXPECT_GT(Before, 35.0f) << "the player first stands off her face";
    EXPECT_LT(FaceOff(), 15.0f);
    EXPECT_NEAR(W.Boss->GetActorRotation().Yaw, 180.0, 0.5) << "her body does not turn";
}
