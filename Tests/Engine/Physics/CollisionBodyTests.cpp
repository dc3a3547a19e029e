// Body lifetime: handles, removal, stale handles, moving, reshaping and bounds.

#include "CollisionTestScene.h"

#include "../Support/GlibcHeap.h"

#include <memory>

namespace
{
// Shoots a 2000 cm line along X at height 0, so it meets a box centred at the same Y and misses
// one centred 300 or 400 cm away. Hit is filled for the caller to read.
bool HitsAlongX(const FCollisionScene& Scene, double Y, FHitResult& Hit)
{
    return Scene.LineTraceSingleByChannel(Hit, FVector(-1000, Y, 0), FVector(1000, Y, 0), ECC_Visibility);
}

// Takes one box through its whole life: valid and counted, then removed, then addressed again
// through the handle that outlived it.
TEST(PhysicsBodies, RemovedBodyIsGoneAndItsHandleStale)
{
    FCollisionTestScene Test;
    // The second argument is the half size, so this box spans -50 to 50 on each axis.
    const FCollisionBodyHandle Box = Test.AddBox(FVector::ZeroVector, FVector(50));
    ASSERT_TRUE(Test.Scene.IsValid(Box));
    EXPECT_EQ(1, Test.Scene.GetNumBodies());

    EXPECT_TRUE(Test.Scene.RemoveBody(Box));
    EXPECT_FALSE(Test.Scene.IsValid(Box));
    EXPECT_EQ(0, Test.Scene.GetNumBodies());
    FHitResult Hit;
    // The count alone would not show that the query structure has let go of the body, so a trace
    // through its old place checks that too.
    EXPECT_FALSE(HitsAlongX(Test.Scene, 0, Hit));

    // Every call with the stale handle does nothing and says so.
    EXPECT_FALSE(Test.Scene.RemoveBody(Box));
    EXPECT_FALSE(Test.Scene.UpdateTransform(Box, FTransform(FVector(1, 2, 3))));
    EXPECT_FALSE(Test.Scene.SetResponses(Box, FCollisionResponseContainer()));
    EXPECT_FALSE(Test.Scene.SetObjectType(Box, ECC_Pawn));
    EXPECT_FALSE(Test.Scene.SetCollisionEnabled(Box, ECollisionEnabled::QueryOnly));
    EXPECT_FALSE(Test.Scene.SetShape(Box, FCollisionShape::MakeSphere(5), nullptr));
    // Lookups have no success flag to return, so a stale handle gives a null description here and
    // a box marked invalid below.
    EXPECT_EQ(nullptr, Test.Scene.GetBodyDesc(Box));
    EXPECT_FALSE(Test.Scene.GetBodyBounds(Box).IsValid);
    // Repeats the trace after the refused calls, to show that none of them brought the body back.
    EXPECT_FALSE(HitsAlongX(Test.Scene, 0, Hit));
}

// A handle is an index plus a serial. The index of a removed body is given out again, so the
// serial is what tells the new owner of the slot from the old one.
TEST(PhysicsBodies, ReusedSlotGetsANewSerial)
{
    FCollisionTestScene Test;
    const FCollisionBodyHandle First = Test.AddBox(FVector::ZeroVector, FVector(50));
    Test.Scene.RemoveBody(First);
    // Placed at Y 300 so that a trace there can hit this box and not the spot where the first one
    // stood.
    const FCollisionBodyHandle Second = Test.AddBox(FVector(0, 300, 0), FVector(50));
    EXPECT_EQ(First.Index, Second.Index);
    EXPECT_NE(First.Serial, Second.Serial);
    EXPECT_FALSE(Test.Scene.IsValid(First));
    EXPECT_TRUE(Test.Scene.IsValid(Second));

    // The old handle cannot move or remove the new body.
    EXPECT_FALSE(Test.Scene.UpdateTransform(First, FTransform(FVector(0, 0, 0))));
    EXPECT_FALSE(Test.Scene.RemoveBody(First));
    FHitResult Hit;
    // Had the old handle moved the box to the origin or removed it, this trace at Y 300 would find
    // nothing.
    ASSERT_TRUE(HitsAlongX(Test.Scene, 300, Hit));
    EXPECT_EQ(Second, Hit.Body);
    // A default-made handle must not pass for the body in any slot.
    EXPECT_FALSE(Test.Scene.IsValid(FCollisionBodyHandle()));
}

// A body made with a reserved place sorts (in overlaps and tied traces) among the bodies made
// around that reservation; a place never reserved is refused for the next one.
TEST(PhysicsBodies, ABodyMadeLaterTakesTheCreationOrderItReserved)
{
    FCollisionTestScene Test;
    // The number has to be taken before the next box is added; that is what puts it below that
    // box's serial.
    const uint32 Reserved = Test.Scene.ReserveCreationOrder();
    const FCollisionBodyHandle Earlier = Test.AddBox(FVector::ZeroVector, FVector(50));
    FCollisionBodyDesc Late;
    Late.Shape = FCollisionShape::MakeBox(FVector(50));
    Late.CreationOrder = Reserved;
    const FCollisionBodyHandle Later = Test.Scene.AddBody(Late);
    ASSERT_TRUE(Test.Scene.IsValid(Later));
    // The reserved number becomes the serial of the handle, so identity and sort order come from
    // one value.
    EXPECT_EQ(Later.Serial, Reserved);
    EXPECT_EQ(Test.Scene.GetBodyDesc(Later)->CreationOrder, Reserved);

    std::vector<FOverlapResult> Overlaps;
    // Both boxes sit at the origin and contain this sphere, so position cannot decide the order of
    // the results; creation order must.
    Test.Scene.OverlapMultiByChannel(Overlaps, FVector::ZeroVector, FQuat::Identity, ECC_Visibility,
                                     FCollisionShape::MakeSphere(10));
    ASSERT_EQ(Overlaps.size(), 2u);
    EXPECT_EQ(Overlaps[0].Body, Later);
    EXPECT_EQ(Overlaps[1].Body, Earlier);

    // Asks for a number 1000 past the last one used, which nobody reserved. The body is still
    // added, but with the next ordinary serial: above Earlier's and below the number asked for.
    FCollisionBodyDesc Unreserved = Late;
    Unreserved.CreationOrder = Later.Serial + 1000;
    const FCollisionBodyHandle Next = Test.Scene.AddBody(Unreserved);
    EXPECT_GT(Next.Serial, Earlier.Serial);
    EXPECT_LT(Next.Serial, Unreserved.CreationOrder);
}

// Every world makes a scene, so what an empty one holds is held in every scene of the game.
TEST(PhysicsBodies, AnEmptySceneHoldsLittleHeapAndManyOverlappingBodiesAreAllFound)
{
    // The measurement depends on reading glibc's heap, so with another allocator the whole test is
    // skipped, the overlap part included.
    if (!MorvekTest::bGlibcHeap)
        GTEST_SKIP() << "reads glibc's heap";
    const int64_t Before = MorvekTest::HeapInUse();
    // Made on the heap so that the scene object itself is counted in the difference along with
    // what it allocates.
    auto Test = std::make_unique<FCollisionTestScene>();
    const int64_t Held = MorvekTest::HeapInUse() - Before;
    EXPECT_LT(Held, 512 * 1024) << "an empty collision scene holds " << Held << " bytes";

    // More bodies meeting in one place than any pool the scene keeps.
    for (int32 I = 0; I < 100; ++I)
        Test->AddBox(FVector(I * 0.5, 0, 0), FVector(20));
    // The boxes are centred at X 0 to 49.5 and reach 20 to either side. The sphere spans 19.75 to
    // 29.75, so it dips 0.25 into the first box, which ends at 20, and into the last, which starts
    // at 29.5. The ones between overlap it more deeply, hence 100 results.
    std::vector<FOverlapResult> Overlaps;
    Test->Scene.OverlapMultiByChannel(Overlaps, FVector(24.75, 0, 0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(5));
    EXPECT_EQ(Overlaps.size(), 100u);
    FHitResult Hit;
    EXPECT_TRUE(Test->Scene.SweepSingleByChannel(Hit, FVector(-500, 0, 0), FVector(500, 0, 0), FQuat::Identity, ECC_Visibility,
                                                 FCollisionShape::MakeSphere(5)));
    // The first box has its near face at X -20, and the sphere's centre stops one radius of 5
    // before it.
    EXPECT_NEAR(Hit.Location.X, -25.0, 0.5);
}

// AddBody answers a description it cannot use with an unset handle, and the refused body must not
// be counted.
TEST(PhysicsBodies, DescriptionsWithoutCollisionAreRefused)
{
    FCollisionTestScene Test;
    // A default description has neither a shape nor a mesh, so there is nothing to collide with.
    FCollisionBodyDesc Empty;
    EXPECT_FALSE(Test.Scene.AddBody(Empty).IsSet());
    FCollisionBodyDesc NotFinite;
    NotFinite.Shape = FCollisionShape::MakeSphere(10);
    // The shape is good here; the NaN in the position is the sole reason for the refusal.
    NotFinite.Transform = FTransform(FVector(std::nan(""), 0, 0));
    EXPECT_FALSE(Test.Scene.AddBody(NotFinite).IsSet());
    EXPECT_EQ(0, Test.Scene.GetNumBodies());
}

TEST(PhysicsBodies, ResultsCarryTheDescriptionIds)
{
    FCollisionTestScene Test;
    FCollisionBodyDesc Desc;
    Desc.Shape = FCollisionShape::MakeBox(FVector(50));
    // This id needs more than 32 bits, so a result that stored it in a narrower field would fail
    // the comparison below.
    Desc.OwnerId = 0xABCDEF0123ull;
    Desc.UserId = 42;
    const FCollisionBodyHandle Box = Test.Scene.AddBody(Desc);
    FHitResult Hit;
    ASSERT_TRUE(HitsAlongX(Test.Scene, 0, Hit));
    EXPECT_EQ(Box, Hit.Body);
    EXPECT_EQ(Desc.OwnerId, Hit.OwnerId);
    EXPECT_EQ(42u, Hit.UserId);
    // Guards the dereference on the next line, since a lookup that fails returns null.
    ASSERT_NE(nullptr, Test.Scene.GetBodyDesc(Box));
    EXPECT_EQ(42u, Test.Scene.GetBodyDesc(Box)->UserId);
}

TEST(PhysicsBodies, UpdateTransformMovesAndRescales)
{
    FCollisionTestScene Test;
    const FCollisionBodyHandle Box = Test.AddBox(FVector::ZeroVector, FVector(50));
    // Scale applies to the half size: 50 times 3 gives 150 along X, so the near face lands at X
    // -150. Y keeps scale 1, which leaves the box between Y 350 and 450.
    ASSERT_TRUE(Test.Scene.UpdateTransform(Box, FTransform(FQuat::Identity, FVector(0, 400, 0), FVector(3, 1, 1))));
    FHitResult Hit;
    EXPECT_FALSE(HitsAlongX(Test.Scene, 0, Hit));
    ASSERT_TRUE(HitsAlongX(Test.Scene, 400, Hit));
    EXPECT_NEAR(-150.0, Hit.ImpactPoint.X, 0.05);
    // A transform that is not finite is refused as a whole, and the trace after it shows the body
    // still in its last good place.
    EXPECT_FALSE(Test.Scene.UpdateTransform(Box, FTransform(FVector(std::nan(""), 0, 0))));
    EXPECT_TRUE(HitsAlongX(Test.Scene, 400, Hit));
}

// Scaling to zero is a legal update, unlike a NaN, and can be undone because the handle stays
// usable.
TEST(PhysicsBodies, ZeroScaleBodyKeepsItsHandleButCollidesNowhere)
{
    FCollisionTestScene Test;
    const FCollisionBodyHandle Box = Test.AddBox(FVector::ZeroVector, FVector(50));
    ASSERT_TRUE(Test.Scene.UpdateTransform(Box, FTransform(FQuat::Identity, FVector::ZeroVector, FVector(0))));
    FHitResult Hit;
    EXPECT_FALSE(HitsAlongX(Test.Scene, 0, Hit));
    // The identity transform has scale 1. The box can come back because the scale works on the
    // stored shape and does not overwrite it.
    ASSERT_TRUE(Test.Scene.UpdateTransform(Box, FTransform()));
    EXPECT_TRUE(HitsAlongX(Test.Scene, 0, Hit));
}

// SetShape swaps the geometry under the same handle. The height where a downward line stops tells
// which surface is in use: 20 for the first mesh, 60 for the second.
TEST(PhysicsBodies, RebuiltMeshReplacesTheOldSurface)
{
    FCollisionTestScene Test;
    const FCollisionBodyHandle Surface = Test.AddMesh(MakeQuadMesh(100, 20.0), FTransform());
    FHitResult Hit;
    ASSERT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 200), FVector(0, 0, -200), ECC_Pawn));
    EXPECT_NEAR(20.0, Hit.ImpactPoint.Z, 0.05);

    // For a mesh body the simple shape stays at its default and the mesh argument carries the
    // geometry.
    ASSERT_TRUE(Test.Scene.SetShape(Surface, FCollisionShape(), MakeQuadMesh(100, 60.0)));
    ASSERT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 200), FVector(0, 0, -200), ECC_Pawn));
    EXPECT_NEAR(60.0, Hit.ImpactPoint.Z, 0.05);

    // With neither a shape nor a mesh the call is refused, and the surface from the last good call
    // stays in place.
    EXPECT_FALSE(Test.Scene.SetShape(Surface, FCollisionShape(), nullptr));
    EXPECT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 200), FVector(0, 0, -200), ECC_Pawn));
}

// Two bodies use one mesh at different scales. Dropping the local reference and then removing one
// body must leave the geometry alive for the other.
TEST(PhysicsBodies, SharedMeshOutlivesItsCreator)
{
    FCollisionTestScene Test;
    FCollisionBodyHandle A, B;
    {
        const auto Mesh = MakeQuadMesh(50);
        A = Test.AddMesh(Mesh, FTransform(FVector(0, 0, 0)));
        B = Test.AddMesh(Mesh, FTransform(FQuat::Identity, FVector(0, 500, 0), FVector(2, 2, 1)));
    }
    Test.Scene.RemoveBody(A);
    FHitResult Hit;
    // The unscaled quad reaches 50 from its centre and B's scale of 2 takes it to 100, so a hit at
    // X 90 also proves that the scale belongs to the body and not to the shared mesh.
    ASSERT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector(90, 500, 100), FVector(90, 500, -100), ECC_Pawn));
    EXPECT_EQ(B, Hit.Body);
}

// One shape and placement, with the corners of the axis-aligned world box expected for it.
struct FBoundsCase
{
    const char* Name;
    FCollisionShape Shape;
    FTransform Transform;
    FVector Min;
    FVector Max;
};

// A yaw of 90 degrees swaps the half sizes 50 and 20, so that box spans X 80 to 120 and Y -50 to
// 50. The scaled one gives 50 times (2, 1, 0.5). The capsule's 88 is half its full height with the
// caps included: centred at Z 88 it runs from 0 to 176.
const FBoundsCase BoundsCases[] = {
    {"Box", FCollisionShape::MakeBox(FVector(50, 20, 10)), FTransform(FVector(100, 0, 0)), FVector(50, -20, -10),
     FVector(150, 20, 10)},
    {"BoxYawed90", FCollisionShape::MakeBox(FVector(50, 20, 10)), FTransform(YawQuat(90), FVector(100, 0, 0)),
     FVector(80, -50, -10), FVector(120, 50, 10)},
    {"BoxScaled", FCollisionShape::MakeBox(FVector(50)), FTransform(FQuat::Identity, FVector::ZeroVector, FVector(2, 1, 0.5)),
     FVector(-100, -50, -25), FVector(100, 50, 25)},
    {"Sphere", FCollisionShape::MakeSphere(30), FTransform(FVector(0, 0, 100)), FVector(-30, -30, 70),
     FVector(30, 30, 130)},
    {"Capsule", FCollisionShape::MakeCapsule(34, 88), FTransform(FVector(0, 0, 88)), FVector(-34, -34, 0),
     FVector(34, 34, 176)},
};

class PhysicsBounds : public ::testing::TestWithParam<FBoundsCase>
{
};

TEST_P(PhysicsBounds, BoxesTheWorldShape)
{
    FCollisionTestScene Test;
    const FCollisionBodyHandle Body = Test.Add(GetParam().Shape, GetParam().Transform);
    const FBox Bounds = Test.Scene.GetBodyBounds(Body);
    // The corners of an invalid box mean nothing, so the test ends here instead of comparing them.
    ASSERT_TRUE(Bounds.IsValid);
    EXPECT_VECTOR_NEAR(GetParam().Min, Bounds.Min, 0.05);
    EXPECT_VECTOR_NEAR(GetParam().Max, Bounds.Max, 0.05);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Physics, PhysicsBounds, ::testing::ValuesIn(BoundsCases),
                         [](const ::testing::TestParamInfo<FBoundsCase>& Info) { return std::string(Info.param.Name); });
}
