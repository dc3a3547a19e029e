// The dining room as shipped: the slots in visual_slots.json name meshes built in code whose faces
// show from the side their normals give; the room built from that table stands around its
// lights with the walking surface at the room's height along the lane and the room's floor
// 1920 cm below; and a player started in the "Dining" scene lands on the tabletop on the lane
// and walks it both ways without meeting anything or falling off.

#include "Boss/MorvekDiningRoom.h"
#include "Game/MorvekGameMode.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Support/MorvekFlowTestFixture.h"
#include "Support/PropTestWorld.h"

#include "Assets/StaticMesh.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Physics/HitResult.h"
#include "Render/MeshRegistry.h"

#include <algorithm>

namespace
{
struct FPiece
{
    const char* Component;
    const char* Slot;
    int32 MinMaterialSlots;
};
const FPiece Pieces[] = {
    {"Shell", "Dining.Shell", 4},
    {"Furniture", "Dining.Furniture", 3},
    {"Tabletop", "Dining.Tabletop", 3},
};

// Triangles whose winding (front = counter-clockwise seen from outside, left-handed) disagrees
// with their vertex normals: the renderer would cull the side that should show.
int32 CountMiswoundTriangles(const FMeshData& Mesh)
{
    int32 Bad = 0;
    for (size_t I = 0; I + 2 < Mesh.Indices.size(); I += 3)
    {
        const FVector3f& A = Mesh.Positions[Mesh.Indices[I]];
        const FVector3f& B = Mesh.Positions[Mesh.Indices[I + 1]];
        const FVector3f& C = Mesh.Positions[Mesh.Indices[I + 2]];
        const FVector3f Cross = (B - A) ^ (C - A);
        if (Cross.Size() < 1e-6f)
            continue;
        const FVector3f N = Mesh.Normals[Mesh.Indices[I]] + Mesh.Normals[Mesh.Indices[I + 1]] + Mesh.Normals[Mesh.Indices[I + 2]];
        Bad += (Cross | N) >= 0.0f ? 1 : 0;
    }
    return Bad;
}

UStaticMeshComponent* MeshNamed(const AActor* Actor, const char* Name)
{
    std::vector<UStaticMeshComponent*> Meshes;
    Actor->GetComponents(Meshes);
    for (UStaticMeshComponent* Mesh : Meshes)
        if (Mesh->GetFName() == FName(Name))
            return Mesh;
    return nullptr;
}
}

class DiningRoomContent : public FPropTestWorld
{
};

TEST_F(DiningRoomContent, ShippedSlotsNameRegisteredMeshesThatShowTheirFaces)
{
    for (const FPiece& P : Pieces)
    {
        FMorvekVisualSlot Entry;
        ASSERT_TRUE(Visuals->FindSlot(P.Slot, Entry)) << P.Slot;
        EXPECT_NE(FMeshRegistry::Get().Find(Entry.Asset), nullptr) << P.Slot << ": " << Entry.Asset;
        auto* Mesh = Cast<UStaticMesh>(Visuals->ResolveSlot(P.Slot));
        ASSERT_NE(Mesh, nullptr) << P.Slot;
        ASSERT_NE(Mesh->GetMeshData(), nullptr) << P.Slot;
        const FMeshData& Data = *Mesh->GetMeshData();
        EXPECT_TRUE(Data.IsValid()) << P.Slot;
        EXPECT_EQ(Data.Normals.size(), Data.Positions.size()) << P.Slot;
        EXPECT_EQ(Data.Colors.size(), Data.Positions.size()) << P.Slot << ": the look is in the vertex colours";
        EXPECT_GE(Data.GetNumMaterialSlots(), P.MinMaterialSlots) << P.Slot;
        EXPECT_GT(Data.GetNumTriangles(), 300) << P.Slot;
        EXPECT_LT(Data.GetNumTriangles(), 12000) << P.Slot << ": modest geometry";
        uint32 Drawn = 0;
        for (const FMeshSection& S : Data.Sections)
            Drawn += S.NumIndices;
        EXPECT_EQ(Drawn, Data.Indices.size()) << P.Slot << ": every triangle is in a section";
        EXPECT_EQ(CountMiswoundTriangles(Data), 0) << P.Slot;
    }
}

TEST_F(DiningRoomContent, RoomFromTheShippedTableEnclosesItsLightsAndFloorsTheLane)
{
    auto* Room = World->SpawnActor<AMorvekDiningRoom>(FVector::ZeroVector, FRotator());
    ASSERT_NE(Room, nullptr);
    BeginPlay();

    for (const FPiece& P : Pieces)
    {
        UStaticMeshComponent* Mesh = MeshNamed(Room, P.Component);
        ASSERT_NE(Mesh, nullptr) << P.Component;
        EXPECT_EQ(Mesh->GetStaticMesh(), Visuals->ResolveSlot(P.Slot)) << P.Component;
    }

    // The shell's scale and offset put every light of the room inside it.
    const FBox Shell = MeshNamed(Room, "Shell")->GetBounds().GetBox();
    std::vector<UPointLightComponent*> Lights;
    Room->GetComponents(Lights);
    ASSERT_EQ(Lights.size(), 13u);
    for (UPointLightComponent* Light : Lights)
        EXPECT_TRUE(Shell.IsInside(Light->GetComponentLocation())) << Light->GetComponentLocation().ToString();

    // Straight down onto the lane: the walking surface at the room's height from the start past
    // both ends of the table's middle; beside the table, the room's floor 1920 cm lower.
    struct FProbe
    {
        double X, Y, ExpectZ;
    };
    const FProbe Probes[] = {
        {-2600.0, Room->LaneY, 0.0}, {-900.0, Room->LaneY, 0.0}, {-600.0, Room->LaneY, 0.0},
        {-500.0, Room->LaneY, 0.0},  {0.0, Room->LaneY, 0.0},    {2600.0, Room->LaneY, 0.0},
        {0.0, -5000.0, -1920.0},     {-5000.0, 4000.0, -1920.0},
    };
    for (const FProbe& P : Probes)
    {
        FHitResult Hit;
        ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(P.X, P.Y, 1500.0), FVector(P.X, P.Y, -4000.0),
                                                    ECC_Visibility))
            << P.X << ", " << P.Y;
        EXPECT_NEAR(Hit.ImpactPoint.Z, P.ExpectZ, 1.0) << P.X << ", " << P.Y;
    }
}

class DiningRoomContentPlay : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
    }
};

TEST_F(DiningRoomContentPlay, PlayerLandsOnTheLaneAndWalksItWithoutFalling)
{
    Start("M_Graybox?Scene=Dining");
    Step();
    APlayerController* PC = World()->GetFirstPlayerController();
    ASSERT_NE(PC, nullptr);
    auto* Player = PC->GetPawn<AMorvekPlayerCharacter>();
    ASSERT_NE(Player, nullptr);
    UCharacterMovementComponent* Move = Player->GetCharacterMovement();
    ASSERT_NE(Move, nullptr);

    double LowestFeet = 1e9;
    auto Run = [&](double MoveX, int32 Frames) {
        Player->SetMoveInput(FVector2D(MoveX, 0.0));
        for (int32 I = 0; I < Frames; ++I)
        {
            Step();
            LowestFeet = std::min(LowestFeet, Player->GetActorLocation().Z - double(Player->GetScaledCapsuleHalfHeight()));
        }
    };
    Run(0.0, 150);
    const FVector Rest = Player->GetActorLocation();
    EXPECT_TRUE(Move->IsMovingOnGround());
    EXPECT_NEAR(Rest.Y, 800.0, 1.0);
    EXPECT_NEAR(Rest.X, -900.0, 5.0);
    EXPECT_NEAR(Rest.Z - Player->GetScaledCapsuleHalfHeight(), 0.0, 5.0) << "feet on the walking surface";
    auto StandsOn = [&]() -> FString {
        UPrimitiveComponent* Floor = Move->CurrentFloor.HitResult.GetComponent();
        return Floor && Cast<AMorvekDiningRoom>(Floor->GetOwner()) ? Floor->GetName() : FString("something else");
    };
    EXPECT_EQ(StandsOn(), "Tabletop");

    // Along the lane both ways: nothing in the way, nothing to fall through.
    Run(1.0, 200);
    const double Right = Player->GetActorLocation().X;
    Run(-1.0, 300);
    const double Left = Player->GetActorLocation().X;
    Run(0.0, 60);
    EXPECT_GT(Right - Rest.X, 500.0);
    EXPECT_LT(Left, Rest.X - 300.0);
    EXPECT_GT(LowestFeet, -5.0) << "the player never dropped below the surface";
    EXPECT_NEAR(Player->GetActorLocation().Y, 800.0, 1.0);
    EXPECT_TRUE(Move->IsMovingOnGround());
    EXPECT_EQ(StandsOn(), "Tabletop");
}
