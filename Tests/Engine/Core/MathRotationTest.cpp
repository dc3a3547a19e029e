/*
 * Pins the sign and order conventions of rotators, quaternions, matrices and transforms by
 * checking them against hand-worked directions and against each other. One table of sample
 * rotators drives the conversion and composition tests, and small helpers compare results within a
 * tolerance and print both sides on failure. Later tests build frames from axes, find arcs between
 * vectors, interpolate, compose parent and child transforms, and check camera projections.
 * Quaternion products apply the right operand first, whereas transform and matrix products apply
 * the left one first, and both orders are fixed here.
 */
#include "Core/Math/MathTypes.h"

#include <gtest/gtest.h>

namespace
{
constexpr double Tol = 1e-9;

// Angles are listed as pitch, yaw, roll in degrees. The set includes both poles, a near-pole pitch
// of 89, and yaw or roll at the 180 seam, where conversions back to angles are most delicate.
const FRotator SampleRotators[] = {
    {0, 0, 0},    {0, 90, 0},   {0, -90, 0},   {90, 0, 0},   {-90, 0, 0},   {0, 0, 90},     {30, 60, 0},
    {-45, 170, 20}, {10, -120, -75}, {89, 10, 5}, {-60, 180, 179}, {45, 100, -30}, {0, 180, 0}, {15, 45, 180},
};

::testing::AssertionResult VectorNear(const FVector& A, const FVector& B, double Tolerance = Tol)
{
    // An AssertionResult rather than a bool lets EXPECT_TRUE print the two vectors when they
    // differ.
    if (A.Equals(B, Tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << A.ToString() << " vs " << B.ToString();
}

::testing::AssertionResult SameRotation(const FQuat& A, const FQuat& B, double Tolerance = 1e-9)
{
    if (A.Equals(B, Tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << A.ToString() << " vs " << B.ToString();
}

// Unit lengths and right angles alone would also accept a mirrored frame. X ^ Y == Z rejects it,
// because a left-handed frame gives -Z, and it also makes X perpendicular to Z.
bool IsRightHandedOrthonormal(const FMatrix& M)
{
    const FVector X = M.GetScaledAxis(EAxis::X), Y = M.GetScaledAxis(EAxis::Y), Z = M.GetScaledAxis(EAxis::Z);
    return FMath::IsNearlyEqual(X.Size(), 1.0, 1e-9) && FMath::IsNearlyEqual(Y.Size(), 1.0, 1e-9) &&
        FMath::IsNearlyEqual(Z.Size(), 1.0, 1e-9) && FMath::IsNearlyZero(X | Y, 1e-9) && FMath::IsNearlyZero(Y | Z, 1e-9) &&
        (X ^ Y).Equals(Z, 1e-9);
}
}

TEST(MathRotation, RotatorDirectionsFollowTheWorldAxes)
{
    struct FCase { FRotator Rot; FVector Forward, Right, Up; };
    // Rows give the rotator, then where its local X, Y and Z axes end up in world space.
    const FCase Cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 90, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},   // yaw 90 looks along +Y
        {{0, -90, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  // the side camera looks along -Y, +X on its right
        {{0, 180, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{90, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},   // pitch 90 looks straight up
        {{-90, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {{0, 0, 90}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   // roll 90 drops the right side; a plane faces +Y
        {{90, 90, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
    };
    for (const FCase& C : Cases)
    {
        // The same rotation is read through the rotator, the quaternion and the matrix, so a sign
        // slip in one route shows up against the table.
        const FQuat Q(C.Rot);
        EXPECT_TRUE(VectorNear(C.Rot.Vector(), C.Forward)) << C.Rot.ToString();
        EXPECT_TRUE(VectorNear(Q.GetForwardVector(), C.Forward)) << C.Rot.ToString();
        EXPECT_TRUE(VectorNear(Q.GetRightVector(), C.Right)) << C.Rot.ToString();
        EXPECT_TRUE(VectorNear(Q.GetUpVector(), C.Up)) << C.Rot.ToString();
        const FRotationMatrix M(C.Rot);
        EXPECT_TRUE(VectorNear(M.GetScaledAxis(EAxis::Y), C.Right)) << C.Rot.ToString();
        EXPECT_TRUE(VectorNear(C.Rot.RotateVector(FVector(0, 0, 1)), C.Up)) << C.Rot.ToString();
    }
    // Pitch 45 at yaw 90 looks up and to +Y.
    EXPECT_TRUE(VectorNear(FRotator(45, 90, 0).Vector(), FVector(0, std::sqrt(0.5), std::sqrt(0.5))));
}

TEST(MathRotation, RotatorIsYawAfterPitchAfterRoll)
{
    for (const FRotator& R : SampleRotators)
    {
        const FQuat Yaw(FVector::UpVector, FMath::DegreesToRadians(R.Yaw));
        // A positive turn about +Y takes +X toward -Z, but positive pitch must look up, so the
        // angle is negated.
        const FQuat Pitch(FVector::RightVector, -FMath::DegreesToRadians(R.Pitch));
        // A positive turn about +X lifts +Y toward +Z, but positive roll drops the right side, so
        // this angle is negated too.
        const FQuat Roll(FVector::ForwardVector, -FMath::DegreesToRadians(R.Roll));
        // The rightmost factor acts first: roll, then pitch, then yaw.
        EXPECT_TRUE(SameRotation(FQuat(R), Yaw * Pitch * Roll)) << R.ToString();
        EXPECT_NEAR(FQuat(R).Size(), 1.0, 1e-12);
    }
}

TEST(MathRotation, RotatorQuatRoundTrips)
{
    for (const FRotator& R : SampleRotators)
    {
        const FQuat Q(R);
        const FRotator Back = Q.Rotator();
        // Rotations are compared before angles, because different angle triples can describe the
        // same rotation.
        EXPECT_TRUE(SameRotation(FQuat(Back), Q)) << R.ToString() << " -> " << Back.ToString();
        EXPECT_GE(Back.Pitch, -90.0);
        EXPECT_LE(Back.Pitch, 90.0);
        // Away from straight up or down the angles themselves come back.
        if (std::fabs(R.Pitch) < 89.0)
        {
            // The sample with pitch 89 is left out by the strict comparison. Near a pole, yaw and
            // roll turn about almost the same line, so small rounding errors grow in the angles.
            EXPECT_TRUE(Back.Equals(R, 1e-7)) << R.ToString() << " -> " << Back.ToString();
        }
        EXPECT_TRUE(FRotator(Q).Equals(Back, 1e-12));
        EXPECT_TRUE(FRotationMatrix(R).Rotator().Equals(Back, 1e-7)) << R.ToString();
        EXPECT_TRUE(SameRotation(FRotationMatrix(R).ToQuat(), Q)) << R.ToString();
        const FVector V(3, -7, 11);
        EXPECT_TRUE(VectorNear(R.UnrotateVector(R.RotateVector(V)), V));
        // Negating the three angles is not an inverse in general, since the turns must also be
        // undone in reverse order.
        EXPECT_TRUE(VectorNear(R.GetInverse().RotateVector(R.RotateVector(V)), V, 1e-7));
        EXPECT_TRUE(SameRotation(FQuat::MakeFromEuler(Q.Euler()), Q));
    }
    // Straight up keeps the heading in yaw and leaves roll at 0.
    const FRotator Up = FQuat(FRotator(90, 30, 0)).Rotator();
    // At pitch 90 or -90, yaw and roll share one axis and the quaternion holds just their
    // combination, so the conversion has to choose how to split it.
    EXPECT_NEAR(Up.Pitch, 90, 1e-7);
    EXPECT_NEAR(Up.Yaw, 30, 1e-7);
    EXPECT_NEAR(Up.Roll, 0, 1e-7);
    const FRotator Down = FQuat(FRotator(-90, -40, 0)).Rotator();
    EXPECT_NEAR(Down.Yaw, -40, 1e-7);
    EXPECT_NEAR(Down.Roll, 0, 1e-7);
}

TEST(MathRotation, RotatorNormalizationAndEquality)
{
    // Normalized angles lie above -180 and up to 180: -540 is a half turn and comes out as 180,
    // not -180.
    EXPECT_EQ(FRotator(270, -540, 360).GetNormalized(), FRotator(-90, 180, 0));
    // Denormalized angles lie from 0 up to but not including 360, so 450 becomes 90 and -1 becomes
    // 359.
    EXPECT_EQ(FRotator(-90, 450, -1).GetDenormalized(), FRotator(270, 90, 359));
    // Equality works on the wrapped difference, so whole turns do not count.
    EXPECT_TRUE(FRotator(0, 360, 0).Equals(FRotator(0, 0, 0)));
    EXPECT_TRUE(FRotator(0, -180, 0).Equals(FRotator(0, 180, 0)));
    EXPECT_FALSE(FRotator(0, 1, 0).Equals(FRotator(0, 0, 0)));
    EXPECT_TRUE(FRotator(0, 720, -360).IsNearlyZero());
}

TEST(MathRotation, VectorToRotation)
{
    struct FCase { FVector Dir; FRotator Rot; };
    // The directions need not be unit length. For (1, 1, sqrt(2)) the horizontal length is also
    // sqrt(2), so pitch is 45, and equal X and Y give yaw 45.
    const FCase Cases[] = {
        {{1, 0, 0}, {0, 0, 0}},     {{0, 1, 0}, {0, 90, 0}},    {{0, -1, 0}, {0, -90, 0}},
        {{-1, 0, 0}, {0, 180, 0}},  {{0, 0, 1}, {90, 0, 0}},    {{1, 1, std::sqrt(2.0)}, {45, 45, 0}},
        {{3, 0, -3}, {-45, 0, 0}},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_TRUE(C.Dir.Rotation().Equals(C.Rot, 1e-9)) << C.Dir.ToString();
        // This looks at the forward axis alone, so roll about it is not covered here.
        EXPECT_TRUE(VectorNear(C.Dir.ToOrientationQuat().GetForwardVector(), C.Dir.GetSafeNormal()));
    }
}

TEST(MathRotation, RotationFromAxes)
{
    struct FCase { FMatrix M; FRotator Expected; };
    // The first letter in each name is the axis taken as given, and the second is a hint that is
    // straightened to be perpendicular. With X = (0, 1, 0) and Z hint (0, 0.3, 1), the 0.3 along X
    // is dropped and the frame is plain yaw 90.
    const FCase Cases[] = {
        {FRotationMatrix::MakeFromX({0, 1, 0}), {0, 90, 0}},
        {FRotationMatrix::MakeFromX({0, -5, 0}), {0, -90, 0}},
        {FRotationMatrix::MakeFromX({1, 0, 1}), {45, 0, 0}},
        {FRotationMatrix::MakeFromX({-1, 0, 0}), {0, 180, 0}},
        {FRotationMatrix::MakeFromXZ({1, 0, 0}, {0, -1, 0}), {0, 0, -90}},
        {FRotationMatrix::MakeFromXZ({0, 1, 0}, {0, 0.3, 1}), {0, 90, 0}},
        {FRotationMatrix::MakeFromZX({0, 0, 1}, {0, 1, 0.2}), {0, 90, 0}},
        {FRotationMatrix::MakeFromZX({0, 0, 1}, {-1, 0, 0}), {0, 180, 0}},
        {FRotationMatrix::MakeFromXY({0, 1, 0}, {-1, 0, 0}), {0, 90, 0}},
        {FRotationMatrix::MakeFromYZ({-1, 0, 0}, {0, 0, 1}), {0, 90, 0}},
        {FRotationMatrix::MakeFromZY({0, 0, 1}, {0, 1, 0}), {0, 0, 0}},
        {FRotationMatrix::MakeFromYX({0, 1, 0}, {1, 0, 0}), {0, 0, 0}},
        {FRotationMatrix::MakeFromZ({0, 0, 1}), {0, 0, 0}},
        {FRotationMatrix::MakeFromY({0, 1, 0}), {0, 0, 0}},
        {FRotationMatrix::MakeFromY({1, 0, 0}), {0, -90, 0}},
    };
    for (size_t I = 0; I < std::size(Cases); ++I)
    {
        // The frame is checked first, since angles read from a skewed or mirrored matrix would
        // mean little.
        EXPECT_TRUE(IsRightHandedOrthonormal(Cases[I].M)) << "case " << I;
        EXPECT_TRUE(Cases[I].M.Rotator().Equals(Cases[I].Expected, 1e-7)) << "case " << I << ": " << Cases[I].M.Rotator().ToString();
    }

    // The first axis is kept exactly; the second stays in the plane of both; degenerate pairs still make a frame.
    const FVector Pairs[][2] = {{{1, 2, 3}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, 1}}, {{0, 0, -2}, {1, 0, 0}}, {{0.3, -0.2, 0.9}, {5, 1, 0}},
                                {{1, 0, 0}, {-3, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}};
    for (const auto& P : Pairs)
    {
        const FVector A = P[0], B = P[1];
        const FMatrix XZ = FRotationMatrix::MakeFromXZ(A, B);
        const FMatrix ZX = FRotationMatrix::MakeFromZX(A, B);
        const FMatrix X = FRotationMatrix::MakeFromX(A);
        // A zero axis has no direction to compare with. The builders above still run on it, so
        // they must cope with the input, but their results are not examined.
        if (A.IsZero())
            continue;
        EXPECT_TRUE(IsRightHandedOrthonormal(XZ)) << A.ToString() << B.ToString();
        EXPECT_TRUE(IsRightHandedOrthonormal(ZX)) << A.ToString() << B.ToString();
        EXPECT_TRUE(IsRightHandedOrthonormal(X)) << A.ToString();
        EXPECT_TRUE(VectorNear(XZ.GetScaledAxis(EAxis::X), A.GetSafeNormal()));
        EXPECT_TRUE(VectorNear(ZX.GetScaledAxis(EAxis::Z), A.GetSafeNormal()));
        EXPECT_TRUE(VectorNear(X.GetScaledAxis(EAxis::X), A.GetSafeNormal()));
        const FVector Normal = A ^ B;
        // Parallel, opposite or zero pairs have no cross product and so no common plane to test
        // against.
        if (Normal.SizeSquared() > 1e-6)
        {
            // Being perpendicular to A ^ B puts the derived axis in the plane of A and B. The
            // positive dot products then show it points to B's side and is not flipped.
            EXPECT_NEAR(XZ.GetScaledAxis(EAxis::Z) | Normal, 0.0, 1e-9);
            EXPECT_GT(XZ.GetScaledAxis(EAxis::Z) | B, 0.0);
            EXPECT_GT(ZX.GetScaledAxis(EAxis::X) | B, 0.0);
        }
    }
    // Only an X axis: no roll, the right axis stays level.
    EXPECT_NEAR(FRotationMatrix::MakeFromX({1, 2, 3}).GetScaledAxis(EAxis::Y).Z, 0.0, 1e-12);
}

TEST(MathRotation, FindBetween)
{
    EXPECT_TRUE(SameRotation(FQuat::FindBetweenNormals({1, 0, 0}, {0, 1, 0}), FQuat(FRotator(0, 90, 0))));
    // Lengths 5 and 2 must not matter: +X onto +Z is a pitch of 90 either way.
    EXPECT_TRUE(SameRotation(FQuat::FindBetweenVectors({5, 0, 0}, {0, 0, 2}), FQuat(FRotator(90, 0, 0))));
    // A zero vector has no direction, so no turn is made.
    EXPECT_TRUE(SameRotation(FQuat::FindBetween({0, 0, 0}, {1, 0, 0}), FQuat::Identity));
    const FVector Pairs[][2] = {{{1, 0, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, 0, -1}}, {{1, 2, 3}, {-3, 1, 0.5}}, {{0, 1, 0}, {0, -1, 0}},
                                {{1, 1, 0}, {1, 1, 0.001}}};
    // For exactly opposite vectors the cross product vanishes and many half turns are equally
    // short, so a perpendicular axis has to be picked. The last pair is almost parallel, where the
    // cross product is tiny.
    for (const auto& P : Pairs)
    {
        const FQuat Q = FQuat::FindBetweenVectors(P[0], P[1]);
        EXPECT_NEAR(Q.Size(), 1.0, 1e-12);
        EXPECT_TRUE(VectorNear(Q.RotateVector(P[0].GetSafeNormal()), P[1].GetSafeNormal())) << P[0].ToString() << " -> " << P[1].ToString();
        // Both functions must agree on the opposite pairs too, which means choosing the same
        // fallback axis.
        EXPECT_TRUE(SameRotation(FQuat::FindBetweenNormals(P[0].GetSafeNormal(), P[1].GetSafeNormal()), Q, 1e-7));
    }
    // The shortest arc turns about the common normal only.
    const FQuat Q = FQuat::FindBetweenNormals({1, 0, 0}, FVector(1, 1, 0).GetSafeNormal());
    EXPECT_TRUE(VectorNear(Q.GetRotationAxis(), {0, 0, 1}));
    EXPECT_NEAR(FMath::RadiansToDegrees(Q.GetAngle()), 45, 1e-9);
}

TEST(MathRotation, QuatCompositionAndSlerp)
{
    const FQuat A(FRotator(10, 40, -20)), B(FRotator(-30, 120, 60));
    const FVector V(1, -2, 5);
    // Multiplying A * B rotates by B first and then by A.
    EXPECT_TRUE(VectorNear((A * B).RotateVector(V), A.RotateVector(B.RotateVector(V))));
    EXPECT_TRUE(VectorNear(A.Inverse().RotateVector(A.RotateVector(V)), V));
    EXPECT_TRUE(VectorNear(A.UnrotateVector(V), A.Inverse() * V));
    EXPECT_TRUE(SameRotation(A * A.Inverse(), FQuat::Identity));
    EXPECT_TRUE(FQuat().IsIdentity());
    // Axis-angle takes radians; positive about +Z turns +X toward +Y.
    EXPECT_TRUE(VectorNear(FQuat(FVector::UpVector, UE_HALF_PI).RotateVector({1, 0, 0}), {0, 1, 0}));

    struct FCase { FRotator From, To; double Alpha; FRotator Expected; };
    // Yaw 170 to -170 is 20 degrees apart across the seam, so halfway is 180 and not 0.
    const FCase Cases[] = {
        {{0, 0, 0}, {0, 90, 0}, 0.5, {0, 45, 0}},
        {{0, 0, 0}, {0, 90, 0}, 0.0, {0, 0, 0}},
        {{0, 0, 0}, {0, 90, 0}, 1.0, {0, 90, 0}},
        {{0, 170, 0}, {0, -170, 0}, 0.5, {0, 180, 0}}, // the short way
        {{0, 0, 0}, {60, 0, 0}, 0.25, {15, 0, 0}},
        {{0, 10, 0}, {0, 10.001, 0}, 0.5, {0, 10.0005, 0}}, // nearly equal: linear branch
    };
    for (const FCase& C : Cases)
    {
        const FQuat From(C.From), To(C.To);
        EXPECT_TRUE(SameRotation(FQuat::Slerp(From, To, C.Alpha), FQuat(C.Expected), 1e-7)) << C.From.ToString() << " " << C.Alpha;
        // -To is the same rotation, and Slerp still takes the short way.
        EXPECT_TRUE(SameRotation(FQuat::Slerp(From, -To, C.Alpha), FQuat(C.Expected), 1e-7));
        // A plain blend of unit quaternions comes out short. In the 0.001 degree case the midpoint
        // misses 1 by about 1e-11, more than this tolerance, so the result has to be renormalized.
        EXPECT_NEAR(FQuat::Slerp(From, To, C.Alpha).Size(), 1.0, 1e-12);
    }
    // The distance is the full turn between the two, 100 - 30 = 70 degrees, not the half angle
    // that a quaternion stores.
    EXPECT_NEAR(FMath::RadiansToDegrees(FQuat(FRotator(0, 30, 0)).AngularDistance(FQuat(FRotator(0, 100, 0)))), 70, 1e-9);
}

TEST(MathRotation, TransformCompositionOrder)
{
    // A child 100 cm ahead of a parent standing at (0, 0, 50), turned to yaw 90 and scaled 2.
    const FTransform Parent(FRotator(0, 90, 0), FVector(0, 0, 50), FVector(2));
    const FTransform ChildRelative(FRotator(0, 0, 30), FVector(100, 0, 0));
    // For transforms the left operand acts first, the reverse of quaternion multiplication.
    const FTransform ChildWorld = ChildRelative * Parent;
    // The offset (100, 0, 0) is scaled to 200, turned by yaw 90 to (0, 200, 0), then moved up by
    // the parent's 50.
    EXPECT_TRUE(VectorNear(ChildWorld.GetLocation(), {0, 200, 50}));
    EXPECT_TRUE(ChildWorld.Rotator().Equals(FRotator(0, 90, 30), 1e-7));
    EXPECT_TRUE(VectorNear(ChildWorld.GetScale3D(), FVector(2)));

    const FVector P(3, -4, 7);
    EXPECT_TRUE(VectorNear(ChildWorld.TransformPosition(P), Parent.TransformPosition(ChildRelative.TransformPosition(P))));
    EXPECT_TRUE(VectorNear(ChildWorld.InverseTransformPosition(ChildWorld.TransformPosition(P)), P));
    EXPECT_TRUE(VectorNear(ChildWorld.InverseTransformVector(ChildWorld.TransformVector(P)), P));
    EXPECT_TRUE(VectorNear(ChildWorld.Inverse().TransformPosition(ChildWorld.TransformPosition(P)), P));
    EXPECT_TRUE((ChildWorld * ChildWorld.Inverse()).Equals(FTransform::Identity, 1e-9));
    EXPECT_TRUE(ChildWorld.GetRelativeTransform(Parent).Equals(ChildRelative, 1e-9));
    // The unscaled version keeps unit length, while the scaled axis below has the parent's length
    // of 2.
    EXPECT_TRUE(VectorNear(Parent.TransformVectorNoScale({1, 0, 0}), {0, 1, 0}));
    EXPECT_TRUE(VectorNear(Parent.GetScaledAxis(EAxis::X), {0, 2, 0}));

    // Non-uniform scale: relative transform still composes back.
    const FTransform Stretched(FRotator(20, -35, 10), FVector(5, 6, 7), FVector(1, 2, 0.5));
    // The local transform has no rotation, so both scales act along the same axes. A rotated child
    // under uneven scale would shear, which separate rotation and scale cannot represent.
    const FTransform Local(FRotator(0, 0, 0), FVector(10, -3, 2), FVector(3, 1, 1));
    const FTransform World = Local * Stretched;
    EXPECT_TRUE(VectorNear(World.GetLocation(), Stretched.TransformPosition(Local.GetLocation())));
    EXPECT_TRUE(World.GetRelativeTransform(Stretched).Equals(Local, 1e-9));
    EXPECT_TRUE(VectorNear(Stretched.InverseTransformPosition(Stretched.TransformPosition(P)), P));

    // Matrices agree with the transform and compose in the same order.
    const FMatrix M = ChildWorld.ToMatrixWithScale();
    EXPECT_TRUE(VectorNear(M.TransformPosition(P), ChildWorld.TransformPosition(P)));
    // Matrix products follow the transform order, child on the left.
    EXPECT_TRUE(VectorNear((ChildRelative.ToMatrixWithScale() * Parent.ToMatrixWithScale()).TransformPosition(P), ChildWorld.TransformPosition(P)));
    EXPECT_TRUE(VectorNear(M.InverseTransformPosition(M.TransformPosition(P)), P));
    EXPECT_TRUE((M * M.Inverse()).Equals(FMatrix::Identity, 1e-9));
    // Uniform scale 2 multiplies volume by 2 * 2 * 2 = 8, and rotation and translation leave the
    // determinant alone.
    EXPECT_NEAR(M.Determinant(), 8.0, 1e-9);
    EXPECT_TRUE(FTransform(M).Equals(ChildWorld, 1e-9));
    EXPECT_TRUE(VectorNear(M.TransformVector({1, 0, 0}), ChildWorld.TransformVector({1, 0, 0})));
}

TEST(MathRotation, SingularMatrixInverseIsIdentity)
{
    EXPECT_EQ(FMatrix().Inverse(), FMatrix::Identity);
    // Zero scale on Y makes the determinant 0, so no inverse exists and identity is returned
    // instead.
    EXPECT_EQ(FMatrix::MakeScale({1, 0, 1}).Inverse(), FMatrix::Identity);
}

TEST(MathRotation, CameraMatrices)
{
    // A camera at (-500, 0, 100) looking along +X with Z up: world +Y is screen right, +Z screen up.
    const FVector Eye(-500, 0, 100);
    const FMatrix View = FMatrix::MakeLookAt(Eye, Eye + FVector(1, 0, 0), FVector::UpVector);
    // Looking along +X with Z up is the zero rotator, so both view builders must agree.
    EXPECT_TRUE(View.Equals(FMatrix::MakeView(Eye, FRotator(0, 0, 0)), 1e-12));
    // View space is ordered right, up, depth, so the world offset (300, 20, 10) becomes (20, 10,
    // 300).
    EXPECT_TRUE(VectorNear(View.TransformPosition(Eye + FVector(300, 20, 10)), {20, 10, 300}));
    // The side camera at yaw -90 has world +X on its right.
    EXPECT_TRUE(VectorNear(FMatrix::MakeView(FVector::ZeroVector, FRotator(0, -90, 0)).TransformPosition({5, -300, 0}), {5, 0, 300}));

    const double Near = 10, Far = 10000;
    const FMatrix Proj = FMatrix::MakePerspective(90, 1920, 1080, Near, Far);
    // Divides by the fourth component, which carries the perspective. Before that division the
    // values are not yet normalized device coordinates.
    const auto Ndc = [&Proj](const FVector& ViewPos) {
        const auto C = Proj.TransformVector4(ViewPos.X, ViewPos.Y, ViewPos.Z, 1.0);
        return FVector(C[0] / C[3], C[1] / C[3], C[2] / C[3]);
    };
    // Depth runs from -1 at the near plane to 1 at the far plane.
    EXPECT_NEAR(Ndc({0, 0, Near}).Z, -1, 1e-12);
    EXPECT_NEAR(Ndc({0, 0, Far}).Z, 1, 1e-9);
    // 90 degrees across: x = z is the right edge; the aspect shrinks the vertical extent.
    EXPECT_NEAR(Ndc({100, 0, 100}).X, 1, 1e-12);
    // The top edge at depth 100 lies at 100 * 1080 / 1920 = 56.25.
    EXPECT_NEAR(Ndc({0, 100 * 1080.0 / 1920.0, 100}).Y, 1, 1e-12);
    EXPECT_GT(Ndc({0, 5, 100}).Y, 0);

    // Width 200 and height 100 give half extents of 100 and 50, so (100, -50) is the lower right
    // corner. Depth 0 maps to -1 and 1000 to 1.
    const FMatrix Ortho = FMatrix::MakeOrtho(200, 100, 0, 1000);
    EXPECT_TRUE(VectorNear(Ortho.TransformPosition({100, -50, 0}), {1, -1, -1}));
    EXPECT_TRUE(VectorNear(Ortho.TransformPosition({0, 0, 1000}), {0, 0, 1}));
    EXPECT_EQ(FMatrix::MakePerspective(90, 1920, 1080, 0, 100), FMatrix::Identity); // bad near plane
}
