// Sweeps: where a moving shape stops, which way the surface faces, and starts inside geometry.

#include "CollisionTestScene.h"

#include <cmath>

namespace
{
// In centimetres, for positions, distances and depths.
constexpr double DistanceTolerance = 0.05;
// For the components of unit normals, which have no length unit and need a much tighter bound.
constexpr double NormalTolerance = 2e-3;

// One sweep through the room made by AddRoom, with the stop, contact and normal worked out by
// hand.
struct FSweepCase
{
    const char* Name;
    FCollisionShape Shape;
    FQuat Rotation;
    FVector Start;
    FVector End;
    // Where the shape's centre stops, the contact and the surface normal there.
    FVector StopLocation;
    FVector ImpactPoint;
    FVector ImpactNormal;
    // The shapes meet along a line or a face, so only the contact's depth (X) is fixed.
    bool bContactSpread = false;
};

// The room: a floor whose top is z = 0 and a wall whose face is x = 100.
void AddRoom(FCollisionTestScene& Test)
{
    // Boxes are given by centre and half size: -50 + 50 puts the floor's top at 0. The wall below
    // spans X 110 - 10 = 100 to 120 and stands on the floor up to Z 1000.
    Test.AddBox(FVector(0, 0, -50), FVector(1000, 1000, 50));
    Test.AddBox(FVector(110, 0, 500), FVector(10, 1000, 500));
}

// A stop is the face minus the shape's reach toward it: 100 - 10 = 90 for the sphere, 100 - 34 =
// 66 for the capsule, and a height of 88 above the floor. The diagonal sphere reaches X 90 halfway
// to 180, so its Y is half of 90, which is 45, and its contact lies straight ahead at (100, 45).
const FSweepCase SweepCases[] = {
    {"SphereIntoWall", FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(0, 0, 50), FVector(200, 0, 50),
     FVector(90, 0, 50), FVector(100, 0, 50), FVector(-1, 0, 0)},
    {"SphereOntoFloor", FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(0, 30, 100), FVector(0, 30, -100),
     FVector(0, 30, 10), FVector(0, 30, 0), FVector(0, 0, 1)},
    {"CapsuleOntoFloor", FCollisionShape::MakeCapsule(34, 88), FQuat::Identity, FVector(-200, 0, 300),
     FVector(-200, 0, 0), FVector(-200, 0, 88), FVector(-200, 0, 0), FVector(0, 0, 1)},
    {"CapsuleIntoWall", FCollisionShape::MakeCapsule(34, 88), FQuat::Identity, FVector(0, 0, 100),
     FVector(14, 0, 100) + FVector(100, 0, 0), FVector(66, 0, 100), FVector(100, 0, 100), FVector(-1, 0, 0), true},
    {"BoxIntoWall", FCollisionShape::MakeBox(FVector(10)), FQuat::Identity, FVector(0, 0, 50), FVector(200, 0, 50),
     FVector(90, 0, 50), FVector(100, 0, 50), FVector(-1, 0, 0), true},
    // Turned 45 degrees the box reaches 10 sqrt 2 ahead of its centre.
    {"YawedBoxIntoWall", FCollisionShape::MakeBox(FVector(10)), FQuat(FVector::UpVector, FMath::DegreesToRadians(45.0)),
     FVector(0, 0, 50), FVector(200, 0, 50), FVector(100 - 10 * std::sqrt(2.0), 0, 50), FVector(100, 0, 50),
     FVector(-1, 0, 0), true},
    {"DiagonalSphereIntoWall", FCollisionShape::MakeSphere(10), FQuat::Identity, FVector(0, 0, 50),
     FVector(180, 90, 50), FVector(90, 45, 50), FVector(100, 45, 50), FVector(-1, 0, 0)},
};

class SweepShapes : public ::testing::TestWithParam<FSweepCase>
{
};

// Checks one sweep in several ways, so that time, distance and location have to agree with each
// other and with the table.
TEST_P(SweepShapes, StopsAgainstTheFirstBlock)
{
    const FSweepCase& Case = GetParam();
    FCollisionTestScene Test;
    AddRoom(Test);

    FHitResult Hit;
    ASSERT_TRUE(Test.Scene.SweepSingleByChannel(Hit, Case.Start, Case.End, Case.Rotation, ECC_Pawn, Case.Shape));
    EXPECT_TRUE(Hit.bBlockingHit);
    EXPECT_FALSE(Hit.bStartPenetrating);
    const double Length = FVector::Dist(Case.Start, Case.End);
    const double Travel = FVector::Dist(Case.Start, Case.StopLocation);
    // Time is the fraction of the path covered: 90 of 200 gives 0.45 for the first case. The
    // tolerance is divided by the length as well, so it still stands for 0.05 cm.
    EXPECT_NEAR(Travel / Length, Hit.Time, DistanceTolerance / Length);
    EXPECT_NEAR(Travel, Hit.Distance, DistanceTolerance);
    EXPECT_VECTOR_NEAR(Case.StopLocation, Hit.Location, DistanceTolerance);
    EXPECT_VECTOR_NEAR(Case.ImpactNormal, Hit.ImpactNormal, NormalTolerance);
    // Against these flat faces the two normals are the same, so one expected value serves both.
    EXPECT_VECTOR_NEAR(Case.ImpactNormal, Hit.Normal, NormalTolerance);
    if (Case.bContactSpread)
    {
        EXPECT_NEAR(Case.ImpactPoint.X, Hit.ImpactPoint.X, DistanceTolerance);
    }
    else
    {
        EXPECT_VECTOR_NEAR(Case.ImpactPoint, Hit.ImpactPoint, DistanceTolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, SweepShapes, ::testing::ValuesIn(SweepCases),
                         [](const ::testing::TestParamInfo<FSweepCase>& Info) { return std::string(Info.param.Name); });

// The capsule moves away from the wall, with its bottom 12 cm above the floor. A miss must still
// fill the hit: time 1 and the end that was asked for.
TEST(PhysicsSweep, MissReportsNoHitAtTimeOne)
{
    FCollisionTestScene Test;
    AddRoom(Test);
    FHitResult Hit;
    EXPECT_FALSE(Test.Scene.SweepSingleByChannel(Hit, FVector(0, 0, 100), FVector(-300, 0, 100), FQuat::Identity,
                                                 ECC_Pawn, FCollisionShape::MakeCapsule(34, 88)));
    EXPECT_FALSE(Hit.bBlockingHit);
    EXPECT_FLOAT_EQ(1.f, Hit.Time);
    EXPECT_EQ(FVector(-300, 0, 100), Hit.TraceEnd);
}

TEST(PhysicsSweep, ZeroSizeShapeSweepsAsALine)
{
    FCollisionTestScene Test;
    AddRoom(Test);
    FHitResult Hit;
    // A default shape has no size, so nothing is taken off the distance and the location lies on
    // the wall's face at X 100.
    ASSERT_TRUE(Test.Scene.SweepSingleByChannel(Hit, FVector(0, 0, 50), FVector(200, 0, 50), FQuat::Identity, ECC_Pawn,
                                                FCollisionShape()));
    EXPECT_NEAR(100.0, Hit.Location.X, DistanceTolerance);
}

// ---- Starting inside or against geometry -------------------------------------------------------

TEST(PhysicsSweep, StartInsideReportsDepenetration)
{
    FCollisionTestScene Test;
    AddRoom(Test);
    // The capsule's bottom is 8 cm into the floor.
    const FVector Start(-300, 0, 80);
    FHitResult Hit;
    // The sweep runs level, along the floor, so the hit comes from the starting overlap and not
    // from the movement.
    ASSERT_TRUE(Test.Scene.SweepSingleByChannel(Hit, Start, Start + FVector(50, 0, 0), FQuat::Identity, ECC_Pawn,
                                                FCollisionShape::MakeCapsule(34, 88)));
    EXPECT_TRUE(Hit.bBlockingHit);
    EXPECT_TRUE(Hit.bStartPenetrating);
    // The hit counts as blocking but not as a valid blocking hit, because it began in penetration.
    // Movement code has to tell the two apart.
    EXPECT_FALSE(Hit.IsValidBlockingHit());
    EXPECT_FLOAT_EQ(0.f, Hit.Time);
    // Nothing was travelled, so the location is exactly the start, and depth and normal together
    // say how to get out.
    EXPECT_EQ(Start, Hit.Location);
    EXPECT_NEAR(8.0, Hit.PenetrationDepth, DistanceTolerance);
    EXPECT_VECTOR_NEAR(FVector(0, 0, 1), Hit.Normal, NormalTolerance);

    // Moving out along the normal by the depth leaves it free to move.
    const FVector Freed = Start + Hit.Normal * (Hit.PenetrationDepth + 0.1);
    EXPECT_FALSE(Test.Scene.SweepSingleByChannel(Hit, Freed, Freed + FVector(50, 0, 0), FQuat::Identity, ECC_Pawn,
                                                 FCollisionShape::MakeCapsule(34, 88)));
}

TEST(PhysicsSweep, StartInsideTheWallPushesOutOfTheNearerFace)
{
    FCollisionTestScene Test;
    AddRoom(Test);
    FHitResult Hit;
    // The sphere reaches X 110, which is 10 into the wall. Leaving through the near face takes 10
    // cm and through the far one 70, so the normal points to -X. The sweep already heads that way
    // and is reported all the same.
    ASSERT_TRUE(Test.Scene.SweepSingleByChannel(Hit, FVector(80, 0, 100), FVector(60, 0, 100), FQuat::Identity,
                                                ECC_Pawn, FCollisionShape::MakeSphere(30)));
    EXPECT_TRUE(Hit.bStartPenetrating);
    EXPECT_NEAR(10.0, Hit.PenetrationDepth, DistanceTolerance);
    EXPECT_VECTOR_NEAR(FVector(-1, 0, 0), Hit.Normal, NormalTolerance);
}

TEST(PhysicsSweep, StartInsideIsSkippedWhenInitialOverlapsAreOff)
{
    FCollisionTestScene Test;
    AddRoom(Test);
    FCollisionQueryParams Params;
    // Turns off the report of bodies that the shape overlaps at its start. The pose is the buried
    // one from the test above, where the same kind of sweep did hit.
    Params.bFindInitialOverlaps = false;
    FHitResult Hit;
    // Sliding along the floor it is buried in, with nothing else ahead.
    EXPECT_FALSE(Test.Scene.SweepSingleByChannel(Hit, FVector(-300, 0, 80), FVector(-250, 0, 80), FQuat::Identity,
                                                 ECC_Pawn, FCollisionShape::MakeCapsule(34, 88), Params));
}

// Touching must not count as penetrating. Otherwise a shape that has landed could not move on from
// where its own sweep left it.
TEST(PhysicsSweep, ShapeRestingOnTheFloorSlidesFreelyAndIsStoppedGoingDown)
{
    FCollisionTestScene Test;
    AddRoom(Test);
    const FCollisionShape Capsule = FCollisionShape::MakeCapsule(34, 88);
    FHitResult Landing;
    ASSERT_TRUE(Test.Scene.SweepSingleByChannel(Landing, FVector(-300, 0, 200), FVector(-300, 0, 0), FQuat::Identity,
                                                ECC_Pawn, Capsule));
    // Taken from the sweep and not written as 88, so the test starts from the exact resting place
    // the scene hands out.
    const FVector Rest = Landing.Location;

    FHitResult Hit;
    EXPECT_FALSE(Test.Scene.SweepSingleByChannel(Hit, Rest, Rest + FVector(-100, 0, 0), FQuat::Identity, ECC_Pawn,
                                                 Capsule))
        << "blocked at " << Hit.Time << (Hit.bStartPenetrating ? " (start penetrating)" : "");
    EXPECT_FALSE(Test.Scene.SweepSingleByChannel(Hit, Rest, Rest + FVector(0, 0, 50), FQuat::Identity, ECC_Pawn, Capsule));
    // Going down is blocked almost at once, with time near 0, but as an ordinary hit and not as a
    // start inside.
    ASSERT_TRUE(Test.Scene.SweepSingleByChannel(Hit, Rest, Rest + FVector(0, 0, -10), FQuat::Identity, ECC_Pawn, Capsule));
    EXPECT_FALSE(Hit.bStartPenetrating);
    EXPECT_NEAR(0.0, Hit.Time, 0.01);
}

// ---- Meshes, responses and multi sweeps --------------------------------------------------------

TEST(PhysicsSweep, CapsuleLandsOnATriangleMeshFromEitherSide)
{
    // The sheet lies at Z 50 and the capsule reaches 88 up and down. It stops at 50 + 88 = 138
    // from above and at 50 - 88 = -38 from below.
    FCollisionTestScene Test;
    Test.AddMesh(MakeQuadMesh(200), FTransform(FVector(0, 0, 50)));
    const FCollisionShape Capsule = FCollisionShape::MakeCapsule(34, 88);
    FHitResult Hit;
    ASSERT_TRUE(Test.Scene.SweepSingleByChannel(Hit, FVector(20, 0, 300), FVector(20, 0, 0), FQuat::Identity, ECC_Pawn,
                                                Capsule));
    EXPECT_NEAR(138.0, Hit.Location.Z, DistanceTolerance);
    EXPECT_VECTOR_NEAR(FVector(0, 0, 1), Hit.ImpactNormal, NormalTolerance);

    ASSERT_TRUE(Test.Scene.SweepSingleByChannel(Hit, FVector(20, 0, -200), FVector(20, 0, 100), FQuat::Identity,
                                                ECC_Pawn, Capsule));
    EXPECT_NEAR(-38.0, Hit.Location.Z, DistanceTolerance);
    // The normal is turned to face the side the capsule came from, so one triangle gives opposite
    // normals for the two sweeps.
    EXPECT_VECTOR_NEAR(FVector(0, 0, -1), Hit.ImpactNormal, NormalTolerance);

    // Cutting through the sheet at the start is a start inside it.
    ASSERT_TRUE(Test.Scene.SweepSingleByChannel(Hit, FVector(20, 0, 80), FVector(60, 0, 80), FQuat::Identity, ECC_Pawn,
                                                Capsule));
    EXPECT_TRUE(Hit.bStartPenetrating);
    // Centred at 80, the capsule's bottom is at -8, so lifting it clear of the sheet takes 58.
    // Pushing it down would take 168 - 50 = 118, so up is the shorter way out.
    EXPECT_NEAR(58.0, Hit.PenetrationDepth, DistanceTolerance);
    EXPECT_VECTOR_NEAR(FVector(0, 0, 1), Hit.Normal, NormalTolerance);
}

TEST(PhysicsSweep, MultiSweepListsTouchesThenTheBlock)
{
    FCollisionTestScene Test;
    FCollisionBodyDesc Zone;
    Zone.Shape = FCollisionShape::MakeBox(FVector(10, 100, 100));
    Zone.Transform = FTransform(FVector(50, 0, 0));
    Zone.Responses.SetAllChannels(ECR_Overlap);
    const FCollisionBodyHandle Touch = Test.Scene.AddBody(Zone);
    Zone.Transform = FTransform(FVector(0, 0, 0)); // already around the start
    // Added after the other zone but expected before it, since results are sorted along the path
    // and this one is met at time 0.
    const FCollisionBodyHandle StartTouch = Test.Scene.AddBody(Zone);
    const FCollisionBodyHandle Wall = Test.AddBox(FVector(200, 0, 0), FVector(10, 100, 100));

    std::vector<FHitResult> Hits;
    ASSERT_TRUE(Test.Scene.SweepMultiByChannel(Hits, FVector(0, 0, 0), FVector(400, 0, 0), FQuat::Identity, ECC_Pawn,
                                               FCollisionShape::MakeSphere(20)));
    ASSERT_EQ(3u, Hits.size());
    EXPECT_EQ(StartTouch, Hits[0].Body);
    // A touch can also start in penetration. It is flagged as such but still does not block, and
    // the sweep goes on.
    EXPECT_TRUE(Hits[0].bStartPenetrating);
    EXPECT_FALSE(Hits[0].bBlockingHit);
    EXPECT_EQ(Touch, Hits[1].Body);
    // The zone's near face is at 50 - 10 = 40, less the radius of 20. The wall works out the same
    // way: 200 - 10 - 20 = 170.
    EXPECT_NEAR(20.0, Hits[1].Location.X, DistanceTolerance);
    EXPECT_EQ(Wall, Hits[2].Body);
    EXPECT_TRUE(Hits[2].bBlockingHit);
    EXPECT_NEAR(170.0, Hits[2].Location.X, DistanceTolerance);

    // The single sweep passes the touches and stops at the wall.
    FHitResult Hit;
    ASSERT_TRUE(Test.Scene.SweepSingleByChannel(Hit, FVector(0, 0, 0), FVector(400, 0, 0), FQuat::Identity, ECC_Pawn,
                                                FCollisionShape::MakeSphere(20)));
    EXPECT_EQ(Wall, Hit.Body);
}

TEST(PhysicsSweep, PawnOnlyBlockerStopsPawnsAndLetsOtherChannelsThrough)
{
    FCollisionTestScene Test;
    FCollisionBodyDesc Shield;
    Shield.Shape = FCollisionShape::MakeBox(FVector(10, 100, 100));
    Shield.Transform = FTransform(FVector(100, 0, 0));
    Shield.ObjectType = ECC_WorldDynamic;
    // Clears all channels before the next line opens one; in the opposite order the Pawn block
    // would be lost.
    Shield.Responses.SetAllChannels(ECR_Ignore);
    Shield.Responses.SetResponse(ECC_Pawn, ECR_Block);
    Test.Scene.AddBody(Shield);

    FHitResult Hit;
    EXPECT_TRUE(Test.Scene.SweepSingleByChannel(Hit, FVector::ZeroVector, FVector(300, 0, 0), FQuat::Identity, ECC_Pawn,
                                                FCollisionShape::MakeCapsule(34, 88)));
    // The same path on the Camera channel goes through. The sphere is smaller than the capsule but
    // would still meet the wall, so the channel makes the difference.
    EXPECT_FALSE(Test.Scene.SweepSingleByChannel(Hit, FVector::ZeroVector, FVector(300, 0, 0), FQuat::Identity,
                                                 ECC_Camera, FCollisionShape::MakeSphere(10)));
    EXPECT_FALSE(Test.Scene.LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(300, 0, 0), ECC_Visibility));
}

// ---- Lines that start inside -------------------------------------------------------------------

TEST(PhysicsTraceStart, LineStartingInsideASolidHitsAtOnce)
{
    const FCollisionShape Shapes[] = {FCollisionShape::MakeBox(FVector(50)), FCollisionShape::MakeSphere(50),
                                      FCollisionShape::MakeCapsule(40, 60), FCollisionShape::MakeCylinder(50, 50)};
    for (const FCollisionShape& Shape : Shapes)
    {
        // A new scene per shape, so the line cannot start inside a solid left over from the round
        // before.
        FCollisionTestScene Test;
        Test.Add(Shape, FTransform(FVector(0, 0, 0)));
        FHitResult Hit;
        ASSERT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 10), FVector(0, 0, -200), ECC_Visibility))
            << int(Shape.ShapeType);
        EXPECT_TRUE(Hit.bStartPenetrating) << int(Shape.ShapeType);
        EXPECT_FLOAT_EQ(0.f, Hit.Time);
        // A line that starts inside has crossed no surface, so the normal points back against its
        // direction: it runs down, and the normal points up. It is not the shortest way out, which
        // for the capsule would be sideways.
        EXPECT_VECTOR_NEAR(FVector(0, 0, 1), Hit.Normal, NormalTolerance);
    }
}
}

namespace
{
// A floor of ten 100 cm boxes side by side with no gap, and a wall at the far end.
TEST(PhysicsSweepSeams, RestingCapsuleSlidesAcrossBoxSeamsUntilTheWall)
{
    FCollisionTestScene Test;
    // Centres at 0 to 900 with half size 50 make a level floor from X -50 to 950, with its top at
    // Z 0. The wall's face is at 1000 - 50 = 950, right where the floor ends.
    for (int32 I = 0; I < 10; ++I)
        Test.AddBox(FVector(I * 100.0, 0, -50), FVector(50));
    const FCollisionBodyHandle Wall = Test.AddBox(FVector(1000, 0, 100), FVector(50, 50, 100));
    const FCollisionShape Capsule = FCollisionShape::MakeCapsule(34, 88);

    FHitResult Hit;
    ASSERT_TRUE(Test.Scene.SweepSingleByChannel(Hit, FVector(0, 0, 200), FVector(0, 0, 0), FQuat::Identity, ECC_Pawn,
                                                Capsule));
    FVector Location = Hit.Location;
    int32 Steps = 0;
    // Bounds the walk: 200 steps of 7.3 cm make 1460 cm, more than the 916 to the wall, so a
    // capsule that is not stopped still ends the loop.
    while (Steps++ < 200)
    {
        // 7.3 does not divide the box size of 100, so the steps meet the seams at varying offsets.
        const FVector Next = Location + FVector(7.3, 0, 0);
        if (Test.Scene.SweepSingleByChannel(Hit, Location, Next, FQuat::Identity, ECC_Pawn, Capsule))
            break;
        // The capsule takes over the planned end as it is and is not dropped onto the floor again,
        // so it stays at its first resting height all the way.
        Location = Next;
    }
    // Hit is left over from the sweep that ended the loop. A catch on a seam would leave a floor
    // box here instead of the wall.
    EXPECT_EQ(Wall, Hit.Body) << "stopped at x = " << Hit.Location.X;
    EXPECT_NEAR(950.0 - 34.0, Hit.Location.X, 0.05);
    EXPECT_VECTOR_NEAR(FVector(-1, 0, 0), Hit.ImpactNormal, 1e-3);
}

TEST(PhysicsSweepSeams, RestingCapsuleSlidesAcrossMeshTriangleEdges)
{
    // A strip of 20 quads (40 triangles) along X.
    std::vector<FVector> Vertices;
    std::vector<int32> Indices;
    for (int32 I = 0; I <= 20; ++I)
    {
        // Vertices go in pairs, so even indices lie on the Y -100 edge and odd ones on the Y 100
        // edge.
        Vertices.push_back(FVector(I * 50.0, -100, 0));
        Vertices.push_back(FVector(I * 50.0, 100, 0));
    }
    for (int32 I = 0; I < 20; ++I)
    {
        // First vertex of quad I. For I = 1 it is 2, and the triangles are (2, 4, 5) and (2, 5,
        // 3), which share the diagonal from 2 to 5. Neighbouring quads share a pair of vertices,
        // so there is no gap.
        const int32 A = 2 * I;
        Indices.insert(Indices.end(), {A, A + 2, A + 3, A, A + 3, A + 1});
    }
    FCollisionTestScene Test;
    Test.AddMesh(FCollisionTriangleMesh::Create(Vertices, Indices), FTransform());
    const FCollisionShape Capsule = FCollisionShape::MakeCapsule(34, 88);

    FHitResult Hit;
    ASSERT_TRUE(Test.Scene.SweepSingleByChannel(Hit, FVector(40, 0, 200), FVector(40, 0, 0), FQuat::Identity, ECC_Pawn,
                                                Capsule));
    const FVector Rest = Hit.Location;
    EXPECT_NEAR(88.0, Rest.Z, 0.05);
    // The last start is near X 836, well inside the strip's 1000 cm, so the capsule does not run
    // off the end.
    for (double X = 0; X < 800; X += 7.3)
    {
        // Offset from the one resting place and not from the last sweep, so a blocked step does
        // not change where the later ones start.
        const FVector Start = Rest + FVector(X, 0, 0);
        // The 3 cm sideways makes the path slant, so the capsule crosses the cross edges and
        // diagonals at an angle, at the height where it rests on them.
        EXPECT_FALSE(Test.Scene.SweepSingleByChannel(Hit, Start, Start + FVector(7.3, 3, 0), FQuat::Identity, ECC_Pawn,
                                                     Capsule))
            << "blocked at x = " << Start.X << (Hit.bStartPenetrating ? " (start penetrating)" : "");
    }
}
}
