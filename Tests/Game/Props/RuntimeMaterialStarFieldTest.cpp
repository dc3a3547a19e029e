// The star field: one instanced component of glow cards, the same sky for the same seed.

#include "Meshes/MorvekRuntimeMaterials.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Core/Math/RandomStream.h"
#include "Framework/Actor.h"
#include "Framework/Components/InstancedStaticMeshComponent.h"
#include "Framework/SceneComponent.h"
#include "Framework/URL.h"
#include "Framework/World.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Each test gets a new world with one actor and a root component for the star field to attach to.
// The actor is moved and turned away from the origin, so star positions that wrongly took in its
// transform would fail the checks against P.Center.
class RuntimeMaterialStarField : public testing::Test
{
protected:
    TObjectPtr<UWorld> World;   // reads null once a test has destroyed the world
    AActor* Owner = nullptr;
    USceneComponent* Root = nullptr;

    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, nullptr, FURL("/Game/Test/Maps/M_Stars"));
        World->BeginPlay();
        Owner = World->SpawnActor<AActor>(FVector(100, 200, 300), FRotator(0, 90, 0));
        Root = NewObject<USceneComponent>(Owner);
        Owner->SetRootComponent(Root);
        Root->RegisterComponent();
        // Set again because the place given to SpawnActor came before this root existed; the new
        // root starts with its own transform.
        Owner->SetActorLocationAndRotation(FVector(100, 200, 300), FRotator(0, 90, 0));
    }
    void TearDown() override
    {
        if (World)
            World->DestroyWorld(EEndPlayReason::Quit, true);
        // Runs after the world is destroyed, so its objects can be collected before the next test
        // builds another.
        CollectGarbage();
    }

    // One fixed sky in which only the number of stars varies. The numbers written out in the tests
    // below, such as 156 and 150, derive from these ranges, so a change here has to be carried
    // over there.
    static FMorvekStarFieldParams Breakout(int32 Count)
    {
        FMorvekStarFieldParams P;
        P.Center = FVector(0, 0, 500);
        P.RadiusCm = 15000.0f;
        P.Count = Count;
        P.Seed = 2026;
        P.MinPitchDegrees = -70.0f;
        P.MaxPitchDegrees = 86.0f;
        P.MinSize = 60.0f;
        P.MaxSize = 210.0f;
        P.Brightness = 1.0f;
        return P;
    }
};
}

TEST_F(RuntimeMaterialStarField, MissingOwnerOrParentGivesNothing)
{
    EXPECT_EQ(AddStarField(nullptr, Root, Breakout(5)), nullptr);
    EXPECT_EQ(AddStarField(Owner, nullptr, Breakout(5)), nullptr);
    // A count of zero is not a failure: the component is still made and registered, just without
    // instances.
    UInstancedStaticMeshComponent* Empty = AddStarField(Owner, Root, Breakout(0));
    ASSERT_NE(Empty, nullptr);
    EXPECT_EQ(Empty->GetInstanceCount(), 0);
    EXPECT_TRUE(Empty->IsRegistered());
}

TEST_F(RuntimeMaterialStarField, StarsFollowTheSeededStream)
{
    const FMorvekStarFieldParams P = Breakout(520);
    UInstancedStaticMeshComponent* Stars = AddStarField(Owner, Root, P);
    ASSERT_NE(Stars, nullptr);
    ASSERT_EQ(Stars->GetInstanceCount(), 520);
    EXPECT_EQ(Stars->GetAttachParent(), Root);
    EXPECT_EQ(Stars->GetOwner(), Owner);
    EXPECT_EQ(Stars->GetNumCustomDataFloats(), 6);
    EXPECT_EQ(Stars->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    EXPECT_FALSE(Stars->CastShadow);
    auto* Material = dynamic_cast<UMaterialInstanceDynamic*>(Stars->GetMaterial(0));
    ASSERT_NE(Material, nullptr);
    EXPECT_EQ(Material->GetOuter(), Owner);

    // The same draws, six fractions per star in order, rebuilt here.
    FRandomStream Random(P.Seed);
    for (int32 I = 0; I < Stars->GetInstanceCount(); ++I)
    {
        // By index the draws feed pitch, heading, size, tint, strength and alpha. F[1] has no
        // check of its own but must still be drawn, or every later value would come from the wrong
        // place in the stream.
        float F[6];
        for (float& V : F)
            V = Random.GetFraction();
        FTransform T;
        ASSERT_TRUE(Stars->GetInstanceTransform(I, T));
        // The instance transform is compared with P.Center directly, so it has to be relative to
        // the component rather than in world space.
        const FVector Offset = T.GetLocation() - P.Center;
        EXPECT_NEAR(Offset.Size(), 15000.0, 0.05) << I;
        const double Pitch = std::asin(Offset.Z / Offset.Size()) * 180.0 / 3.14159265358979;
        // 156 is the span from -70 to 86 degrees. The power of 1.5 crowds stars towards the low
        // end: a draw of 0.25 gives 0.125 of the span, 19.5 degrees, so a pitch of -50.5.
        EXPECT_NEAR(Pitch, -70.0 + 156.0 * std::pow(double(F[0]), 1.5), 0.01) << I;
        // The card faces the centre: its Z axis points back along the direction.
        EXPECT_NEAR(FVector::DotProduct(T.GetRotation().GetUpVector(), -Offset.GetSafeNormal()), 1.0, 1e-4) << I;
        // 150 is the span from 60 to 210, and 0.01 turns the size into a mesh scale. Cubing keeps
        // most stars small: a draw of 0.5 gives 60 + 18.75 = 78.75, a scale of 0.7875.
        const double Size = (60.0 + 150.0 * std::pow(double(F[2]), 3.0)) * 0.01;
        EXPECT_NEAR(T.GetScale3D().X, Size, 1e-4) << I;
        EXPECT_NEAR(T.GetScale3D().Y, Size, 1e-4) << I;
        EXPECT_DOUBLE_EQ(T.GetScale3D().Z, 1.0);
        // Strength runs from 1.2 up to 2.6, so colour values may exceed 1. P.Brightness is 1 here
        // and drops out of the sums.
        const float S = 1.2f + 1.4f * F[4];
        // One draw moves all three channels together, from a bluish (0.65, 0.78, 1.0) at 0 to a
        // warm (1.0, 0.9, 0.75) at 1, before the strength is applied.
        EXPECT_NEAR(Stars->GetCustomDataValue(I, 0), (0.65f + 0.35f * F[3]) * S, 1e-5f);
        EXPECT_NEAR(Stars->GetCustomDataValue(I, 1), (0.78f + 0.12f * F[3]) * S, 1e-5f);
        EXPECT_NEAR(Stars->GetCustomDataValue(I, 2), (1.0f - 0.25f * F[3]) * S, 1e-5f);
        EXPECT_NEAR(Stars->GetCustomDataValue(I, 3), 0.4f + 0.6f * F[5], 1e-6f);
        // The last two values are the same for every star and use no draw.
        EXPECT_EQ(Stars->GetCustomDataValue(I, 4), 0.0f);
        EXPECT_FLOAT_EQ(Stars->GetCustomDataValue(I, 5), 0.3f);
    }
}

TEST_F(RuntimeMaterialStarField, SameSeedSameSkyBrightnessScalesColour)
{
    FMorvekStarFieldParams P = Breakout(40);
    UInstancedStaticMeshComponent* A = AddStarField(Owner, Root, P);
    P.Brightness = 0.5f;
    UInstancedStaticMeshComponent* B = AddStarField(Owner, Root, P);
    // Brightness stays at 0.5 from the second field, so the third is compared with the first by
    // position only.
    P.Seed = 7;
    UInstancedStaticMeshComponent* C = AddStarField(Owner, Root, P);
    ASSERT_TRUE(A && B && C);
    int32 Moved = 0;
    for (int32 I = 0; I < 40; ++I)
    {
        FTransform TA, TB, TC;
        A->GetInstanceTransform(I, TA);
        B->GetInstanceTransform(I, TB);
        C->GetInstanceTransform(I, TC);
        // Brightness must not change how many numbers are drawn, or the transforms would drift
        // apart from the second star on.
        EXPECT_TRUE(TA.Equals(TB, 1e-9)) << I;
        // Counts stars at least about 1 unit away from their counterpart under the other seed.
        // More than 35 of the 40 must differ, which leaves room for a few chance matches.
        Moved += TA.GetLocation().Equals(TC.GetLocation(), 1.0) ? 0 : 1;
        EXPECT_NEAR(B->GetCustomDataValue(I, 0), 0.5f * A->GetCustomDataValue(I, 0), 1e-5f);
        EXPECT_FLOAT_EQ(B->GetCustomDataValue(I, 3), A->GetCustomDataValue(I, 3));   // alpha is not brightness
    }
    EXPECT_GT(Moved, 35);
}
