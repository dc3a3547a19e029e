// Overlap queries: what intersects a shape, by channel and by object type, in creation order.

#include "CollisionTestScene.h"

namespace
{
// Keeps the order of the results, so comparing the returned list checks the sort order as well as
// the bodies found.
std::vector<FCollisionBodyHandle> BodiesOf(const std::vector<FOverlapResult>& Overlaps)
{
    std::vector<FCollisionBodyHandle> Bodies;
    for (const FOverlapResult& Overlap : Overlaps)
        Bodies.push_back(Overlap.Body);
    return Bodies;
}

// One query shape and pose, tried against a single box with half size 50 at the origin.
struct FOverlapCase
{
    const char* Name;
    FCollisionShape Shape;
    FQuat Rotation;
    FVector Position;
    bool bOverlaps;
};

// Most pairs sit on either side of a face at 50. A sphere of 10 at 55 reaches in to 45, while at
// 61 it stops at 51. At (58, 58) the box's edge is 8 times sqrt 2, about 11.3, away, which is more
// than 10. The capsule tip is at 125 - 80 = 45 or 135 - 80 = 55. The yawed box's corner is at
// about 50.9 from 65, and 48.9 from 63.
const FOverlapCase OverlapCases[] = {
    {"SphereInside", FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(0, 0, 0), true},
    {"SphereDippingIn", FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(55, 0, 0), true},
    {"SphereClear", FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(61, 0, 0), false},
    // Beside a corner: clear of the box's faces, though inside its bounding sphere.
    {"SphereNearCorner", FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(58, 58, 0), false},
    {"CapsuleTipDipping", FCollisionShape::MakeCapsule(20, 80), FQuat::Identity, FVector(0, 0, 125), true},
    {"CapsuleAbove", FCollisionShape::MakeCapsule(20, 80), FQuat::Identity, FVector(0, 0, 135), false},
    {"BoxClear", FCollisionShape::MakeBox(FVector(10)), FQuat::Identity, FVector(65, 0, 0), false},
    // Turned 45 degrees, the same box reaches 14.1 cm toward the face 15 cm away.
    {"YawedBoxCornerClear", FCollisionShape::MakeBox(FVector(10)), FQuat(FVector::UpVector, FMath::DegreesToRadians(45.0)),
     FVector(65, 0, 0), false},
    {"YawedBoxCornerIn", FCollisionShape::MakeBox(FVector(10)), FQuat(FVector::UpVector, FMath::DegreesToRadians(45.0)),
     FVector(63, 0, 0), true},
};

class OverlapShapes : public ::testing::TestWithParam<FOverlapCase>
{
};

// Runs a table row in a scene with one blocking box, so the return value, the result count and the
// expected flag must agree.
TEST_P(OverlapShapes, FindsIntersectingBodiesOnly)
{
    const FOverlapCase& Case = GetParam();
    FCollisionTestScene Test;
    const FCollisionBodyHandle Box = Test.AddBox(FVector::ZeroVector, FVector(50));
    std::vector<FOverlapResult> Overlaps;
    // The return value says whether something blocks, not whether the list has entries. They
    // coincide here because the box blocks pawns.
    const bool bBlock =
        Test.Scene.OverlapMultiByChannel(Overlaps, Case.Position, Case.Rotation, ECC_Pawn, Case.Shape);
    EXPECT_EQ(Case.bOverlaps, bBlock);
    // Stops the test on a wrong count, since the lines below index the first entry.
    ASSERT_EQ(Case.bOverlaps ? 1u : 0u, Overlaps.size());
    if (Case.bOverlaps)
    {
        EXPECT_EQ(Box, Overlaps[0].Body);
        EXPECT_TRUE(Overlaps[0].bBlockingHit);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, OverlapShapes, ::testing::ValuesIn(OverlapCases),
                         [](const ::testing::TestParamInfo<FOverlapCase>& Info) { return std::string(Info.param.Name); });

// Four small boxes surround the origin and a fifth is out of reach. The query must drop the type
// that is not listed and the one that is too far, then give the rest in the order they were added.
TEST(PhysicsOverlap, ByObjectTypeReturnsListedTypesInCreationOrder)
{
    FCollisionTestScene Test;
    const FCollisionBodyHandle Pawn = Test.AddBox(FVector(30, 0, 0), FVector(20), ECC_Pawn, 3);
    // Within reach of the query box, but its type is left out of the list below, so it must not
    // appear.
    Test.AddBox(FVector(-30, 0, 0), FVector(20), ECC_PhysicsBody, 4);
    const FCollisionBodyHandle Static = Test.AddBox(FVector(0, 30, 0), FVector(20), ECC_WorldStatic, 5);
    Test.AddBox(FVector(500, 0, 0), FVector(20), ECC_WorldStatic, 6); // far away
    FCollisionBodyDesc Zone;
    Zone.Shape = FCollisionShape::MakeBox(FVector(20));
    Zone.Transform = FTransform(FVector(0, -30, 0));
    Zone.ObjectType = ECC_WorldDynamic;
    Zone.CollisionEnabled = ECollisionEnabled::QueryOnly;
    // The zone blocks nothing, yet it is expected in the results: a query by object type selects
    // on the body's type and not on a blocking response.
    Zone.Responses.SetAllChannels(ECR_Overlap);
    Zone.OwnerId = 7;
    const FCollisionBodyHandle Dynamic = Test.Scene.AddBody(Zone);

    const FCollisionObjectQueryParams Types{ECC_WorldStatic, ECC_WorldDynamic, ECC_Pawn};
    const FCollisionShape SwordBox = FCollisionShape::MakeBox(FVector(40, 40, 40));
    const FQuat Yawed(FVector::UpVector, FMath::DegreesToRadians(30.0));
    std::vector<FOverlapResult> Overlaps;
    ASSERT_TRUE(Test.Scene.OverlapMultiByObjectType(Overlaps, FVector::ZeroVector, Yawed, Types, SwordBox));
    // Pawn was added first, so it comes first although it is not the first type in the query's
    // list.
    EXPECT_EQ((std::vector<FCollisionBodyHandle>{Pawn, Static, Dynamic}), BodiesOf(Overlaps));
    EXPECT_EQ(3u, Overlaps[0].OwnerId);
    EXPECT_EQ(7u, Overlaps[2].OwnerId);

    // The last argument is an owner id to ignore. The box of type Pawn was added with owner 3, so
    // it drops out and the other two keep their order.
    FCollisionQueryParams IgnorePawn(FName("MorvekSwordSweep"), false, 3);
    ASSERT_TRUE(Test.Scene.OverlapMultiByObjectType(Overlaps, FVector::ZeroVector, Yawed, Types, SwordBox, IgnorePawn));
    EXPECT_EQ((std::vector<FCollisionBodyHandle>{Static, Dynamic}), BodiesOf(Overlaps));

    // Overlaps still holds two entries from the call before. A query that finds nothing must empty
    // it as well as return false.
    EXPECT_FALSE(Test.Scene.OverlapMultiByObjectType(Overlaps, FVector::ZeroVector, Yawed,
                                                     FCollisionObjectQueryParams(ECC_Vehicle), SwordBox));
    EXPECT_TRUE(Overlaps.empty());
}

// One body blocks, one overlaps and one ignores, and the query sphere of radius 40 reaches the
// place of all three. The ignoring body must be left out of the list entirely.
TEST(PhysicsOverlap, ByChannelSeparatesBlocksFromOverlaps)
{
    FCollisionTestScene Test;
    const FCollisionBodyHandle Blocking = Test.AddBox(FVector(30, 0, 0), FVector(20));
    FCollisionBodyDesc Zone;
    Zone.Shape = FCollisionShape::MakeSphere(20);
    Zone.Transform = FTransform(FVector(-30, 0, 0));
    Zone.Responses.SetAllChannels(ECR_Overlap);
    const FCollisionBodyHandle Overlapping = Test.Scene.AddBody(Zone);
    // The description is reused for a third body. The second keeps the overlap response it was
    // added with, so later edits here do not reach it.
    Zone.Responses.SetAllChannels(ECR_Ignore);
    Zone.Transform = FTransform(FVector(0, 30, 0));
    Test.Scene.AddBody(Zone);

    std::vector<FOverlapResult> Overlaps;
    // One blocking body is enough for a true result, while the list also carries the one that
    // merely overlaps.
    EXPECT_TRUE(Test.Scene.OverlapMultiByChannel(Overlaps, FVector::ZeroVector, FQuat::Identity, ECC_Pawn,
                                                 FCollisionShape::MakeSphere(40)));
    ASSERT_EQ(2u, Overlaps.size());
    EXPECT_EQ(Blocking, Overlaps[0].Body);
    EXPECT_TRUE(Overlaps[0].bBlockingHit);
    EXPECT_EQ(Overlapping, Overlaps[1].Body);
    EXPECT_FALSE(Overlaps[1].bBlockingHit);

    Test.Scene.RemoveBody(Blocking);
    // With the blocker gone the result turns false although the list is not empty, so callers who
    // want touches must look at the list.
    EXPECT_FALSE(Test.Scene.OverlapMultiByChannel(Overlaps, FVector::ZeroVector, FQuat::Identity, ECC_Pawn,
                                                  FCollisionShape::MakeSphere(40)));
    ASSERT_EQ(1u, Overlaps.size());
    EXPECT_EQ(Overlapping, Overlaps[0].Body);
}

// A mesh is a sheet without thickness, so a shape must cut its plane to be found. A sphere of
// radius 10 does so from height 5, but from 15 its lowest point stays 5 above.
TEST(PhysicsOverlap, FindsTriangleMeshSurfaces)
{
    FCollisionTestScene Test;
    Test.AddMesh(MakeQuadMesh(100), FTransform(FVector(0, 0, 0)));
    std::vector<FOverlapResult> Overlaps;
    EXPECT_TRUE(Test.Scene.OverlapMultiByChannel(Overlaps, FVector(0, 0, 5), FQuat::Identity, ECC_Pawn,
                                                 FCollisionShape::MakeSphere(10)));
    EXPECT_FALSE(Test.Scene.OverlapMultiByChannel(Overlaps, FVector(0, 0, 15), FQuat::Identity, ECC_Pawn,
                                                  FCollisionShape::MakeSphere(10)));
}
}
