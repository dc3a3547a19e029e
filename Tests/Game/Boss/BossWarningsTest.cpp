// The boss's hit warnings as effect quads: what each hit shape draws in 3D and in the side view,
// when a parryable blow turns hot, the top's guide line, and the gates that draw nothing or fall
// back to the shape pool's meshes without an effects field.

#include "Boss/MorvekAttackShapes.h"
#include "Boss/MorvekBoss.h"
#include "Effects/MorvekVfxConfig.h"
#include "Effects/MorvekVfxField.h"
#include "Effects/MorvekVfxTuning.h"
#include "EffectsDirector/MorvekVfxDirector.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Support/PlayerTestTypes.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/World.h"

#include <gtest/gtest.h>

namespace
{
struct FWarningWorld : FPlayerTestWorld
{
    FWarningWorld() : FPlayerTestWorld(1.0 / 100.0)
    {
        SpawnPlayer();
        Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
        Boss = World->SpawnActor<AMorvekBoss>(FVector(1000.0, 0.0, 150.0), FRotator(0.0, 180.0, 0.0));
        Boss->bAutoAttack = false;
        Boss->bSpeaks = false;
        Boss->bForceReality = false;
        Tick();
        if (UMorvekVfxDirector* Director = UMorvekVfxDirector::Get(World.Get()))
            Field = Director->GetField();
    }
    // Starts Row and runs its clock to Seconds; then the warnings of that moment alone.
    std::vector<FMorvekVfxParticle> WarningsAt(const FAttackTiming& Row, float Seconds)
    {
        Boss->StartAttack(Row);
        for (int32 I = 0; I < 1000 && Boss->IsAttacking() && Boss->AttackClock < Seconds - 1e-4f; ++I)
            Tick();
        Field->FrameQuads.clear();
        Boss->DrawHitWarnings();
        return Field->FrameQuads;
    }
    static int32 Count(const std::vector<FMorvekVfxParticle>& Quads, EMorvekVfxShape Shape)
    {
        int32 N = 0;
        for (const FMorvekVfxParticle& Q : Quads)
            N += Q.Shape == Shape ? 1 : 0;
        return N;
    }

    AMorvekBoss* Boss = nullptr;
    AMorvekVfxField* Field = nullptr;
};

FAttackTiming WarnedRow(const char* Shape, float Time = 1.0f)
{
    FAttackTiming Row;
    Row.AttackID = "warn_test";
    Row.DrawWarningShapes = true;
    Row.WindupSeconds = Time;
    FAttackHit Hit;
    Hit.TimeSeconds = Time;
    Hit.TelegraphSeconds = 0.8f;
    Hit.ActiveSeconds = 0.3f;
    Hit.Shape = Shape;
    Hit.RangeCm = 500.0f;
    Hit.ConeDegrees = 90.0f;
    Hit.RadiusCm = 150.0f;
    Hit.HeightCm = 60.0f;
    Hit.OffsetCm = 300.0f;
    Hit.RingSpeedCmPerSec = 1000.0f;
    Hit.RingMaxRadiusCm = 900.0f;
    Hit.RingThicknessCm = 60.0f;
    Hit.DamageHP = 0.0f;
    Row.Hits = {Hit};
    return Row;
}
}

TEST(BossWarnings, EachShapeDrawsItsQuadsIn3DAndTheSideView)
{
    FWarningWorld W;
    ASSERT_NE(W.Field, nullptr);
    ASSERT_TRUE(W.Field->HasMaterials());
    struct FCase
    {
        const char* Shape;
        float Clock;
        bool bSide;
        int32 Sectors, Discs, Rings, Lines, Sparks;
    };
    // Fan: two floor sectors, a 14-piece arc and the centre line (+ the upright reach in 2D).
    // Circle: disc and ring, ten rim streaks in 3D, an upright wall with two bars in 2D.
    // Ring: nothing before it is active, then the ring (+ two jump bars in 2D).
    for (const FCase& C : {FCase{"Fan", 0.6f, false, 2, 0, 0, 15, 0}, FCase{"Fan", 0.6f, true, 2, 0, 0, 16, 0},
                           FCase{"Circle", 0.6f, false, 0, 1, 1, 0, 10}, FCase{"Circle", 0.6f, true, 0, 1, 1, 3, 0},
                           FCase{"Ring", 0.6f, false, 0, 0, 0, 0, 0}, FCase{"Ring", 1.1f, false, 0, 0, 1, 0, 0},
                           FCase{"Ring", 1.1f, true, 0, 0, 1, 2, 0}})
    {
        W.Player->Reality->SetModeImmediate(C.bSide ? ERealityMode::Side2D : ERealityMode::FirstPerson3D);
        const std::vector<FMorvekVfxParticle> Quads = W.WarningsAt(WarnedRow(C.Shape), C.Clock);
        const FString Label = FString(C.Shape) + (C.bSide ? " 2D" : " 3D") + " at " + std::to_string(C.Clock);
        EXPECT_EQ(FWarningWorld::Count(Quads, EMorvekVfxShape::Sector), C.Sectors) << Label;
        EXPECT_EQ(FWarningWorld::Count(Quads, EMorvekVfxShape::Disc), C.Discs) << Label;
        EXPECT_EQ(FWarningWorld::Count(Quads, EMorvekVfxShape::Ring), C.Rings) << Label;
        EXPECT_EQ(FWarningWorld::Count(Quads, EMorvekVfxShape::Line), C.Lines) << Label;
        EXPECT_EQ(FWarningWorld::Count(Quads, EMorvekVfxShape::Spark), C.Sparks) << Label;
        W.Boss->CancelAttack();
        W.Tick(2);
    }

    // The growing ring at 0.1 s of its life: 150 + 100 cm, its band 60 cm wide.
    W.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    const std::vector<FMorvekVfxParticle> Ring = W.WarningsAt(WarnedRow("Ring"), 1.1f);
    ASSERT_EQ(Ring.size(), 1u);
    const float Grown = (W.Boss->AttackClock - 1.0f) * 1000.0f + 150.0f;
    EXPECT_NEAR(Ring[0].StartSize.X, 2.0 * Grown + 60.0, 1.0);
    EXPECT_EQ(Ring[0].Facing, EMorvekVfxFacing::Ground);
}

TEST(BossWarnings, FanOpeningIsClampedAndItsArcLightsAsTheBlowComes)
{
    FWarningWorld W;
    ASSERT_NE(W.Field, nullptr);
    struct FCase
    {
        float Cone;
        float Share;   // the sector's share of the circle
    };
    for (const FCase& C : {FCase{10.0f, 15.0f / 180.0f}, FCase{90.0f, 45.0f / 180.0f}, FCase{400.0f, 175.0f / 180.0f}})
    {
        FAttackTiming Row = WarnedRow("Fan");
        Row.Hits[0].ConeDegrees = C.Cone;
        const std::vector<FMorvekVfxParticle> Quads = W.WarningsAt(Row, 0.6f);
        int32 Sectors = 0;
        for (const FMorvekVfxParticle& Q : Quads)
            if (Q.Shape == EMorvekVfxShape::Sector)
            {
                ++Sectors;
                EXPECT_NEAR(Q.Softness, C.Share, 1e-5f) << C.Cone;
                if (Sectors == 1)
                {
                    EXPECT_NEAR(Q.StartSize.X, 1000.0, 1e-3) << "twice the reach";
                }
            }
        EXPECT_EQ(Sectors, 2) << C.Cone;
        W.Boss->CancelAttack();
        W.Tick(2);
    }

    // Half-way through the telegraph half the arc is lit; the shrinking sector is part-way in.
    const std::vector<FMorvekVfxParticle> Quads = W.WarningsAt(WarnedRow("Fan"), 0.6f);
    const float P = (W.Boss->AttackClock - 0.2f) / 0.8f;
    int32 Lit = 0, Arc = 0;
    for (const FMorvekVfxParticle& Q : Quads)
        if (Q.Shape == EMorvekVfxShape::Line && (Q.StartSize.Y == 26.0 || Q.StartSize.Y == 40.0))
        {
            ++Arc;
            Lit += Q.StartColor.A > 0.5f ? 1 : 0;
        }
    EXPECT_EQ(Arc, 14);
    EXPECT_EQ(Lit, int32(P * 14.0f + 0.5f));
    const float From = FMath::Max(UMorvekVfxConfig::GetTuning(W.Boss).MarkerStartScale, 1.0f);
    EXPECT_NEAR(Quads[1].StartSize.X, 1000.0 * (From + (1.0f - From) * P), 1.0);
}

TEST(BossWarnings, AParryableBlowTurnsHotInThePerfectWindow)
{
    FWarningWorld W;
    ASSERT_NE(W.Field, nullptr);
    const FMorvekVfxTuning& Tuning = UMorvekVfxConfig::GetTuning(W.Boss);
    const float Window = W.Player->Combat->PerfectParryWindowSeconds;
    FAttackTiming Row = WarnedRow("Circle");
    Row.Hits[0].Parryable = true;
    // Early: the cool colour, eased a little toward the hot one; inside the window: hot.
    std::vector<FMorvekVfxParticle> Quads = W.WarningsAt(Row, 0.3f);
    ASSERT_FALSE(Quads.empty());
    EXPECT_LT(Quads[0].StartColor.B, Tuning.TelegraphHotColor.B * 0.35f * 0.5f);
    W.Boss->CancelAttack();
    W.Tick(2);
    Quads = W.WarningsAt(Row, 1.0f - Window * 0.5f);
    ASSERT_FALSE(Quads.empty());
    EXPECT_NEAR(Quads[0].StartColor.B, Tuning.TelegraphHotColor.B * 0.35f, 1e-4f) << "the disc in the hot colour";

    // A parry prompt row shows only the prompt rings at the player until the blow lands.
    W.Boss->CancelAttack();
    W.Tick(2);
    Row.ParryPrompt = true;
    Row.Hits[0].TrackPlayer = true;
    Quads = W.WarningsAt(Row, 0.6f);
    ASSERT_EQ(Quads.size(), 2u);
    for (const FMorvekVfxParticle& Q : Quads)
    {
        EXPECT_EQ(Q.Shape, EMorvekVfxShape::Ring);
        EXPECT_NEAR(Q.Location.Z, W.Player->GetActorLocation().Z + 70.0, 1e-3);
    }
    EXPECT_NEAR(Quads[0].StartSize.X, 85.0, 1e-6);
    EXPECT_GT(Quads[1].StartSize.X, 85.0) << "the outer ring closes in";
}

TEST(BossWarnings, GatesAndTheMeshFallback)
{
    FWarningWorld W;
    ASSERT_NE(W.Field, nullptr);
    ASSERT_NE(W.Boss->Shapes, nullptr);
    // With the field the pool shows no hit shapes.
    EXPECT_FALSE(W.WarningsAt(WarnedRow("Circle"), 0.6f).empty());
    W.Boss->Shapes->BeginFrame();
    W.Boss->DrawHitWarnings();
    W.Boss->Shapes->EndFrame();
    EXPECT_EQ(W.Boss->Shapes->CountVisible(), 0);
    W.Boss->CancelAttack();
    W.Tick(2);
    // Either switch off: nothing at all.
    FAttackTiming Row = WarnedRow("Circle");
    Row.DrawWarningShapes = false;
    EXPECT_TRUE(W.WarningsAt(Row, 0.6f).empty());
    W.Boss->CancelAttack();
    W.Tick(2);
    W.Boss->bDrawHitWarnings = false;
    EXPECT_TRUE(W.WarningsAt(WarnedRow("Circle"), 0.6f).empty());
    W.Boss->CancelAttack();
    W.Tick(2);
    W.Boss->bDrawHitWarnings = true;
    // A field without its materials is not ready: the meshes draw instead.
    W.Field->GlowMaterial = nullptr;
    EXPECT_TRUE(W.WarningsAt(WarnedRow("Circle"), 0.6f).empty());
    W.Boss->Shapes->BeginFrame();
    W.Boss->DrawHitWarnings();
    W.Boss->Shapes->EndFrame();
    EXPECT_GT(W.Boss->Shapes->CountVisible(), 0);
}

TEST(BossWarnings, TheTopsGuideLineRunsToTheEdgeOfItsCircle)
{
    FWarningWorld W;
    ASSERT_NE(W.Field, nullptr);
    W.Boss->MoveCenter = FVector(0.0, 0.0, 0.0);
    W.Boss->MoveRadius = 1500.0f;
    FBossTopState& Top = W.Boss->TopState;
    struct FCase
    {
        int32 State;
        FVector At, Velocity;
        double Length;   // 0: no line
        float Alpha;
    };
    // Roaming along +x from the centre: 1240 cm to the circle (1500 less a 260 cm margin).
    for (const FCase& C : {FCase{2, FVector(0, 0, 0), FVector(800, 0, 0), 1240.0, 0.3f},
                           FCase{2, FVector(-1000, 0, 0), FVector(800, 0, 0), 1300.0, 0.3f},
                           FCase{2, FVector(1200, 0, 0), FVector(800, 0, 0), 0.0, 0.0f},
                           FCase{4, FVector(0, 0, 0), FVector(800, 0, 0), 0.0, 0.0f}})
    {
        Top = FBossTopState();
        Top.State = C.State;
        Top.Top.WallMarginCm = 260.0f;
        Top.Location = C.At;
        Top.Velocity = C.Velocity;
        W.Field->FrameQuads.clear();
        W.Boss->DrawTopPath(W.Field);
        if (C.Length == 0.0)
        {
            EXPECT_TRUE(W.Field->FrameQuads.empty()) << C.At.X;
            continue;
        }
        ASSERT_EQ(W.Field->FrameQuads.size(), 1u) << C.At.X;
        const FMorvekVfxParticle& Q = W.Field->FrameQuads[0];
        EXPECT_NEAR(Q.StartSize.X, C.Length, 1e-3) << C.At.X;
        EXPECT_NEAR(Q.StartSize.Y, 120.0, 1e-6);
        EXPECT_NEAR(Q.Location.X, C.At.X + C.Length * 0.5, 1e-3);
        EXPECT_NEAR(Q.Location.Z, W.Boss->GetFeetZ() + 5.0, 1e-3);
        EXPECT_NEAR(Q.StartColor.A, C.Alpha, 1e-6f);
    }
    // Winding up it points at the player and brightens as it opens.
    Top = FBossTopState();
    Top.State = 1;
    Top.Top.WallMarginCm = 260.0f;
    Top.Location = FVector(600.0, 0.0, 0.0);
    Top.Open = 0.5f;
    W.Field->FrameQuads.clear();
    W.Boss->DrawTopPath(W.Field);
    ASSERT_EQ(W.Field->FrameQuads.size(), 1u);
    EXPECT_LT(W.Field->FrameQuads[0].Location.X, 600.0) << "toward the player at the origin";
    EXPECT_NEAR(W.Field->FrameQuads[0].StartColor.A, 0.35f, 1e-6f);
}
