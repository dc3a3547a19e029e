/*
 * Pins vector, box and integer rectangle behaviour with small hand-worked values. The first tests
 * fix the axis convention, lengths, normals, tolerances and projections that the geometry rests
 * on, and the later ones cover 2D and float variants, bounds that grow point by point, and
 * rectangles. Edge rules are the main thing to preserve: boxes that touch do intersect, while
 * rectangles leave out their maximum edge. No state is shared between the tests.
 */
#include "Core/Math/MathTypes.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

TEST(MathVector, CrossDotAndAxes)
{
    // X ^ Y == Z in these axes (X forward, Y right, Z up).
    EXPECT_EQ(FVector::ForwardVector ^ FVector::RightVector, FVector::UpVector);
    // The cross product follows the cycle X, Y, Z, X. Swapping the operands would flip the sign.
    EXPECT_EQ(FVector::RightVector ^ FVector::UpVector, FVector::ForwardVector);
    EXPECT_EQ(FVector::CrossProduct(FVector::UpVector, FVector::ForwardVector), FVector::RightVector);
    // The | operator is the dot product, 4 - 10 + 18 = 12, whereas * between vectors below works
    // per component.
    EXPECT_EQ(FVector(1, 2, 3) | FVector(4, -5, 6), 12.0);
    EXPECT_EQ(FVector::DotProduct(FVector(1, 2, 3), FVector(1, 1, 1)), 6.0);
    EXPECT_EQ(FVector(1, 2, 3) * FVector(2, 3, 4), FVector(2, 6, 12));
    EXPECT_EQ(2.0 * FVector(1, 2, 3), FVector(2, 4, 6));
    EXPECT_EQ(-FVector(1, -2, 3), FVector(-1, 2, -3));
    FVector V(1, 2, 3);
    V[2] = 9;
    EXPECT_EQ(V.Z, 9);
    EXPECT_EQ(FVector(), FVector::ZeroVector);
}

TEST(MathVector, SizesAndDistances)
{
    const FVector V(3, 4, 12);
    EXPECT_DOUBLE_EQ(V.Size(), 13);
    EXPECT_DOUBLE_EQ(V.SizeSquared(), 169);
    EXPECT_DOUBLE_EQ(V.Size2D(), 5);
    EXPECT_DOUBLE_EQ(FVector::Dist(FVector(1, 1, 1), FVector(4, 5, 13)), 13);
    // Height is ignored: the Z values differ by 150, but the flat offset (3, 4) is 5 long.
    EXPECT_DOUBLE_EQ(FVector::Dist2D(FVector(1, 1, 100), FVector(4, 5, -50)), 5);
    EXPECT_DOUBLE_EQ(FVector::DistSquared(FVector(0, 0, 0), FVector(1, 2, 2)), 9);
}

TEST(MathVector, SafeNormalsAndClamps)
{
    struct FCase { FVector In, Normal, Normal2D; };
    // Vectors too short to have a reliable direction give zero instead of dividing by a tiny
    // length. The 2D normal drops Z before measuring, so a vertical vector has none, and (3, 4,
    // 12) is divided by 5 and not 13.
    const FCase Cases[] = {
        {FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0)},
        {FVector(1e-5, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0)}, // squared length 1e-10 < 1e-8
        {FVector(0, 0, 5), FVector(0, 0, 1), FVector(0, 0, 0)},
        {FVector(3, 4, 12), FVector(3 / 13.0, 4 / 13.0, 12 / 13.0), FVector(0.6, 0.8, 0)},
        {FVector(-2, 0, 0), FVector(-1, 0, 0), FVector(-1, 0, 0)},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_TRUE(C.In.GetSafeNormal().Equals(C.Normal, 1e-12)) << C.In.ToString();
        EXPECT_TRUE(C.In.GetSafeNormal2D().Equals(C.Normal2D, 1e-12)) << C.In.ToString();
    }
    // The length 50 is cut to 10 by scaling with 0.2, which keeps the direction.
    EXPECT_TRUE(FVector(30, 40, 0).GetClampedToMaxSize(10).Equals(FVector(6, 8, 0)));
    EXPECT_TRUE(FVector(3, 4, 0).GetClampedToMaxSize(10).Equals(FVector(3, 4, 0)));
    EXPECT_TRUE(FVector(3, 4, 0).GetClampedToMaxSize(0).IsZero());
    // The 2D clamp shortens X and Y and leaves Z as it was.
    EXPECT_TRUE(FVector(30, 40, 7).GetClampedToMaxSize2D(10).Equals(FVector(6, 8, 7)));
    // Length 5 is below the minimum of 10, so the vector is doubled.
    EXPECT_TRUE(FVector(3, 4, 0).GetClampedToSize(10, 20).Equals(FVector(6, 8, 0)));

    FVector N(0, 0, 0);
    // The return value tells the caller that there was no direction to normalize.
    EXPECT_FALSE(N.Normalize());
    EXPECT_TRUE(FVector(0, 0.00001, 0).IsNearlyZero());
    EXPECT_FALSE(FVector(0, 0.001, 0).IsNearlyZero());
    // The default tolerance lies between these two differences, 0.00005 and 0.001.
    EXPECT_TRUE(FVector(1, 2, 3).Equals(FVector(1.00005, 2, 3)));
    EXPECT_FALSE(FVector(1, 2, 3).Equals(FVector(1.001, 2, 3)));
    EXPECT_TRUE(FVector(std::numeric_limits<double>::quiet_NaN(), 0, 0).ContainsNaN());
    // Infinity counts as well, despite the name.
    EXPECT_TRUE(FVector(std::numeric_limits<double>::infinity(), 0, 0).ContainsNaN());
    EXPECT_FALSE(FVector(1, 2, 3).ContainsNaN());
    EXPECT_EQ(FVector(1, 5, 3).ComponentMax(FVector(4, 2, 6)), FVector(4, 5, 6));
    EXPECT_EQ(FVector(1, 5, 3).ComponentMin(FVector(4, 2, 6)), FVector(1, 2, 3));
    EXPECT_EQ(FVector(1, -5, 3).GetAbsMax(), 5);
}

TEST(MathVector, Projections)
{
    // The target's length cancels out: dot 10 over squared length 4 is 2.5, and 2.5 * (0, 0, 2)
    // gives 5.
    EXPECT_TRUE(FVector(3, 4, 5).ProjectOnTo(FVector(0, 0, 2)).Equals(FVector(0, 0, 5)));
    // Projecting onto a zero vector yields zero rather than a division by zero.
    EXPECT_TRUE(FVector(3, 4, 5).ProjectOnTo(FVector::ZeroVector).IsZero());
    EXPECT_TRUE(FVector::VectorPlaneProject(FVector(3, 4, 5), FVector::UpVector).Equals(FVector(3, 4, 0)));
    EXPECT_TRUE(FVector::PointPlaneProject(FVector(3, 4, 5), FVector(0, 0, 2), FVector::UpVector).Equals(FVector(3, 4, 2)));
    // Mirroring subtracts twice the part along the normal: -1 - 2 * (-1) = 1.
    EXPECT_TRUE(FVector(1, -1, 0).MirrorByVector(FVector(0, 1, 0)).Equals(FVector(1, 1, 0)));
    // Rotating about +Z by 90 degrees turns +X toward +Y.
    EXPECT_TRUE(FVector(1, 0, 0).RotateAngleAxis(90, FVector::UpVector).Equals(FVector(0, 1, 0), 1e-12));
}

TEST(MathVector, TwoDimensionalVectors)
{
    const FVector2D A(3, 4);
    EXPECT_DOUBLE_EQ(A.Size(), 5);
    EXPECT_DOUBLE_EQ(A | FVector2D(1, 2), 11);
    // In two dimensions the cross product is a single number, positive when the second vector lies
    // counter-clockwise of the first, with Y up.
    EXPECT_DOUBLE_EQ(FVector2D(1, 0) ^ FVector2D(0, 1), 1);
    EXPECT_TRUE(A.GetSafeNormal().Equals(FVector2D(0.6, 0.8)));
    EXPECT_TRUE(FVector2D(0, 0).GetSafeNormal().IsZero());
    EXPECT_TRUE(FVector2D(1, 0).GetRotated(90).Equals(FVector2D(0, 1), 1e-12));
    EXPECT_DOUBLE_EQ(FVector2D::Distance(FVector2D(1, 1), FVector2D(4, 5)), 5);

    // Both values are exact in binary, so the float and double conversions below can be compared
    // exactly.
    const FVector2f F(0.5f, 0.25f);
    EXPECT_EQ(F * 2.f, FVector2f(1.f, 0.5f));
    EXPECT_EQ(FVector2D(F), FVector2D(0.5, 0.25));
    EXPECT_EQ(FVector2f(FVector2D(0.5, 0.25)), F);
    EXPECT_EQ(FVector2D(FVector(7, 8, 9)), FVector2D(7, 8));
    EXPECT_EQ(FVector(FVector2D(7, 8), 9), FVector(7, 8, 9));

    const FVector3f V3(1.f, 2.f, 3.f);
    // This form of initialization compiles only while widening from float to double is implicit.
    const FVector Wide = V3;
    EXPECT_EQ(Wide, FVector(1, 2, 3));
    EXPECT_EQ(FVector3f(FVector(1, 2, 3)), V3);
    EXPECT_EQ(FVector3f(1, 0, 0) ^ FVector3f(0, 1, 0), FVector3f(0, 0, 1));

    EXPECT_EQ(FIntPoint(1, 2) + FIntPoint(3, 4), FIntPoint(4, 6));
    // Integer division drops the fraction toward zero, so -7 / 2 is -3 and not -4.
    EXPECT_EQ(FIntPoint(7, -7) / 2, FIntPoint(3, -3));
    // The repeated point collapses to one entry, while (1, 2) and (2, 1) stay distinct.
    std::unordered_set<FIntPoint> Cells{FIntPoint(1, 2), FIntPoint(2, 1), FIntPoint(1, 2)};
    EXPECT_EQ(Cells.size(), 2u);
}

TEST(MathVector, Boxes)
{
    FBox Empty;
    EXPECT_FALSE(Empty.IsValid);
    // The first point sets both Min and Max. Growing from a stored zero instead would wrongly pull
    // the origin into the box.
    FBox B = Empty + FVector(1, 2, 3);
    EXPECT_TRUE(B.IsValid);
    EXPECT_EQ(B.Min, FVector(1, 2, 3));
    B += FVector(-1, 5, 0);
    EXPECT_EQ(B.Min, FVector(-1, 2, 0));
    EXPECT_EQ(B.Max, FVector(1, 5, 3));
    EXPECT_EQ(B.GetCenter(), FVector(0, 3.5, 1.5));
    // Extent is half the size: the Y range 2 to 5 gives 1.5.
    EXPECT_EQ(B.GetExtent(), FVector(1, 1.5, 1.5));
    EXPECT_TRUE(B.IsInside(FVector(0, 3, 1)));
    EXPECT_FALSE(B.IsInside(FVector(1, 3, 1))); // on a face
    EXPECT_TRUE(B.IsInsideOrOn(FVector(1, 3, 1)));
    // Adding a box that holds nothing must leave the bounds unchanged.
    EXPECT_EQ(B + Empty, B);

    // BuildAABB takes a centre and half sizes, so the cube spans -50 to 50.
    const FBox Cube = FBox::BuildAABB(FVector::ZeroVector, FVector(50));
    EXPECT_TRUE(Cube.Intersect(FBox(FVector(50, 0, 0), FVector(60, 10, 10)))); // touching
    EXPECT_FALSE(Cube.Intersect(FBox(FVector(51, 0, 0), FVector(60, 10, 10))));
    EXPECT_EQ(Cube.Overlap(FBox(FVector(0, 0, 0), FVector(100, 100, 100))), FBox(FVector(0, 0, 0), FVector(50, 50, 50)));
    // Boxes that do not meet give an invalid box, so check IsValid before using the bounds.
    EXPECT_FALSE(Cube.Overlap(FBox(FVector(60, 0, 0), FVector(70, 1, 1))).IsValid);

    // A 100 cm cube turned 45 degrees in yaw and moved: its bounds widen to 50*sqrt(2).
    const FTransform T(FRotator(0, 45, 0), FVector(10, 0, 0), FVector(1));
    const FBox Moved = Cube.TransformBy(T);
    // The corner (50, -50) turns to X = 100 * cos(45), about 70.71, and the move adds 10.
    EXPECT_NEAR(Moved.Max.X, 10 + 50 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(Moved.Min.Y, -50 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(Moved.Max.Z, 50, 1e-9);
    // An invalid box stays invalid. Transforming its bounds as if they were real would create a
    // box from nothing.
    EXPECT_FALSE(Empty.TransformBy(T).IsValid);
    EXPECT_TRUE(Cube.TransformBy(T.ToMatrixWithScale()).Max.Equals(Moved.Max, 1e-9));

    FBox2f Rect;
    Rect += FVector2f(0.25f, 0.5f);
    Rect += FVector2f(0.75f, 0.f);
    EXPECT_EQ(Rect.Min, FVector2f(0.25f, 0.f));
    EXPECT_EQ(Rect.GetSize(), FVector2f(0.5f, 0.5f));
    EXPECT_TRUE(Rect.IsInsideOrOn(FVector2f(0.25f, 0.25f)));
    // The point lies on the left edge, which counts for IsInsideOrOn but not for the strict test.
    EXPECT_FALSE(Rect.IsInside(FVector2f(0.25f, 0.25f)));
    EXPECT_TRUE(Rect.Intersect(FBox2f(FVector2f(0.7f, 0.4f), FVector2f(1.f, 1.f))));
}

TEST(MathVector, IntRects)
{
    // The arguments are the minimum corner (10, 20) and then the maximum corner (40, 30).
    const FIntRect R(10, 20, 40, 30);
    EXPECT_EQ(R.Width(), 30);
    EXPECT_EQ(R.Height(), 10);
    EXPECT_EQ(R.Area(), 300);
    EXPECT_EQ(R.Size(), FIntPoint(30, 10));
    EXPECT_TRUE(R.Contains(FIntPoint(10, 20)));
    EXPECT_FALSE(R.Contains(FIntPoint(40, 25))); // Max is exclusive
    // The last cell inside is (39, 29), so an overlap of one cell is enough.
    EXPECT_TRUE(R.Intersect(FIntRect(39, 29, 50, 50)));
    // Sharing the edge at X = 40 is no overlap, because that column is outside the first
    // rectangle.
    EXPECT_FALSE(R.Intersect(FIntRect(40, 20, 50, 30)));
    EXPECT_EQ(R.Clip(FIntRect(0, 0, 15, 100)), FIntRect(10, 20, 15, 30));
    // Clipping against a distant rectangle has to come out empty, not with a negative size that
    // seems filled.
    EXPECT_TRUE(R.Clip(FIntRect(100, 100, 110, 110)).IsEmpty());
    EXPECT_EQ(R + FIntPoint(1, 1), FIntRect(11, 21, 41, 31));
    EXPECT_TRUE(FIntRect().IsEmpty());
}
