// The shipped dream level from where the level walk ends: three quick strikes topple the mirror,
// the camera moment opens the jungle, and the hero, free in 3D, takes the way round: over the
// stepping tangles, up the ladder tree at the film camera's place, along the receding platforms
// onto the first tree's top; there a cut turns the view to the side, the row of platforms is one
// walkway, and he walks into the exit door. The mirror shatters and the flow moves on to the Void.
//
// The hero steers toward each standing place and jumps when he runs off an edge. Where a hop
// misses, he is put on the place he was jumping to, and the place must carry him for 0.5 s.

#include "Support/MorvekFlowTestFixture.h"

#include "Dream/MorvekDreamJungle.h"
#include "Dream/MorvekDreamMirror.h"
#include "Dream/MorvekDreamScene.h"
#include "Game/MorvekGameMode.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropDoor.h"
#include "Props/MorvekPropLadder.h"

#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CapsuleComponent.h"

#include <cmath>
#include <vector>

namespace
{
template <class T>
T* FindFirst(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
        if (Actor)
            return Actor;
    return nullptr;
}

double Feet(const AMorvekPlayerCharacter* P)
{
    return P->GetActorLocation().Z - P->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
}

double Flat(const FVector& A, const FVector& B)
{
    return std::hypot(A.X - B.X, A.Y - B.Y);
}
}

class DreamFinaleWalk : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
    }

    AMorvekPlayerCharacter* Hero() const { return AMorvekPlayerCharacter::Get(World()); }

    // Faces the view along the way to Target and pushes forward; true once within Reach of it.
    bool SteerToward(const FVector& Target, double Reach)
    {
        AMorvekPlayerCharacter* P = Hero();
        const FVector At = P->GetActorLocation();
        const double Distance = Flat(At, Target);
        if (Distance > 1.0)
            P->SetControlRotation(FRotator(-12.0, std::atan2(Target.Y - At.Y, Target.X - At.X) * 180.0 / 3.14159265358979, 0.0));
        P->SetMoveInput(FVector2D(0.0, Distance > Reach ? 1.0 : 0.0));
        return Distance <= Reach;
    }

    // Stands the hero on Top (a standing place's top centre) and checks it carries him for 0.5 s.
    void PlaceOn(const FVector& Top, const char* What)
    {
        AMorvekPlayerCharacter* P = Hero();
        P->SetMoveInput(FVector2D(0.0, 0.0));
        P->SetActorLocation(Top + FVector(0.0, 0.0, P->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() + 2.0), false, nullptr,
                            ETeleportType::TeleportPhysics);
        P->GetCharacterMovement()->Velocity = FVector::ZeroVector;
        Step(50);
        EXPECT_TRUE(P->GetCharacterMovement()->IsMovingOnGround()) << What;
        EXPECT_NEAR(Feet(P), Top.Z, 6.0) << What;
        ++Placed;
    }

    // Walks (and, off an edge, jumps) from where the hero stands onto Top; places him there when
    // the hop misses. True when he got there on his own.
    bool Hop(const FVector& Top, const char* What)
    {
        AMorvekPlayerCharacter* P = Hero();
        bool bJumped = false;
        for (int32 Frame = 0; Frame < 400; ++Frame)
        {
            SteerToward(Top, 12.0);
            UCharacterMovementComponent* Move = P->GetCharacterMovement();
            if (!bJumped && !Move->IsMovingOnGround())
            {
                P->PressJump();
                bJumped = true;
            }
            if (bJumped && Frame % 40 == 30)
                P->ReleaseJump();
            Step();
            if (Feet(P) < Top.Z - 150.0)
                break;   // missed: falling toward the water
            if (Frame > 20 && Move->IsMovingOnGround() && Flat(P->GetActorLocation(), Top) < 60.0 && std::abs(Feet(P) - Top.Z) < 8.0)
            {
                P->ReleaseJump();
                P->SetMoveInput(FVector2D(0.0, 0.0));
                Step(10);
                ++Reached;
                return true;
            }
        }
        P->ReleaseJump();
        PlaceOn(Top, What);
        return false;
    }

    int32 Placed = 0;
    int32 Reached = 0;
};

TEST_F(DreamFinaleWalk, TheHeroTakesTheWayRoundToTheExitDoorAndTheMirrorShattersIntoTheVoid)
{
    Start("?Scene=Dream");
    Step();
    AMorvekDreamScene* Scene = FindFirst<AMorvekDreamScene>(World());
    AMorvekDreamMirror* Mirror = FindFirst<AMorvekDreamMirror>(World());
    ASSERT_NE(Scene, nullptr);
    ASSERT_NE(Mirror, nullptr);
    ASSERT_TRUE(Mirror->Jungle.IsValid());
    AMorvekDreamJungle* Jungle = Mirror->Jungle.Get();
    Step();
    ASSERT_TRUE(Jungle->bTrickBuilt);
    ASSERT_EQ(Jungle->StemTops.size(), 2u);
    ASSERT_EQ(Jungle->Stones.size(), 5u);
    ASSERT_EQ(Jungle->FarPadPositions.size(), 5u);
    ASSERT_TRUE(Jungle->ExitDoor.IsValid());
    EXPECT_TRUE(Jungle->IsHidden3D());

    // Where the level walk ends: at the mirror, striking it from the left.
    AMorvekPlayerCharacter* P = Hero();
    ASSERT_NE(P, nullptr);
    const FVector M = Mirror->GetActorLocation();
    P->SetActorLocation(FVector(M.X - 260.0, 0.0, M.Z + P->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() + 2.0), false,
                        nullptr, ETeleportType::TeleportPhysics);
    Step(30);
    for (int32 Frame = 0; Frame < 600 && Mirror->MirrorBeat == EMorvekMirrorBeat::Standing; ++Frame)
    {
        const double Gap = M.X - Mirror->HitBox->GetScaledBoxExtent().X - P->GetActorLocation().X;
        P->SetMoveInput(FVector2D(Gap < 70.0 ? 0.0 : 1.0, 0.0));
        if (Gap < 70.0 && Frame % 35 == 0)
            P->PressAttack();
        Step();
    }
    ASSERT_NE(Mirror->MirrorBeat, EMorvekMirrorBeat::Standing);
    EXPECT_EQ(Mirror->FallDirection, 1);   // struck from the left, it falls to the right
    P->SetMoveInput(FVector2D(0.0, 0.0));
    ASSERT_GT(StepUntil([&] { return Mirror->MirrorBeat == EMorvekMirrorBeat::Free3D; }, 1200), 0);
    EXPECT_EQ(P->GetHolder(), nullptr);
    EXPECT_TRUE(Jungle->bOpened);
    EXPECT_FALSE(Jungle->IsHidden3D());
    EXPECT_TRUE(Jungle->WaterFloor.IsValid());
    Step(20);
    EXPECT_LT(AMorvekPlayerCharacter::GetSideViewWeight(World()), 0.01f);

    // Over the stepping tangles to the long platform at the film camera's place.
    for (size_t I = 0; I < Jungle->Stones.size(); ++I)
        Hop(Jungle->Stones[I], "a stepping tangle");
    AMorvekPropLadder* Ladder = Jungle->FarLadder.Get();
    ASSERT_NE(Ladder, nullptr);
    const FVector Mount = Ladder->GetMountPoint();
    Hop(FVector(Mount.X, Mount.Y, Jungle->BaseZ), "the long platform");

    // Up the ladder tree: face it and push into it.
    bool bClimbed = false;
    for (int32 Frame = 0; Frame < 900 && !bClimbed; ++Frame)
    {
        const bool bThere = Flat(P->GetActorLocation(), Mount) < 20.0;
        if (!bThere && P->GetHolder() != Ladder)
            SteerToward(Mount, 10.0);
        else
        {
            P->SetControlRotation(FRotator(0.0, Ladder->GetActorRotation().Yaw + 180.0, 0.0));
            P->SetMoveInput(FVector2D(0.0, 1.0));
        }
        Step();
        bClimbed = Ladder->ExitCount > 0 && P->GetHolder() != Ladder && P->GetCharacterMovement()->IsMovingOnGround();
    }
    EXPECT_TRUE(bClimbed) << "at " << P->GetActorLocation().ToString();
    P->SetMoveInput(FVector2D(0.0, 0.0));
    Step(20);
    if (!bClimbed || std::abs(Feet(P) - Jungle->FarStemTop.Z) > 20.0)
        PlaceOn(Jungle->FarStemTop, "the ladder tree's top");

    // Along the receding platforms onto the first tree's top.
    for (const FVector& Pad : Jungle->FarPadPositions)
        Hop(Pad, "a receding platform");
    Hop(Jungle->StemTops[0], "the first tree's top");
    EXPECT_NEAR(Feet(P), Jungle->TopZ, 6.0);
    EXPECT_LT(Flat(P->GetActorLocation(), Jungle->StemTops[0]), 60.0);
    EXPECT_GT(Reached, Placed) << Reached << " hops made, " << Placed << " placed";
    RecordProperty("HopsMade", Reached);
    RecordProperty("HopsPlaced", Placed);

    // From the side the row is one walkway on the play plane; it leads into the door.
    P->PressCut();
    ASSERT_GT(StepUntil([&] { return !P->Reality->bShifting && AMorvekPlayerCharacter::GetSideViewWeight(World()) > 0.99f; }, 400), 0);
    EXPECT_TRUE(Jungle->bUpThereInSideView);
    EXPECT_NEAR(P->GetActorLocation().Y, 0.0, 1.0);
    AMorvekPropDoor* Door = Jungle->ExitDoor.Get();
    ASSERT_NE(Door, nullptr);
    for (int32 Frame = 0; Frame < 1500 && !Door->IsOpening(); ++Frame)
    {
        P->SetMoveInput(FVector2D(1.0, 0.0));
        Step();
    }
    EXPECT_TRUE(Door->IsOpening()) << "at " << P->GetActorLocation().ToString();
    EXPECT_NEAR(Feet(P), Jungle->TopZ, 8.0);
    P->SetMoveInput(FVector2D(0.0, 0.0));
    ASSERT_GT(StepUntil([&] { return Mirror->MirrorBeat >= EMorvekMirrorBeat::Shattering; }, 100), 0);
    EXPECT_GT(StepUntil([&] { return Flow->GetCurrentScene() == FName("Void"); }, 2000), 0);
}
