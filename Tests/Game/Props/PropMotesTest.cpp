// Motes: seeded by where the prop stands, one glow quad per mote within the box.

#include "Props/MorvekPropMotes.h"
#include "Support/PropTestWorld.h"

#include "Framework/Components/InstancedStaticMeshComponent.h"

// Spawns mote props in a test world and checks what they build. Spawn sets the mote count before
// construction finishes, and the tests then read the finished actor's arrays and instances
// directly. Both tests call BeginPlay before spawning, and only the zero-count one steps the
// world.
class PropMotes : public FPropTestWorld
{
protected:
    // The default of 110 is repeated as a literal in the first test, so change both together.
    AMorvekPropMotes* Spawn(const FVector& Location, int32 Count = 110)
    {
        FActorSpawnParameters Params;
        // Deferred so that Count is already set when FinishSpawning completes the actor.
        Params.bDeferConstruction = true;
        auto* Motes = World->SpawnActor<AMorvekPropMotes>(Location, FRotator(0, 0, 0), Params);
        Motes->Count = Count;
        Motes->FinishSpawning(FTransform(FQuat::Identity, Location));
        return Motes;
    }
};

TEST_F(PropMotes, DefaultsFillTheBoxWithSeededMotes)
{
    BeginPlay();
    AMorvekPropMotes* A = Spawn(FVector(100, 40, 0));
    ASSERT_NE(A->Motes, nullptr);
    // Fatal on a mismatch, because the loop below reads instances 0 to 109.
    ASSERT_EQ(A->Motes->GetInstanceCount(), 110);
    EXPECT_TRUE(A->IsActorTickEnabled());
    EXPECT_EQ(A->Motes->GetNumCustomDataFloats(), 6);
    EXPECT_EQ(A->Motes->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    for (int32 I = 0; I < 110; ++I)
    {
        const FVector& Home = A->HomePositions[size_t(I)];
        EXPECT_LE(std::abs(Home.X), 800.0);
        EXPECT_LE(std::abs(Home.Y), 150.0);
        EXPECT_LE(std::abs(Home.Z), 320.0);
        const double Size = A->MoteParams[size_t(I)].Z;
        EXPECT_GE(Size, 1.98 - 1e-4);
        EXPECT_LE(Size, 6.0);
        FTransform T;
        ASSERT_TRUE(A->Motes->GetInstanceTransform(I, T));
        // No Step has run since the spawn, so each instance must still sit at its home.
        EXPECT_TRUE(T.GetLocation().Equals(Home, 1e-6));
        // A mote of size 6 has scale 0.06.
        EXPECT_NEAR(T.GetScale3D().X, Size * 0.01, 1e-6);
        const float Alpha = A->Motes->GetCustomDataValue(I, 3);
        EXPECT_GE(Alpha, 0.5f);
        EXPECT_LT(Alpha, 1.0f);
        EXPECT_EQ(A->Motes->GetCustomDataValue(I, 4), 0.0f);
        EXPECT_FLOAT_EQ(A->Motes->GetCustomDataValue(I, 5), 0.3f);
    }

    // The same place gives the same motes; a centimetre along X gives others.
    AMorvekPropMotes* B = Spawn(FVector(100, 40, 0));
    AMorvekPropMotes* C = Spawn(FVector(101, 40, 0));
    EXPECT_EQ(A->HomePositions, B->HomePositions);
    EXPECT_NE(A->HomePositions, C->HomePositions);
}

TEST_F(PropMotes, NoMotesNoComponent)
{
    BeginPlay();
    AMorvekPropMotes* None = Spawn(FVector::ZeroVector, 0);
    EXPECT_EQ(None->Motes, nullptr);
    Step(3);   // nothing to move, nothing breaks
}
