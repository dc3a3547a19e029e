// The dream jungle on small flat levels: the trick's layout (two stems, the pads between them at
// alternating depths, the walkway and the exit door), the levels that get no trick, a tile that
// is not 16 pixels, the opening at the camera moment, the path rules as the view turns (the
// hero's depth, the blocker, the hint), and the dressing hidden in the side view.

#include "Support/DreamTestWorld.h"

#include "Dream/MorvekDreamJungle.h"
#include "Dream/MorvekForestKit.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropActor.h"
#include "Props/MorvekPropDoor.h"
#include "Props/MorvekPropWater.h"

#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <cmath>

namespace
{
// A level 30 tiles wide and 16 high: the floor's top is row 13; Raised lifts column RaisedColumn's
// floor by one row, Ceiling closes row Ceiling across the level.
FString JungleLevel(int32 Tile = 16, int32 RaisedColumn = -1, int32 Ceiling = -1)
{
    FString Text = Printf(R"({"W": 30, "H": 16, "tile": %d, "solid": [)", Tile);
    for (int32 Row = 0; Row < 16; ++Row)
    {
        FString Cells(30, Row >= 13 || Row == Ceiling ? '#' : '.');
        if (Row == 12 && RaisedColumn >= 0)
            Cells[size_t(RaisedColumn)] = '#';
        Text += Printf("%s\"%s\"", Row ? ", " : "", Cells.c_str());
    }
    return Text + Printf(R"(], "start": {"x": %d, "y": %d}})", 3 * Tile, 13 * Tile);
}

struct FJungleWorld : FDreamTestWorld
{
    explicit FJungleWorld(const FString& Level, int32 PadCount = 2) : FDreamTestWorld(Level)
    {
        BeginPlay();
        Jungle = World->SpawnActor<AMorvekDreamJungle>(FVector::ZeroVector, FRotator());
        Jungle->FirstColumn = 1;
        Jungle->LastColumn = 28;
        Jungle->TrickFirstColumn = 10;
        Jungle->TrickLastColumn = 19;
        Jungle->TrickPadCount = PadCount;
        Tick();
    }
    // Stands the hero's feet at world (X, Y, Z).
    void StandAt(double X, double Y, double Z)
    {
        Player->SetActorLocation(FVector(X, Y, Z + Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() + 0.5), false,
                                 nullptr, ETeleportType::TeleportPhysics);
        Player->GetCharacterMovement()->Velocity = FVector::ZeroVector;
    }
    [[nodiscard]] int32 CountWater() const
    {
        int32 N = 0;
        for (AMorvekPropWater* Water : TActorRange<AMorvekPropWater>(World))
            N += Water ? 1 : 0;
        return N;
    }
    AMorvekDreamJungle* Jungle = nullptr;
};
}

TEST(DreamJungle, TheTrickStandsTwoStemsWithPadsAtAlternatingDepthsAndTheDoorAtTheRightEnd)
{
    FJungleWorld W(JungleLevel());
    AMorvekDreamJungle& J = *W.Jungle;
    ASSERT_TRUE(J.bDressed);
    ASSERT_TRUE(J.bTrickBuilt);
    EXPECT_GT(J.DressedPieces, 0);
    ASSERT_EQ(J.StemTops.size(), 2u);
    EXPECT_DOUBLE_EQ(J.StemTops[0].X, 672.0);
    EXPECT_DOUBLE_EQ(J.StemTops[1].X, 1248.0);
    EXPECT_FLOAT_EQ(J.BaseZ, 1024.0f - 13.0f * 64.0f);
    EXPECT_FLOAT_EQ(J.TopZ, J.BaseZ + 384.0f);
    ASSERT_EQ(J.Pads.size(), 2u);
    EXPECT_DOUBLE_EQ(J.Pads[0].X, 672.0 + 192.0);
    EXPECT_DOUBLE_EQ(J.Pads[1].X, 672.0 + 384.0);
    EXPECT_DOUBLE_EQ(J.Pads[0].Y, 110.0);
    EXPECT_DOUBLE_EQ(J.Pads[1].Y, -105.0);
    EXPECT_FLOAT_EQ(J.PadHalfWidth, 83.0f);   // 166 cm wide
    EXPECT_FLOAT_EQ(J.RightEnd, 64.0f * 29.0f);
    ASSERT_TRUE(J.ExitDoor.IsValid());
    EXPECT_NEAR(J.ExitDoor->GetActorLocation().X, J.RightEnd - 34.0, 1e-6);
    EXPECT_TRUE(J.ExitDoor->TargetScene.IsNone());
    EXPECT_EQ(J.Stones.size(), 5u);
    EXPECT_EQ(J.FarPads.size(), 5u);
    EXPECT_TRUE(J.FarLadder.IsValid());

    // Before the camera moment the path is hidden and nothing of it collides.
    EXPECT_TRUE(J.IsHidden3D());
    EXPECT_FALSE(J.IsExitDoorOpened());
    for (const TWeakObjectPtr<AActor>& A : J.PathActors)
        EXPECT_FALSE(A.IsValid() && A->GetActorEnableCollision());
    J.OpenThreeD();
    EXPECT_FALSE(J.IsHidden3D());
    EXPECT_TRUE(J.Pen.IsValid());
    const int32 Water = W.CountWater();
    EXPECT_EQ(Water, 2);   // the strip under the trick and the pen's floor
    const AActor* Pen = J.Pen.Get();
    J.OpenThreeD();        // the second call does nothing
    EXPECT_EQ(W.CountWater(), Water);
    EXPECT_EQ(J.Pen.Get(), Pen);
    J.ExitDoor->Open();
    EXPECT_TRUE(J.IsExitDoorOpened());
}

TEST(DreamJungle, LevelsThatDoNotFitTheTrickGetNoTreesPadsOrDoor)
{
    struct FCase
    {
        const char* Name;
        FString Level;
        int32 PadCount;
    };
    const FCase Cases[] = {
        {"the second tree's floor is a row higher", JungleLevel(16, 19), 2},
        {"only 9 free rows above the floor", JungleLevel(16, -1, 3), 2},
        {"a single pad", JungleLevel(), 1},
    };
    for (const FCase& C : Cases)
    {
        FJungleWorld W(C.Level, C.PadCount);
        AMorvekDreamJungle& J = *W.Jungle;
        EXPECT_TRUE(J.bDressed) << C.Name;
        EXPECT_FALSE(J.bTrickBuilt) << C.Name;
        EXPECT_TRUE(J.Pads.empty()) << C.Name;
        EXPECT_FALSE(J.ExitDoor.IsValid()) << C.Name;
        EXPECT_TRUE(J.IsHidden3D()) << C.Name;
        EXPECT_FALSE(J.IsExitDoorOpened()) << C.Name;
        J.OpenThreeD();
        W.Tick(3);   // the path rules have nothing to do
        EXPECT_FALSE(J.bHintSpoken) << C.Name;
    }
}

TEST(DreamJungle, ATileOfEightPixelsIsThirtyTwoCentimetres)
{
    FJungleWorld W(JungleLevel(8));
    AMorvekDreamJungle& J = *W.Jungle;
    ASSERT_TRUE(J.bTrickBuilt);
    EXPECT_DOUBLE_EQ(J.StemTops[0].X, 32.0 * 10 + 16.0);
    EXPECT_DOUBLE_EQ(J.StemTops[1].X, 32.0 * 19 + 16.0);
    EXPECT_FLOAT_EQ(J.BaseZ, 32.0f * 16.0f - 32.0f * 13.0f);
    EXPECT_FLOAT_EQ(J.TopZ, J.BaseZ + 6.0f * 32.0f);
    EXPECT_FLOAT_EQ(J.RightEnd, 32.0f * 29.0f);
    EXPECT_DOUBLE_EQ(J.Pads[1].X - J.Pads[0].X, (J.StemTops[1].X - J.StemTops[0].X) / 3.0);
}

TEST(DreamJungle, TurningToTheSideUpThereMovesTheHeroOntoThePlayPlaneAndBackToHisPlatform)
{
    FJungleWorld W(JungleLevel());
    AMorvekDreamJungle& J = *W.Jungle;
    ASSERT_TRUE(J.bTrickBuilt);
    URealityComponent& Reality = *W.Player->Reality;
    J.OpenThreeD();

    EXPECT_FALSE(J.bHintSpoken);
    // In 3D on the second pad, then turned to the side: onto the play plane, the blocker solid.
    Reality.SetModeImmediate(ERealityMode::FirstPerson3D);
    W.StandAt(J.Pads[1].X, J.Pads[1].Y, J.TopZ);
    W.Tick();
    EXPECT_TRUE(J.bPathCollision);
    EXPECT_NEAR(W.Player->GetActorLocation().Y, J.Pads[1].Y, 1e-6);
    Reality.SetModeImmediate(ERealityMode::Side2D);
    W.Tick();
    EXPECT_TRUE(J.bUpThereInSideView);
    EXPECT_NEAR(W.Player->GetActorLocation().Y, 0.0, 1e-6);
    EXPECT_TRUE(J.Blocker->GetActorEnableCollision());
    W.Tick(30);   // the blocker carries him on the play plane
    EXPECT_NEAR(W.Player->GetActorLocation().Z - W.Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight(), J.TopZ, 3.0);

    // Walked along the blocker to the first pad's X and turned back: that pad's depth.
    W.StandAt(J.Pads[0].X + 10.0, 0.0, J.TopZ);
    Reality.SetModeImmediate(ERealityMode::FirstPerson3D);
    W.Tick();
    EXPECT_FALSE(J.bUpThereInSideView);
    EXPECT_NEAR(W.Player->GetActorLocation().Y, J.Pads[0].Y, 1e-6);
    EXPECT_FALSE(J.Blocker->GetActorEnableCollision());
    EXPECT_NEAR(W.Player->GetCharacterMovement()->Velocity.Y, 0.0, 1e-9);
    EXPECT_FALSE(J.bHintSpoken);   // never while up there

    // In the side view, down under the row and past the first pad: the hint.
    Reality.SetModeImmediate(ERealityMode::Side2D);
    W.StandAt(J.Pads[0].X + 20.0, 0.0, J.BaseZ);
    W.Tick();
    EXPECT_TRUE(J.bHintSpoken);
    EXPECT_FALSE(J.bUpThereInSideView);
    EXPECT_FALSE(J.Blocker->GetActorEnableCollision());
}

TEST(DreamJungle, TheDressingHidesInTheSideViewAndStandsAtFullSizeIn3D)
{
    FJungleWorld W(JungleLevel());
    AMorvekDreamJungle& J = *W.Jungle;
    ASSERT_FALSE(J.Growers.empty());
    for (const FMorvekJungleGrower& G : J.Growers)
        EXPECT_TRUE(G.Actor.IsValid() && G.Actor->IsHidden());
    W.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    W.Tick();
    EXPECT_FLOAT_EQ(J.RevealValue, 1.0f);
    for (const FMorvekJungleGrower& G : J.Growers)
    {
        ASSERT_TRUE(G.Actor.IsValid());
        EXPECT_FALSE(G.Actor->IsHidden());
        EXPECT_NEAR(G.Actor->GetActorScale3D().Z, G.BaseScale.Z, 1e-6);
    }
    // Flattened near the lens: the growers in front of the play plane vanish there.
    J.FlattenFrom = -100000.0f;
    J.FlattenTo = 100000.0f;
    J.FlattenTarget = J.FlattenValue = 1.0f;
    J.RevealValue = -1.0f;
    W.Tick();
    int32 Front = 0;
    for (const FMorvekJungleGrower& G : J.Growers)
        if (G.Actor->GetActorLocation().Y > 300.0)
        {
            ++Front;
            EXPECT_TRUE(G.Actor->IsHidden());
        }
    EXPECT_GT(Front, 0);
    J.FlattenTarget = 0.0f;
    W.Tick(int32(0.7 * 60.0) + 2);   // back at full height 0.7 s later
    EXPECT_FLOAT_EQ(J.FlattenValue, 0.0f);
    for (const FMorvekJungleGrower& G : J.Growers)
        EXPECT_NEAR(G.Actor->GetActorScale3D().Z, G.BaseScale.Z, 1e-6);
}

TEST(ForestKit, VinesSplitPast420AndPlatformsCollide)
{
    FDreamTestWorld W(JungleLevel());
    W.BeginPlay();
    struct FVineCase
    {
        float Length;
        size_t Pieces;   // vine meshes: one up to 420 cm, two beyond
        double PieceScale;
    };
    for (const FVineCase C : {FVineCase{420.0f, 1, 420.0 / 95.0}, FVineCase{421.0f, 2, 421.0 / 184.0}})
    {
        AMorvekPropActor* Vine = SpawnForestVine(W.World, FVector(10.0, 0.0, 500.0), C.Length, 0.0f, 0.0f);
        ASSERT_NE(Vine, nullptr);
        EXPECT_TRUE(Vine->Swings.empty());   // sway 0: still
        if (!Vine->Parts.empty())
        {
            // Without the vine mesh: one fallback box of the whole length.
            EXPECT_NEAR(Vine->Parts[0]->GetRelativeScale3D().Z * 100.0, C.Length, 1e-3);
            continue;
        }
        std::vector<UStaticMeshComponent*> Pieces = Vine->GetComponentsByClass<UStaticMeshComponent>();
        ASSERT_EQ(Pieces.size(), C.Pieces);
        for (UStaticMeshComponent* Piece : Pieces)
            EXPECT_NEAR(Piece->GetAttachParent()->GetRelativeScale3D().X, C.PieceScale, 1e-6);
        if (C.Pieces == 2)
        {
            EXPECT_NEAR(std::abs(Pieces[1]->GetAttachParent()->GetRelativeLocation().Z - Pieces[0]->GetAttachParent()->GetRelativeLocation().Z),
                        89.0 * C.PieceScale, 1e-6);
        }
    }
    AMorvekPropActor* Swaying = SpawnForestVine(W.World, FVector(10.0, 0.0, 500.0), 200.0f, 3.0f, 0.0f);
    ASSERT_NE(Swaying, nullptr);
    EXPECT_EQ(Swaying->Swings.size(), 1u);

    AMorvekPropActor* Pad = SpawnVinePlatform(W.World, FVector(0.0, 0.0, 300.0), FVector2D(166.0, 120.0), 0.0f, 1.0f, 58.0f);
    ASSERT_NE(Pad, nullptr);
    ASSERT_FALSE(Pad->Parts.empty());
    EXPECT_TRUE(Pad->Parts[0]->IsCollisionEnabled());
    EXPECT_NEAR(Pad->GetActorLocation().Z, 285.0, 1e-6);   // its top at the given height
}
