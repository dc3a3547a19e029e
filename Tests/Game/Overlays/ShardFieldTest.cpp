/*
 * Builds shard fields from fixed arguments and checks their geometry, the tables that describe it,
 * and their use of the random stream. A case holds one argument set and replays it into a field;
 * the fixture does this before each parameterised test, so the tiling, shard, edge and
 * repeatability checks run on the argument sets of both suites. The plain tests below then pin
 * exact points, indices, limits and draw order for small grids and radial fields. Points lie in a
 * unit square, and three consecutive indices make one triangle.
 */
#include "OverlayKit/MorvekShardField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numbers>
#include <string>

namespace
{
struct FFieldCase
{
    // Also becomes the test's name suffix, so it must be unique within its suite and hold only
    // letters, digits or underscores, as GoogleTest requires.
    std::string Name;
    bool bRadial = false;
    // Grid
    int32 Columns = 0, Rows = 0;
    float Jitter = 0.f;
    int32 Clusters = 0;
    // Radial
    FVector2f Centre;
    int32 Spokes = 0, Rings = 0;
    // Passed to BuildRadial only; the grid build takes no aspect.
    float Aspect = 16.f / 9.f;
    int32 Seed = 0;

    void Build(FMorvekShardField& Field) const
    {
        if (bRadial)
            Field.BuildRadial(Centre, Spokes, Rings, Seed, Aspect);
        else
            Field.BuildGrid(Columns, Rows, Jitter, Seed, Clusters);
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// FFieldCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FFieldCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

// Leaves bRadial false, which is what sends Build to BuildGrid.
FFieldCase Grid(const char* Name, int32 C, int32 R, float J, int32 Seed, int32 Clusters)
{
    FFieldCase Case;
    Case.Name = Name;
    Case.Columns = C;
    Case.Rows = R;
    Case.Jitter = J;
    Case.Seed = Seed;
    Case.Clusters = Clusters;
    return Case;
}

FFieldCase Radial(const char* Name, FVector2f Centre, int32 Spokes, int32 Rings, int32 Seed)
{
    FFieldCase Case;
    Case.Name = Name;
    Case.bRadial = true;
    Case.Centre = Centre;
    Case.Spokes = Spokes;
    Case.Rings = Rings;
    Case.Seed = Seed;
    return Case;
}

// Every argument set the overlays build their fields with.
const std::vector<FFieldCase>& CallerCases()
{
    // A function-local static is built on the first call, so the list does not depend on the order
    // in which globals are initialised.
    static const std::vector<FFieldCase> Cases = {
        Grid("DissolveCells", 30, 17, 0.48f, 71, 0),
        Grid("DissolveClusters", 40, 22, 0.5f, 5, 6),
        Radial("Assemble", {0.5f, 0.5f}, 12, 4, 23),
        Radial("BreakoutCentre", {0.5f, 0.5f}, 12, 4, 11),
        Radial("BreakoutLow", {0.5f, 0.6f}, 13, 4, 23),
        Radial("Dissolve", {0.5f, 0.5f}, 12, 4, 23),
        Radial("Ending", {0.5f, 0.5f}, 12, 4, 31),
    };
    return Cases;
}

// Twice the triangle's area, positive or negative by winding. For (0,0), (1,0), (0,1) it gives 1 *
// 1 - 0 * 0 = 1, so the area is 0.5. The coordinates are widened before subtracting to keep small
// differences exact.
double SignedArea2(const FVector2f& A, const FVector2f& B, const FVector2f& C)
{
    return (double(B.X) - A.X) * (double(C.Y) - A.Y) - (double(B.Y) - A.Y) * (double(C.X) - A.X);
}

// Whether P lies in the triangle: Margin > 0 asks for strictly inside (a point on an edge
// counts for neither side), Margin < 0 lets points on an edge count for both.
bool Inside(const FVector2f& P, const FVector2f& A, const FVector2f& B, const FVector2f& C, double Margin)
{
    const double Area = SignedArea2(A, B, C);
    // A triangle with practically no area has no inside, and its sign would be noise.
    if (std::abs(Area) < 1e-12)
        return false;
    // Multiplying by the winding's sign makes the three edge tests work for both windings. Margin
    // is compared with doubled areas, so it is not a distance.
    const double S = Area > 0 ? 1.0 : -1.0;
    return S * SignedArea2(A, B, P) > Margin && S * SignedArea2(B, C, P) > Margin && S * SignedArea2(C, A, P) > Margin;
}

bool OnBorder(const FVector2f& P)
{
    // The tolerance absorbs float rounding. Points beyond the square count as border too; the
    // tiling test is what limits the range.
    return P.X <= 1e-6f || P.X >= 1.f - 1e-6f || P.Y <= 1e-6f || P.Y >= 1.f - 1e-6f;
}

// Values are compared exactly, with no tolerance, because equal arguments must repeat the same
// arithmetic. The size checks are ASSERTs to keep the loops in bounds; they leave only this
// helper, and the calling test goes on.
void ExpectSameField(const FMorvekShardField& A, const FMorvekShardField& B)
{
    ASSERT_EQ(A.Points.size(), B.Points.size());
    for (size_t I = 0; I < A.Points.size(); ++I)
        EXPECT_EQ(A.Points[I], B.Points[I]) << I;
    EXPECT_EQ(A.Indices, B.Indices);
    ASSERT_EQ(A.Shards.size(), B.Shards.size());
    for (size_t I = 0; I < A.Shards.size(); ++I)
    {
        EXPECT_EQ(A.Shards[I].Centre, B.Shards[I].Centre);
        EXPECT_EQ(A.Shards[I].Dir, B.Shards[I].Dir);
        EXPECT_EQ(A.Shards[I].R1, B.Shards[I].R1);
        EXPECT_EQ(A.Shards[I].R2, B.Shards[I].R2);
        EXPECT_EQ(A.Shards[I].R3, B.Shards[I].R3);
        EXPECT_EQ(A.Shards[I].FirstIndex, B.Shards[I].FirstIndex);
        EXPECT_EQ(A.Shards[I].IndexCount, B.Shards[I].IndexCount);
    }
    ASSERT_EQ(A.Edges.size(), B.Edges.size());
    for (size_t I = 0; I < A.Edges.size(); ++I)
    {
        const FMorvekShardEdge& E = A.Edges[I];
        const FMorvekShardEdge& F = B.Edges[I];
        EXPECT_TRUE(E.PointA == F.PointA && E.PointB == F.PointB && E.ShardA == F.ShardA && E.ShardB == F.ShardB &&
                    E.OppositeA == F.OppositeA && E.OppositeB == F.OppositeB)
            << I;
    }
}

class ShardFieldCallers : public ::testing::TestWithParam<FFieldCase>
{
protected:
    // GoogleTest makes a new fixture object for each test, so a test cannot see another's changes
    // to Field.
    void SetUp() override { GetParam().Build(Field); }
    FMorvekShardField Field;
};
}

TEST_P(ShardFieldCallers, ShardsTileThePictureWithoutOverlap)
{
    // The loops below read I + 1 and I + 2, so a partial triangle at the end has to stop the test
    // here.
    ASSERT_EQ(Field.Indices.size() % 3, 0u);
    for (const FVector2f& P : Field.Points)
    {
        EXPECT_GE(P.X, -1e-6f);
        EXPECT_LE(P.X, 1.f + 1e-6f);
        EXPECT_GE(P.Y, -1e-6f);
        EXPECT_LE(P.Y, 1.f + 1e-6f);
    }
    // Areas add up to the picture: no gap unless something overlaps, and the sampling below
    // finds any overlap.
    double AreaSum = 0.0;
    // Absolute areas keep a triangle of opposite winding from cancelling another one.
    for (size_t I = 0; I < Field.Indices.size(); I += 3)
        AreaSum += std::abs(SignedArea2(Field.Points[size_t(Field.Indices[I])], Field.Points[size_t(Field.Indices[I + 1])],
                                        Field.Points[size_t(Field.Indices[I + 2])])) / 2.0;
    EXPECT_NEAR(AreaSum, 1.0, 1e-4);

    int32 Uncovered = 0, Overlapped = 0;
    constexpr int32 Samples = 97;
    for (int32 SY = 0; SY < Samples; ++SY)
    {
        for (int32 SX = 0; SX < Samples; ++SX)
        {
            // Samples sit at cell middles, from 0.5 / 97 to 96.5 / 97, so none falls on the
            // picture's border. The middle one, 48.5 / 97, is exactly 0.5 and hits the hub of the
            // centred radial fields, where many triangles meet.
            const FVector2f P((float(SX) + 0.5f) / Samples, (float(SY) + 0.5f) / Samples);
            int32 Strict = 0, Loose = 0;
            for (size_t I = 0; I < Field.Indices.size(); I += 3)
            {
                const FVector2f& A = Field.Points[size_t(Field.Indices[I])];
                const FVector2f& B = Field.Points[size_t(Field.Indices[I + 1])];
                const FVector2f& C = Field.Points[size_t(Field.Indices[I + 2])];
                // Two counts are needed because a sample may lie on a shared edge or point. At the
                // hub, Strict stays 0 and reports no overlap, while Loose counts the triangles
                // around it and reports no gap.
                Strict += Inside(P, A, B, C, 1e-9);
                Loose += Inside(P, A, B, C, -1e-9);
            }
            Uncovered += Loose == 0;
            Overlapped += Strict > 1;
        }
    }
    EXPECT_EQ(Uncovered, 0);
    EXPECT_EQ(Overlapped, 0);
}

TEST_P(ShardFieldCallers, ShardsAreContiguousRunsOfTriangles)
{
    ASSERT_FALSE(Field.Shards.empty());
    // Carries the end of the previous run. Starting at 0 and ending at the index count, the runs
    // leave out no index and use none twice.
    int32 Next = 0;
    for (const FMorvekShard& Shard : Field.Shards)
    {
        EXPECT_EQ(Shard.FirstIndex, Next);
        EXPECT_GT(Shard.IndexCount, 0);
        EXPECT_EQ(Shard.IndexCount % 3, 0);
        Next += Shard.IndexCount;
        EXPECT_NEAR(Shard.Dir.Size(), 1.f, 1e-4f);
        for (float R : {Shard.R1, Shard.R2, Shard.R3})
        {
            // The range is half open, as for a random fraction: 0 may occur, 1 may not.
            EXPECT_GE(R, 0.f);
            EXPECT_LT(R, 1.f);
        }
    }
    EXPECT_EQ(Next, int32(Field.Indices.size()));
}

TEST_P(ShardFieldCallers, EdgesAreTheBorderAndTheCracksBetweenShards)
{
    std::vector<int32> ShardOfTriangle(Field.Indices.size() / 3);
    for (size_t S = 0; S < Field.Shards.size(); ++S)
        for (int32 I = Field.Shards[S].FirstIndex; I < Field.Shards[S].FirstIndex + Field.Shards[S].IndexCount; I += 3)
            ShardOfTriangle[size_t(I / 3)] = int32(S);

    std::map<std::pair<int32, int32>, std::vector<int32>> Uses;   // edge -> shards of its triangles
    for (size_t T = 0; T < ShardOfTriangle.size(); ++T)
        for (int32 K = 0; K < 3; ++K)
        {
            const int32 A = Field.Indices[T * 3 + size_t(K)];
            // The remainder closes the triangle: K = 2 pairs the last corner with corner 0.
            const int32 B = Field.Indices[T * 3 + size_t((K + 1) % 3)];
            // Neighbouring triangles may walk their common edge in opposite directions. Ordering
            // the two points gives 5-2 and 2-5 the same key.
            Uses[{std::min(A, B), std::max(A, B)}].push_back(ShardOfTriangle[T]);
        }

    std::map<std::pair<int32, int32>, std::pair<int32, int32>> Expected;   // edge -> (shard, other or -1)
    for (const auto& [Edge, Shards] : Uses)
    {
        // One use means a border edge and two a shared one. Two uses by the same shard are an edge
        // inside it, which is not expected in the list.
        ASSERT_LE(Shards.size(), 2u) << "edge shared by more than two triangles";
        if (Shards.size() == 1)
        {
            EXPECT_TRUE(OnBorder(Field.Points[size_t(Edge.first)]) && OnBorder(Field.Points[size_t(Edge.second)]))
                << "an open edge inside the picture";
            Expected[Edge] = {Shards[0], -1};
        }
        else if (Shards[0] != Shards[1])
            Expected[Edge] = {std::min(Shards[0], Shards[1]), std::max(Shards[0], Shards[1])};
    }

    std::map<std::pair<int32, int32>, std::pair<int32, int32>> Actual;
    for (const FMorvekShardEdge& E : Field.Edges)
    {
        EXPECT_NE(E.ShardA, E.ShardB);
        const auto Key = std::make_pair(std::min(E.PointA, E.PointB), std::max(E.PointA, E.PointB));
        // A border edge keeps its shard first and -1 second. Sorting it like the others would turn
        // (4, -1) into (-1, 4), which could not match Expected.
        const auto Sides = E.ShardB < 0 ? std::make_pair(E.ShardA, -1)
                                        : std::make_pair(std::min(E.ShardA, E.ShardB), std::max(E.ShardA, E.ShardB));
        EXPECT_TRUE(Actual.emplace(Key, Sides).second) << "edge listed twice";
        // The opposite points belong to the triangles on each side.
        EXPECT_NE(E.OppositeA, E.PointA);
        EXPECT_NE(E.OppositeA, E.PointB);
        // A border edge has no triangle on its far side, so both B members are negative together.
        EXPECT_EQ(E.ShardB < 0, E.OppositeB < 0);
    }
    // Comparing whole maps catches missing and surplus edges as well as wrong sides.
    EXPECT_EQ(Actual, Expected);
}

TEST_P(ShardFieldCallers, SameArgumentsGiveTheSameField)
{
    FMorvekShardField Again;
    GetParam().Build(Again);
    ExpectSameField(Field, Again);
    // Building again over an old field clears it first.
    FMorvekShardField Reused;
    // Leaves points, indices, shards and edges behind, so anything the next build failed to clear
    // would show as a difference.
    Reused.BuildGrid(3, 3, 0.3f, 99, 2);
    GetParam().Build(Reused);
    ExpectSameField(Field, Reused);
}

// Seven cases times the four TEST_P bodies above give 28 tests.
INSTANTIATE_TEST_SUITE_P(Callers, ShardFieldCallers, ::testing::ValuesIn(CallerCases()),
                         [](const ::testing::TestParamInfo<FFieldCase>& Info) { return Info.param.Name; });

// Jittered grids of other seeds and radial fields of other centres keep the tiling too.
INSTANTIATE_TEST_SUITE_P(
    OtherSeeds, ShardFieldCallers,
    ::testing::Values(Grid("Grid30Seed1", 30, 17, 0.5f, 1, 0), Grid("Grid30Seed2", 30, 17, 0.5f, 2, 0),
                      Grid("Grid48Seed3", 48, 48, 0.5f, 3, 9), Grid("Grid8Seed4", 8, 5, 0.5f, 4, 0),
                      Radial("Off1", {0.2f, 0.3f}, 12, 4, 7), Radial("Off2", {0.7f, 0.65f}, 7, 4, 8),
                      Radial("Spokes3", {0.5f, 0.5f}, 3, 2, 9), Radial("Spokes48", {0.4f, 0.5f}, 48, 4, 10), Radial("Rings2", {0.5f, 0.5f}, 16, 2, 12)),
    [](const ::testing::TestParamInfo<FFieldCase>& Info) { return Info.param.Name; });

TEST(ShardFieldGrid, OneCellIsTwoShardsWithFiveEdges)
{
    FMorvekShardField Field;
    Field.BuildGrid(1, 1, 0.5f, 42, 0);
    // Points run row by row, left to right. All four are corners, so even a jitter of 0.5 leaves
    // them in place.
    const std::vector<FVector2f> Corners = {{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}};
    EXPECT_EQ(Field.Points, Corners);
    EXPECT_EQ(Field.NumTriangles(), 2);
    EXPECT_EQ(Field.Shards.size(), 2u);
    EXPECT_EQ(Field.Edges.size(), 5u);
    // Four sides of the square are border edges, and the fifth edge is the diagonal between the
    // two shards.
    EXPECT_EQ(std::count_if(Field.Edges.begin(), Field.Edges.end(), [](const FMorvekShardEdge& E) { return E.ShardB < 0; }), 4);

    // One draw for the cell's diagonal, then five per shard.
    FRandomStream Stream(42);
    // The test replays the stream, so the number and order of draws matter. At 0.5 or more the
    // diagonal joins points 1 and 2, otherwise points 0 and 3.
    const bool bTRBL = Stream.GetFraction() >= 0.5f;
    const std::vector<int32> Expected = bTRBL ? std::vector<int32>{0, 1, 2, 1, 3, 2} : std::vector<int32>{0, 1, 3, 0, 3, 2};
    EXPECT_EQ(Field.Indices, Expected);
    EXPECT_EQ(Field.Shards[0].R1, Stream.GetFraction());
    EXPECT_EQ(Field.Shards[0].R2, Stream.GetFraction());
    EXPECT_EQ(Field.Shards[0].R3, Stream.GetFraction());
}

TEST(ShardFieldGrid, CountsAreLimited)
{
    struct FCase { int32 Columns, Rows; size_t Points; };
    // Both counts are held to 1 to 48, and a grid has one more point than cells each way. So 100 x
    // 2 becomes 48 x 2 with 49 * 3 = 147 points, and -5 x 60 becomes 1 x 48 with 2 * 49 = 98.
    for (const FCase& C : {FCase{100, 2, 49u * 3u}, FCase{0, 0, 4u}, FCase{-5, 60, 2u * 49u}, FCase{48, 48, 49u * 49u}})
    {
        FMorvekShardField Field;
        Field.BuildGrid(C.Columns, C.Rows, 0.3f, 1, 0);
        EXPECT_EQ(Field.Points.size(), C.Points) << C.Columns << " x " << C.Rows;
    }
}

TEST(ShardFieldGrid, BorderPointsStayOnTheBorderAndOnlyInnerOnesDraw)
{
    FMorvekShardField Field;
    Field.BuildGrid(2, 1, 0.5f, 17, 0);
    ASSERT_EQ(Field.Points.size(), 6u);
    FRandomStream Stream(17);
    // Points 1 and 4 are the only non-corners and slide along their side alone. A cell is 1 / 2
    // wide, so a draw of 0.5 moves the point by 0.25. The top draw comes first; a draw spent on a
    // corner would shift both results.
    const float TopX = 0.5f + Stream.FRandRange(-0.5f, 0.5f) / 2.f;
    const float BottomX = 0.5f + Stream.FRandRange(-0.5f, 0.5f) / 2.f;
    EXPECT_EQ(Field.Points[1], FVector2f(TopX, 0.f));
    EXPECT_EQ(Field.Points[4], FVector2f(BottomX, 1.f));
    EXPECT_EQ(Field.Points[0], FVector2f(0.f, 0.f));
    EXPECT_EQ(Field.Points[5], FVector2f(1.f, 1.f));
}

TEST(ShardFieldGrid, ClustersBeyondTheTriangleCountUseOneCentrePerTriangle)
{
    FMorvekShardField Many, Exact;
    // 2 x 2 cells hold 8 triangles, so 1000 clusters must act like 8.
    Many.BuildGrid(2, 2, 0.2f, 8, 1000);
    Exact.BuildGrid(2, 2, 0.2f, 8, 8);
    ExpectSameField(Many, Exact);
    EXPECT_LE(Many.Shards.size(), 8u);

    FMorvekShardField Six;
    Six.BuildGrid(40, 22, 0.5f, 5, 6);
    EXPECT_LE(Six.Shards.size(), 6u);
    EXPECT_GE(Six.Shards.size(), 2u);
}

TEST(ShardFieldRadial, CountsAndCentreAreLimited)
{
    const auto Build = [](FVector2f Centre, int32 Spokes, int32 Rings) {
        FMorvekShardField Field;
        Field.BuildRadial(Centre, Spokes, Rings, 23, 16.f / 9.f);
        return Field;
    };
    // The pairs show the limits: 3 to 48 spokes, 1 to 12 rings, and a centre held inside the
    // square. The seed is the same throughout, so a limited count must give an identical field.
    ExpectSameField(Build({0.5f, 0.5f}, 2, 4), Build({0.5f, 0.5f}, 3, 4));
    ExpectSameField(Build({0.5f, 0.5f}, 60, 4), Build({0.5f, 0.5f}, 48, 4));
    ExpectSameField(Build({0.5f, 0.5f}, 5, 0), Build({0.5f, 0.5f}, 5, 1));
    ExpectSameField(Build({0.5f, 0.5f}, 5, 40), Build({0.5f, 0.5f}, 5, 12));
    ExpectSameField(Build({1.5f, -1.f}, 12, 4), Build({1.f, 0.f}, 12, 4));
    EXPECT_EQ(Build({1.5f, -1.f}, 12, 4).Points[0], FVector2f(1.f, 0.f));
}

TEST(ShardFieldRadial, OneRingHasTwoPointRingsTheOuterOnTheBorder)
{
    FMorvekShardField Field;
    Field.BuildRadial({0.5f, 0.5f}, 4, 0, 23, 16.f / 9.f);
    // Centre, an inner ring and the border ring of 4 spokes each, then the picture's four
    // corners, which the border ring's chords would otherwise cut off.
    ASSERT_EQ(Field.Points.size(), 1u + 2u * 4u + 4u);
    EXPECT_EQ(Field.Points[0], FVector2f(0.5f, 0.5f));
    for (int32 I = 1; I <= 4; ++I)
        EXPECT_FALSE(OnBorder(Field.Points[size_t(I)])) << I;
    for (int32 I = 5; I <= 8; ++I)
        EXPECT_TRUE(OnBorder(Field.Points[size_t(I)])) << I;
    // Sorting makes the check independent of the order in which the corners were added; they take
    // slots 9 to 12.
    std::vector<FVector2f> Corners(Field.Points.begin() + 9, Field.Points.end());
    std::sort(Corners.begin(), Corners.end(), [](FVector2f A, FVector2f B) { return A.X != B.X ? A.X < B.X : A.Y < B.Y; });
    EXPECT_EQ(Corners, (std::vector<FVector2f>{{0.f, 0.f}, {0.f, 1.f}, {1.f, 0.f}, {1.f, 1.f}}));
}

TEST(ShardFieldRadial, SpokesStayNearTheirEvenPlaceAndCellsMergeAtMostOnce)
{
    FMorvekShardField Field;
    Field.BuildRadial({0.5f, 0.5f}, 12, 4, 23, 16.f / 9.f);
    // Outer ring points lie along the spoke angles (no per-ring jitter there).
    const float Spacing = 2.f * std::numbers::pi_v<float> / 12.f;
    for (int32 L = 0; L < 12; ++L)
    {
        // Slot 0 is the centre and four inner rings of 12 follow, so the outer ring starts at 1 +
        // 48 = 49.
        const FVector2f D = Field.Points[size_t(1 + 4 * 12 + L)] - Field.Points[0];
        // X is scaled by the aspect because the spokes are evenly spaced in the picture's real
        // proportions, not in the unit square.
        float Angle = std::atan2(D.Y, D.X * 16.f / 9.f);
        // The remainder wraps the difference into half a turn either way. Spoke 11 belongs at 330
        // degrees, but atan2 reports about -30; the raw -360 becomes 0. The allowance is 0.32 of
        // the 30 degree spacing, or 9.6 degrees.
        float Delta = std::remainder(Angle - Spacing * float(L), 2.f * std::numbers::pi_v<float>);
        EXPECT_LE(std::abs(Delta), 0.32f * Spacing + 1e-4f) << L;
    }
    // 12 wedges + 48 ring cells; shards are one or two cells, the wedges single.
    EXPECT_GE(Field.Shards.size(), 12u + 24u);
    EXPECT_LE(Field.Shards.size(), 60u);
    for (size_t S = 0; S < 12; ++S)
        EXPECT_EQ(Field.Shards[S].IndexCount, 3);
}
