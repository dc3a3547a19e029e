// Line traces against every body shape: where they hit and which way the surface faces.

#include "CollisionTestScene.h"

#include <cmath>

namespace
{
constexpr double DistanceTolerance = 0.05;
constexpr double NormalTolerance = 1e-3;

// One ray against one body. Rows with bHit false carry 0 and a zero vector in the last two fields,
// which the test never reads for them.
struct FTraceCase
{
    const char* Name;
    FCollisionShape Shape;
    FTransform Transform;
    FVector Start;
    FVector End;
    bool bHit;
    // Measured from Start along the ray, in world units, not as a fraction.
    double Distance;
    FVector ImpactNormal;
};

// Must stay above TraceCases: objects at namespace scope in one file are initialised in order of
// definition, and the yawed box row reads this value.
const double Sqrt2 = std::sqrt(2.0);

// Distances are worked out by hand. The yawed box has its corner at 50 * sqrt 2 = 70.71, so at Y =
// 20 its face is at X = -50.71, 149.29 from the start. The capsule's 88 includes its caps: centred
// at 100 its top is 188, and 400 - 188 = 212. In CapsuleScaled the radius takes the smaller
// sideways scale, 34 * 2 = 68; the half height, 88 * 0.5 = 44, is less than that, so the top is at
// 68. The cone loses 50 of radius over 100 of height, hence a side normal along (-2, 0, 1).
const FTraceCase TraceCases[] = {
    {"BoxFace", FCollisionShape::MakeBox(FVector(50)), FTransform(), FVector(-200, 0, 0), FVector(200, 0, 0), true,
     150.0, FVector(-1, 0, 0)},
    {"BoxTopFromAbove", FCollisionShape::MakeBox(FVector(50, 60, 70)), FTransform(FVector(10, 0, 0)),
     FVector(10, 5, 300), FVector(10, 5, -300), true, 230.0, FVector(0, 0, 1)},
    {"BoxMissedBeside", FCollisionShape::MakeBox(FVector(50)), FTransform(), FVector(-200, 60, 0),
     FVector(200, 60, 0), false, 0.0, FVector::ZeroVector},
    {"BoxTooShort", FCollisionShape::MakeBox(FVector(50)), FTransform(), FVector(-200, 0, 0), FVector(-60, 0, 0),
     false, 0.0, FVector::ZeroVector},
    // Turned 45 degrees: the ray at Y = 20 enters through the face whose normal is (-1, 1) / sqrt 2.
    {"BoxYawed45", FCollisionShape::MakeBox(FVector(50)), FTransform(YawQuat(45), FVector::ZeroVector),
     FVector(-200, 20, 0), FVector(200, 20, 0), true, 200.0 - (50.0 * Sqrt2 - 20.0),
     FVector(-1, 1, 0) / Sqrt2},
    // A long thin box turned 90 degrees lies along Y, so X meets its thin side.
    {"LongBoxYawed90", FCollisionShape::MakeBox(FVector(100, 20, 50)), FTransform(YawQuat(90), FVector::ZeroVector),
     FVector(-200, 0, 0), FVector(200, 0, 0), true, 180.0, FVector(-1, 0, 0)},
    {"BoxScaled", FCollisionShape::MakeBox(FVector(50)),
     FTransform(FQuat::Identity, FVector::ZeroVector, FVector(2, 1, 0.5)), FVector(-300, 0, 0),
     FVector(300, 0, 0), true, 200.0, FVector(-1, 0, 0)},
    {"SphereTop", FCollisionShape::MakeSphere(50), FTransform(), FVector(0, 0, 300), FVector(0, 0, -300), true,
     250.0, FVector(0, 0, 1)},
    {"SphereScaledUsesSmallestAxis", FCollisionShape::MakeSphere(50),
     FTransform(FQuat::Identity, FVector::ZeroVector, FVector(2, 1, 3)), FVector(-300, 0, 0), FVector(300, 0, 0),
     true, 250.0, FVector(-1, 0, 0)},
    {"CapsuleSide", FCollisionShape::MakeCapsule(34, 88), FTransform(FVector(0, 0, 100)), FVector(0, 200, 100),
     FVector(0, -200, 100), true, 166.0, FVector(0, 1, 0)},
    {"CapsuleTop", FCollisionShape::MakeCapsule(34, 88), FTransform(FVector(0, 0, 100)), FVector(0, 0, 400),
     FVector(0, 0, 0), true, 212.0, FVector(0, 0, 1)},
    {"CapsuleScaled", FCollisionShape::MakeCapsule(34, 88),
     FTransform(FQuat::Identity, FVector::ZeroVector, FVector(2, 3, 0.5)), FVector(0, 0, 300), FVector(0, 0, -300),
     true, 300.0 - 68.0, FVector(0, 0, 1)},
    {"CylinderSide", FCollisionShape::MakeCylinder(50, 50), FTransform(), FVector(-200, 0, 0), FVector(200, 0, 0),
     true, 150.0, FVector(-1, 0, 0)},
    {"CylinderTop", FCollisionShape::MakeCylinder(50, 50), FTransform(), FVector(30, 0, 200), FVector(30, 0, -200),
     true, 150.0, FVector(0, 0, 1)},
    // Half way up, the cone is half as wide as its base.
    {"ConeMiddle", FCollisionShape::MakeCone(50, 50), FTransform(), FVector(-200, 0, 0), FVector(200, 0, 0), true,
     175.0, FVector(-2, 0, 1) / std::sqrt(5.0)},
    {"ConeBase", FCollisionShape::MakeCone(50, 50), FTransform(), FVector(10, 0, -200), FVector(10, 0, 200), true,
     150.0, FVector(0, 0, -1)},
};

class LineTraceShapes : public ::testing::TestWithParam<FTraceCase>
{
};

// Every row gets a new scene holding just its own body, so a hit can come from nothing else and
// rows cannot affect each other.
TEST_P(LineTraceShapes, HitsAtExpectedDistanceAndNormal)
{
    const FTraceCase& Case = GetParam();
    FCollisionTestScene Test;
    const FCollisionBodyHandle Body = Test.Add(Case.Shape, Case.Transform);
    ASSERT_TRUE(Test.Scene.IsValid(Body));

    FHitResult Hit;
    const bool bHit = Test.Scene.LineTraceSingleByChannel(Hit, Case.Start, Case.End, ECC_Visibility);
    // Stops here on a mismatch, because the checks that follow depend on whether the ray was meant
    // to hit.
    ASSERT_EQ(Case.bHit, bHit);
    EXPECT_EQ(Case.bHit, Hit.bBlockingHit);
    // The trace ends are checked before the early return, so they must be filled in on a miss as
    // well.
    EXPECT_EQ(Case.Start, Hit.TraceStart);
    EXPECT_EQ(Case.End, Hit.TraceEnd);
    if (!Case.bHit)
    {
        // A miss reports the whole ray as travelled.
        EXPECT_FLOAT_EQ(1.f, Hit.Time);
        return;
    }
    const double Length = FVector::Dist(Case.Start, Case.End);
    EXPECT_NEAR(Case.Distance, Hit.Distance, DistanceTolerance);
    // Time is the fraction of the ray covered: BoxFace gives 150 / 400 = 0.375. Dividing the
    // tolerance by the length allows the same error in world units as the distance check.
    EXPECT_NEAR(Case.Distance / Length, Hit.Time, DistanceTolerance / Length);
    const FVector Expected = Case.Start + (Case.End - Case.Start) * (Case.Distance / Length);
    // A line has no thickness, so Location and ImpactPoint are the same point. For a sweep they
    // differ, as Location is then the centre of the moving shape.
    EXPECT_VECTOR_NEAR(Expected, Hit.Location, DistanceTolerance);
    EXPECT_VECTOR_NEAR(Expected, Hit.ImpactPoint, DistanceTolerance);
    EXPECT_VECTOR_NEAR(Case.ImpactNormal, Hit.ImpactNormal, NormalTolerance);
    EXPECT_VECTOR_NEAR(Case.ImpactNormal, Hit.Normal, NormalTolerance);
    EXPECT_EQ(Body, Hit.Body);
    EXPECT_FALSE(Hit.bStartPenetrating);
}

// The row's Name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Physics, LineTraceShapes, ::testing::ValuesIn(TraceCases),
                         [](const ::testing::TestParamInfo<FTraceCase>& Info) { return std::string(Info.param.Name); });

// ---- Triangle meshes ---------------------------------------------------------------------------

struct FMeshTraceCase
{
    const char* Name;
    FTransform Transform;
    FVector Start;
    FVector End;
    bool bHit;
    // Read only when bHit is true, like the normal below it.
    double Distance;
    FVector ImpactNormal;
};

// The quad reaches 100 from its centre on each side. OutsideTheQuad and ScaledWider fire the same
// ray at X = 150: it misses at scale 1 and hits at scale 2, where the edge is at 200. With the
// quad at Z = 10, the ray from 100 travels 90 and the one from -100 travels 110.
const FMeshTraceCase MeshCases[] = {
    {"FromAbove", FTransform(FVector(0, 0, 10)), FVector(10, 10, 100), FVector(10, 10, -100), true, 90.0,
     FVector(0, 0, 1)},
    {"FromBelowBothSidesCollide", FTransform(FVector(0, 0, 10)), FVector(10, 10, -100), FVector(10, 10, 100), true,
     110.0, FVector(0, 0, -1)},
    {"OutsideTheQuad", FTransform(FVector(0, 0, 10)), FVector(150, 10, 100), FVector(150, 10, -100), false, 0.0,
     FVector::ZeroVector},
    {"ScaledWider", FTransform(FQuat::Identity, FVector(0, 0, 10), FVector(2, 2, 1)), FVector(150, 10, 100),
     FVector(150, 10, -100), true, 90.0, FVector(0, 0, 1)},
    // Rolled 90 degrees about X the quad stands upright, facing along Y.
    {"Rolled", FTransform(FQuat(FVector::XAxisVector, FMath::DegreesToRadians(90.0)), FVector::ZeroVector),
     FVector(0, -200, 0), FVector(0, 200, 0), true, 200.0, FVector(0, -1, 0)},
};

class LineTraceMesh : public ::testing::TestWithParam<FMeshTraceCase>
{
};

// The body gets only a mesh and a default simple shape, and the trace passes no query parameters,
// so the default settings have to reach the triangles. The expected normal is on the side the ray
// comes from, whatever the winding.
TEST_P(LineTraceMesh, HitsEitherFaceWhereTheTrianglesAre)
{
    const FMeshTraceCase& Case = GetParam();
    FCollisionTestScene Test;
    const FCollisionBodyHandle Body = Test.AddMesh(MakeQuadMesh(100), Case.Transform);
    ASSERT_TRUE(Test.Scene.IsValid(Body));

    FHitResult Hit;
    ASSERT_EQ(Case.bHit, Test.Scene.LineTraceSingleByChannel(Hit, Case.Start, Case.End, ECC_Visibility));
    if (!Case.bHit)
        return;
    EXPECT_NEAR(Case.Distance, Hit.Distance, DistanceTolerance);
    EXPECT_VECTOR_NEAR(Case.ImpactNormal, Hit.ImpactNormal, NormalTolerance);
}

INSTANTIATE_TEST_SUITE_P(Physics, LineTraceMesh, ::testing::ValuesIn(MeshCases),
                         [](const ::testing::TestParamInfo<FMeshTraceCase>& Info) { return std::string(Info.param.Name); });

TEST(PhysicsMeshTrace, RotationTurnsLocalXTowardWorldY)
{
    // A quad standing 100 cm along local +X, facing it; a +90 degree yaw must carry it to world +Y.
    const std::vector<FVector> Vertices = {FVector(100, -50, -50), FVector(100, 50, -50), FVector(100, 50, 50),
                                           FVector(100, -50, 50)};
    const std::vector<int32> Indices = {0, 1, 2, 0, 2, 3};
    FCollisionTestScene Test;
    // Turned, the quad lies at Y = 100 and spans X from -50 to 50. A yaw applied the wrong way
    // round would put it at Y = -100, where the first ray cannot reach it.
    Test.AddMesh(FCollisionTriangleMesh::Create(Vertices, Indices), FTransform(YawQuat(90), FVector::ZeroVector));

    FHitResult Hit;
    ASSERT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(0, 300, 0), ECC_Visibility));
    EXPECT_NEAR(100.0, Hit.Distance, DistanceTolerance);
    // The expected point comes from the quaternion's own rotation, which ties the scene's use of a
    // transform to the math library's.
    EXPECT_VECTOR_NEAR(YawQuat(90).RotateVector(FVector(100, 0, 0)), Hit.ImpactPoint, DistanceTolerance);
    // Along +X the ray stays at Y = 0 and must find nothing; a hit would mean the mesh is still
    // where it stood unrotated.
    EXPECT_FALSE(Test.Scene.LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(300, 0, 0), ECC_Visibility));
}

TEST(PhysicsMeshTrace, FaceIndexNamesTheTriangleWhenAsked)
{
    FCollisionTestScene Test;
    Test.AddMesh(MakeQuadMesh(100), FTransform());
    // Triangle 0 is (0, 1, 2): below the diagonal y = x; triangle 1 above it.
    FCollisionQueryParams Params(FName("FaceTest"), true);
    FHitResult Hit;
    // Params is left out on purpose: without the request the index has to read INDEX_NONE, even
    // though a triangle was hit.
    ASSERT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector(50, -50, 50), FVector(50, -50, -50), ECC_Visibility));
    EXPECT_EQ(INDEX_NONE, Hit.FaceIndex);

    // The same ray at (50, -50) now has to name triangle 0, and the one at (-50, 50) triangle 1.
    // Both points are well away from the shared diagonal, where either answer could be given.
    Params.bReturnFaceIndex = true;
    ASSERT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector(50, -50, 50), FVector(50, -50, -50), ECC_Visibility,
                                                    Params));
    EXPECT_EQ(0, Hit.FaceIndex);
    ASSERT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector(-50, 50, 50), FVector(-50, 50, -50), ECC_Visibility,
                                                    Params));
    EXPECT_EQ(1, Hit.FaceIndex);
}

TEST(PhysicsMeshTrace, ComplexTracesReadTrianglesSimpleTracesTheShape)
{
    FCollisionTestScene Test;
    // A 100 cm box whose detailed surface is a quad at the box's mid height.
    Test.AddMesh(MakeQuadMesh(50, 0.0), FTransform(), FCollisionShape::MakeBox(FVector(50)));

    FHitResult Hit;
    FCollisionQueryParams Simple(FName("Simple"), false);
    ASSERT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 200), FVector(0, 0, -200), ECC_Visibility, Simple));
    // The box top is at 50 and the quad at 0, so the height of the hit tells which surface was
    // read.
    EXPECT_NEAR(50.0, Hit.ImpactPoint.Z, DistanceTolerance);

    FCollisionQueryParams Complex(FName("Complex"), true);
    ASSERT_TRUE(Test.Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 200), FVector(0, 0, -200), ECC_Visibility, Complex));
    EXPECT_NEAR(0.0, Hit.ImpactPoint.Z, DistanceTolerance);

    // Sweeps always use simple collision.
    ASSERT_TRUE(Test.Scene.SweepSingleByChannel(Hit, FVector(0, 0, 200), FVector(0, 0, -200), FQuat::Identity,
                                                ECC_Visibility, FCollisionShape::MakeSphere(10), Complex));
    // The sphere's centre stops one radius above the box top, 50 + 10 = 60, although Complex was
    // passed. Resting on the quad it would have stopped at 10.
    EXPECT_NEAR(60.0, Hit.Location.Z, DistanceTolerance);
}

// Create answers with null instead of a partial mesh. The four bad lists are empty, not a multiple
// of three, one past the last vertex (3 of 0 to 2) and negative; the same vertices with a good
// list then succeed, so the indices alone cause the refusals.
TEST(PhysicsMeshTrace, MalformedMeshesAreRejected)
{
    const std::vector<FVector> Vertices = {FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0)};
    EXPECT_EQ(nullptr, FCollisionTriangleMesh::Create(Vertices, std::vector<int32>{}));
    EXPECT_EQ(nullptr, FCollisionTriangleMesh::Create(Vertices, std::vector<int32>{0, 1}));
    EXPECT_EQ(nullptr, FCollisionTriangleMesh::Create(Vertices, std::vector<int32>{0, 1, 3}));
    EXPECT_EQ(nullptr, FCollisionTriangleMesh::Create(Vertices, std::vector<int32>{0, -1, 2}));
    const auto Mesh = FCollisionTriangleMesh::Create(Vertices, std::vector<int32>{0, 1, 2});
    ASSERT_NE(nullptr, Mesh);
    EXPECT_EQ(1, Mesh->GetNumTriangles());
    EXPECT_EQ(3, Mesh->GetNumVertices());
}

// ---- One body alone ----------------------------------------------------------------------------

TEST(PhysicsComponentTrace, TracesOnlyTheGivenBodyWhateverItsResponses)
{
    FCollisionTestScene Test;
    // The slab spans Z 40 to 60, so a query of the whole scene from Z = 320 would stop at 60. A
    // hit at 0 shows that only the shell was tested.
    Test.AddBox(FVector(0, 0, 50), FVector(100, 100, 10)); // a slab above the shell, in the way
    FCollisionBodyDesc Shell;
    Shell.ComplexMesh = MakeQuadMesh(100, 0.0);
    Shell.Responses.SetAllChannels(ECR_Ignore);
    // Collision is off and every channel ignored, so an ordinary channel trace has no reason to
    // report this body; a trace aimed at the body must do so regardless.
    Shell.CollisionEnabled = ECollisionEnabled::NoCollision;
    const FCollisionBodyHandle ShellBody = Test.Scene.AddBody(Shell);

    FHitResult Hit;
    FCollisionQueryParams Params(FName("CrabShellTop"), true);
    ASSERT_TRUE(Test.Scene.LineTraceComponent(Hit, ShellBody, FVector(10, 10, 320), FVector(10, 10, -200), Params));
    EXPECT_EQ(ShellBody, Hit.Body);
    EXPECT_NEAR(0.0, Hit.ImpactPoint.Z, DistanceTolerance);

    EXPECT_FALSE(Test.Scene.LineTraceComponent(Hit, ShellBody, FVector(500, 10, 320), FVector(500, 10, -200), Params));
    // Hit still holds the result of the successful trace above, so a miss has to clear it.
    EXPECT_FALSE(Hit.bBlockingHit);
    // This handle was never returned by AddBody; an unknown body counts as a miss.
    EXPECT_FALSE(Test.Scene.LineTraceComponent(Hit, FCollisionBodyHandle{7, 99}, FVector(0, 0, 1), FVector(0, 0, -1)));
}
}
