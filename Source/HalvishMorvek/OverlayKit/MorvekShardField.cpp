/*
 * Cuts the unit square into seeded triangles, gathers them into shards and lists the cracks
 * between shards. BuildGrid and BuildRadial each empty the field, start one random stream from the
 * seed, place Points and make a local triangle list tagged with group numbers. BuildShards then
 * turns groups into runs of Indices, entries in Shards and finally Edges. The one stream runs
 * through placing, grouping and shard numbers, so adding, dropping or reordering a draw changes
 * everything drawn after it for the same seed.
 */
#include "OverlayKit/MorvekShardField.h"

#include <cfloat>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace
{
constexpr float WideAspect = 16.f / 9.f;
// (16 / 9) squared = 256 / 81, for comparing squared distances without taking a root.
constexpr float WideAspectSquared = 3.1604939f;

FVector2f CentroidOf(const std::vector<FVector2f>& Points, int32 A, int32 B, int32 C)
{
    return (Points[A] + Points[B] + Points[C]) / 3.f;
}

FMorvekShardTriangle MakeTriangle(const std::vector<FVector2f>& Points, int32 A, int32 B, int32 C, int32 Group)
{
    return FMorvekShardTriangle{A, B, C, Group, CentroidOf(Points, A, B, C)};
}

// Twice the signed area of (A, B, C); positive when C lies to the left of A -> B (y down: clockwise on screen).
float Orientation(const FVector2f& A, const FVector2f& B, const FVector2f& C)
{
    // The 2D cross product: A (0, 0), B (1, 0), C (0, 1) gives 1 * 1 - 0 * 0 = 1. BuildGrid's
    // cells wind this way and test for positive values; BuildRadial's ring cells wind the other
    // way and test for negative ones.
    return (B - A) ^ (C - A);
}

// Neighbouring triangles may name a shared edge in opposite directions, so the smaller index
// always goes in the high half: (7, 3) and (3, 7) both give 3 << 32 | 7.
uint64 EdgeKey(int32 A, int32 B)
{
    const uint32 Lo = uint32(FMath::Min(A, B));
    const uint32 Hi = uint32(FMath::Max(A, B));
    return (uint64(Lo) << 32) | uint64(Hi);
}

// Where the ray O + t * Dir leaves the unit square.
float BorderDistance(const FVector2f& O, const FVector2f& Dir)
{
    // The result counts multiples of Dir, which need not be a unit vector. From O (0.25, 0.5)
    // along (1, -1) the right side is 0.75 away and the top 0.5, so the ray leaves at 0.5, in
    // (0.75, 0).
    float T = FLT_MAX;
    for (int32 Axis = 0; Axis < 2; ++Axis)
    {
        const float D = Dir[Axis];
        // A component this close to zero never reaches its sides in practice, and skipping it
        // avoids dividing by almost nothing.
        if (D > 1e-5f)
            T = FMath::Min(T, (1.f - O[Axis]) / D);
        else if (D < -1e-5f)
            T = FMath::Min(T, O[Axis] / -D);
    }
    return T;
}

// Position of a border point along the square's perimeter, 0..4, walking the way the spoke
// angles grow (+x toward +y): top edge 0..1, right 1..2, bottom 2..3, left 3..4.
float PerimeterPosition(const FVector2f& P)
{
    const float X = FMath::Clamp(P.X, 0.f, 1.f);
    const float Y = FMath::Clamp(P.Y, 0.f, 1.f);
    const float ToTop = Y, ToRight = 1.f - X, ToBottom = 1.f - Y, ToLeft = X;
    // The exact comparisons below work because Nearest is a copy of one of the four distances.
    const float Nearest = FMath::Min(FMath::Min(ToTop, ToRight), FMath::Min(ToBottom, ToLeft));
    // The extra conditions settle the corners, where two distances are zero: (0, 0) gives 0, (1,
    // 0) falls through to 1, (1, 1) to 2 and (0, 1) to 3. BuildRadial's corner walk relies on
    // these whole numbers.
    if (Nearest == ToTop && X < 1.f)
        return X;
    if (Nearest == ToRight && Y < 1.f)
        return 1.f + Y;
    if (Nearest == ToBottom && X > 0.f)
        return 2.f + (1.f - X);
    return 3.f + (1.f - Y);
}
}

// The four lists refer to each other by index, so they are only ever emptied together.
void FMorvekShardField::Reset()
{
    Points.clear();
    Indices.clear();
    Shards.clear();
    Edges.clear();
}

void FMorvekShardField::BuildGrid(int32 Columns, int32 Rows, float Jitter, int32 Seed, int32 Clusters)
{
    const int32 NX = FMath::Clamp(Columns, 1, 48);
    const int32 NY = FMath::Clamp(Rows, 1, 48);
    Reset();
    FRandomStream Stream(Seed);

    Points.reserve(size_t(NX + 1) * size_t(NY + 1));
    for (int32 I = 0; I <= NY; ++I)
    {
        for (int32 J = 0; J <= NX; ++J)
        {
            float X = float(J) / float(NX);
            // Border points keep their exact 0 or 1 across the border and slide only along it, so
            // the outline stays a full square. With NX = 4 and Jitter 0.48, column 1 lands in
            // 0.13..0.37 and column 2 in 0.38..0.62, so columns keep their order.
            if (J > 0 && J < NX)
                X += Stream.FRandRange(-Jitter, Jitter) / float(NX);
            float Y = float(I) / float(NY);
            if (I > 0 && I < NY)
                Y += Stream.FRandRange(-Jitter, Jitter) / float(NY);
            Points.emplace_back(X, Y);
        }
    }

    std::vector<FMorvekShardTriangle> Triangles;
    Triangles.reserve(size_t(NX) * size_t(NY) * 2);
    for (int32 I = 0; I < NY; ++I)
    {
        for (int32 J = 0; J < NX; ++J)
        {
            const int32 TL = I * (NX + 1) + J;
            const int32 TR = TL + 1;
            const int32 BL = TL + NX + 1;
            const int32 BR = BL + 1;
            // Drawn for every cell, even where the shape then overrules it, so the stream advances
            // equally whatever the geometry.
            bool bSplitTRBL = Stream.GetFraction() >= 0.5f;
            // A jittered cell can be a non-convex quad; only the diagonal from its reflex corner
            // lies inside it, and the other one would fold a triangle over its neighbour.
            const float ViaTRBL[2] = {Orientation(Points[TL], Points[TR], Points[BL]),
                                      Orientation(Points[TR], Points[BR], Points[BL])};
            const float ViaTLBR[2] = {Orientation(Points[TL], Points[TR], Points[BR]),
                                      Orientation(Points[TL], Points[BR], Points[BL])};
            const bool bTRBLValid = ViaTRBL[0] > 0.f && ViaTRBL[1] > 0.f;
            const bool bTLBRValid = ViaTLBR[0] > 0.f && ViaTLBR[1] > 0.f;
            // The random choice is overruled only when it folds and the other diagonal does not.
            if (bSplitTRBL && !bTRBLValid && bTLBRValid)
                bSplitTRBL = false;
            else if (!bSplitTRBL && !bTLBRValid && bTRBLValid)
                bSplitTRBL = true;
            if (bSplitTRBL)
            {
                Triangles.push_back(MakeTriangle(Points, TL, TR, BL, 0));
                Triangles.push_back(MakeTriangle(Points, TR, BR, BL, 0));
            }
            else
            {
                Triangles.push_back(MakeTriangle(Points, TL, TR, BR, 0));
                Triangles.push_back(MakeTriangle(Points, TL, BR, BL, 0));
            }
        }
    }

    int32 GroupCount = int32(Triangles.size());
    if (Clusters > 0)
    {
        // No more centres than triangles: a 1 x 1 grid asked for 5 clusters gets 2.
        const int32 K = FMath::Min(Clusters, int32(Triangles.size()));
        std::vector<FVector2f> Centres;
        Centres.reserve(size_t(K));
        for (int32 C = 0; C < K; ++C)
        {
            // Y and X are drawn in separate statements because C++ leaves the evaluation order of
            // function arguments open, which could swap the draws between compilers.
            const float Y = Stream.FRandRange(0.1f, 0.9f);
            const float X = Stream.FRandRange(0.08f, 0.92f);
            Centres.emplace_back(X, Y);
        }
        for (FMorvekShardTriangle& Triangle : Triangles)
        {
            float Best = FLT_MAX;
            for (int32 C = 0; C < K; ++C)
            {
                const float DX = Triangle.Centroid.X - Centres[size_t(C)].X;
                const float DY = Triangle.Centroid.Y - Centres[size_t(C)].Y;
                // Distance as seen on a 16:9 picture: 0.1 in x counts 0.0316 and 0.1 in y counts
                // 0.01. Ties go to the lower centre. A centre nearest to no triangle leaves an
                // empty group, so there can be fewer shards than Clusters.
                const float D = WideAspectSquared * DX * DX + DY * DY;
                if (D < Best)
                {
                    Best = D;
                    Triangle.Group = C;
                }
            }
        }
        GroupCount = K;
    }
    else
    {
        for (size_t T = 0; T < Triangles.size(); ++T)
            Triangles[T].Group = int32(T);
    }

    BuildShards(Triangles, GroupCount, Stream);
}

// Places rings of points along jittered spokes, the last ring on the border, joins some
// neighbouring cells into pairs, and triangulates the centre wedges, the ring cells and the
// picture corners. Point 0 is the centre; spoke M of ring K is point K * S + M + 1.
void FMorvekShardField::BuildRadial(const FVector2f& Centre, int32 Spokes, int32 Rings, int32 Seed, float Aspect)
{
    const FVector2f O = Centre.ClampAxes(0.f, 1.f);
    const int32 S = FMath::Clamp(Spokes, 3, 48);
    const int32 N = FMath::Clamp(Rings, 1, 12);
    Reset();
    FRandomStream Stream(Seed);
    // A non-positive ratio would turn every spoke inside out; no caller passes one.
    const float SafeAspect = Aspect > 1e-3f ? Aspect : 1.f;

    constexpr float TwoPi = 2.f * std::numbers::pi_v<float>;
    std::vector<float> Theta(static_cast<size_t>(S));
    for (int32 L = 0; L < S; ++L)
    {
        // Spokes stand 6.283 / S apart and each moves by at most 2.011 / S, so at least 2.262 / S
        // remains between neighbours and Theta stays ascending. For S = 8 that is a gap of 0.283
        // or more.
        const float Jitter = Stream.FRandRange(-2.0106194f, 2.0106194f);
        Theta[size_t(L)] = (TwoPi * float(L) + Jitter) / float(S);
    }

    std::vector<float> Radii(static_cast<size_t>(N));
    float Radius = Stream.FRandRange(0.05f, 0.07f);
    for (int32 K = 0; K < N; ++K)
    {
        Radii[size_t(K)] = Radius;
        // Also drawn after the last ring, so it belongs to the sequence that the later draws
        // depend on.
        Radius *= Stream.FRandRange(1.7f, 2.1f);
    }

    Points.reserve(size_t(1 + (N + 1) * S + 4));
    Points.push_back(O);
    std::vector<float> Last(size_t(S), 0.f);
    // Ring N is the border itself: it takes no jitter and no draws and runs the full distance
    // along its spoke.
    for (int32 K = 0; K <= N; ++K)
    {
        for (int32 L = 0; L < S; ++L)
        {
            float Phi = Theta[size_t(L)];
            if (K < N)
            {
                // Kept short of the middle between neighbouring spokes so that a ring never
                // crosses itself when many spokes stand close together.
                const float Before = L > 0 ? Theta[size_t(L - 1)] : Theta[size_t(S - 1)] - TwoPi;
                const float After = L + 1 < S ? Theta[size_t(L + 1)] : Theta[0] + TwoPi;
                const float Reach = 0.45f * FMath::Min(Phi - Before, After - Phi);
                Phi += FMath::Clamp(Stream.FRandRange(-0.07f, 0.07f), -Reach, Reach);
            }
            // Dividing x by the aspect makes equal distances look equal on screen, so rings appear
            // round rather than stretched with the picture.
            const FVector2f Dir(std::cos(Phi) / SafeAspect, std::sin(Phi));
            const float T = BorderDistance(O, Dir);
            float Distance = T;
            if (K < N)
            {
                const float G = Stream.FRandRange(0.7f, 1.3f);
                // Each ring lies at least 1.3 times as far out as the previous one on its spoke,
                // but the border limit wins: with T = 0.5 and Last = 0.4, 0.52 is cut to 0.47.
                // This keeps the inner rings off the border.
                Distance = FMath::Min(FMath::Max(G * Radii[size_t(K)], 1.3f * Last[size_t(L)]), 0.94f * T);
            }
            Last[size_t(L)] = Distance;
            Points.push_back(O + Dir * Distance);
        }
    }

    // Cell K * S + M is the wedge at the centre for K = 0, otherwise the quad between rings K - 1
    // and K.
    const int32 CellCount = S * (N + 1);
    std::vector<int32> Group(static_cast<size_t>(CellCount));
    std::vector<bool> Merged(size_t(CellCount), false);
    for (int32 C = 0; C < CellCount; ++C)
        Group[size_t(C)] = C;
    // Starts at 1, so the centre wedges stay separate shards. A cell joins at most one pair, and
    // one already taken is skipped without a draw.
    for (int32 K = 1; K <= N; ++K)
    {
        for (int32 M = 0; M < S; ++M)
        {
            const int32 P = K * S + M;
            if (Merged[size_t(P)])
                continue;
            const float F = Stream.GetFraction();
            const int32 Around = K * S + (M + 1) % S;
            int32 Target = -1;
            // 28% join the cell further out and 22% the next one around; the outermost cells have
            // none further out, so there both shares go sideways.
            if (F < 0.28f)
                Target = K < N ? (K + 1) * S + M : Around;
            else if (F < 0.5f)
                Target = Around;
            if (Target >= 0 && Target != P && !Merged[size_t(Target)])
            {
                // The target takes P's group number and leaves its own group empty, which
                // BuildShards skips.
                Group[size_t(Target)] = P;
                Merged[size_t(Target)] = true;
                Merged[size_t(P)] = true;
            }
        }
    }

    std::vector<FMorvekShardTriangle> Triangles;
    Triangles.reserve(size_t(S) * size_t(2 * N + 1) + 8);
    for (int32 L = 0; L < S; ++L)
        Triangles.push_back(MakeTriangle(Points, 0, L + 1, (L + 1) % S + 1, Group[size_t(L)]));

    // The outer ring's points lie on the border only where the spokes meet it, so a chord between
    // two of them cuts off every picture corner in between: those corners join the outer cell.
    int32 CornerPoints[4] = {-1, -1, -1, -1};
    // In perimeter order: Corners[C] lies at PerimeterPosition C + 1. CornerPoints holds -1 until
    // a corner is first needed, so each is added to Points once.
    const FVector2f Corners[4] = {FVector2f(1.f, 0.f), FVector2f(1.f, 1.f), FVector2f(0.f, 1.f), FVector2f(0.f, 0.f)};
    for (int32 K = 0; K < N; ++K)
    {
        for (int32 M = 0; M < S; ++M)
        {
            const int32 A0 = K * S + M + 1;
            const int32 B0 = K * S + (M + 1) % S + 1;
            const int32 A1 = (K + 1) * S + M + 1;
            const int32 B1 = (K + 1) * S + (M + 1) % S + 1;
            // The quad outside ring K belongs to cell row K + 1, since row 0 is the centre wedges.
            const int32 CellGroup = Group[size_t((K + 1) * S + M)];
            // Near the border a ring point can bulge past the diagonal A0-B1 (the quad is not
            // convex); the other diagonal then keeps both triangles inside the quad.
            const bool bDiagonalInside = Orientation(Points[size_t(A0)], Points[size_t(B0)], Points[size_t(B1)]) < 0.f &&
                Orientation(Points[size_t(A0)], Points[size_t(B1)], Points[size_t(A1)]) < 0.f;
            const bool bOtherInside = Orientation(Points[size_t(A0)], Points[size_t(B0)], Points[size_t(A1)]) < 0.f &&
                Orientation(Points[size_t(B0)], Points[size_t(B1)], Points[size_t(A1)]) < 0.f;
            if (bDiagonalInside || !bOtherInside)
            {
                Triangles.push_back(MakeTriangle(Points, A0, B0, B1, CellGroup));
                Triangles.push_back(MakeTriangle(Points, A0, B1, A1, CellGroup));
            }
            else
            {
                Triangles.push_back(MakeTriangle(Points, A0, B0, A1, CellGroup));
                Triangles.push_back(MakeTriangle(Points, B0, B1, A1, CellGroup));
            }
            if (K + 1 < N)
                continue;
            // Coinciding ends enclose no border. Without this, equal positions would gain 4 below
            // and the walk would collect all four corners.
            if (Points[size_t(A1)].Equals(Points[size_t(B1)], 1e-6f))
                continue;
            const float From = PerimeterPosition(Points[size_t(A1)]);
            float To = PerimeterPosition(Points[size_t(B1)]);
            // The stretch passes the top left corner: 3.5 to 0.25 becomes 3.5 to 4.25, so step 4
            // finds corner (0, 0).
            if (To <= From)
                To += 4.f;
            // Fan from A1 over A1, corners..., B1, wound like the ring's own triangles.
            int32 Previous = -1;
            // From 0.6 to 2.3 the steps are 1 and 2, corners (1, 0) and (1, 1), giving the
            // triangles A1, (1, 1), (1, 0) and A1, B1, (1, 1).
            for (int32 Step = int32(std::floor(From)) + 1; float(Step) < To; ++Step)
            {
                const int32 C = (Step - 1) % 4;   // corner at perimeter position Step
                // An end point already on the corner would make a triangle without area.
                if (Points[size_t(A1)].Equals(Corners[C], 1e-6f) || Points[size_t(B1)].Equals(Corners[C], 1e-6f))
                    continue;
                if (CornerPoints[C] < 0)
                {
                    CornerPoints[C] = int32(Points.size());
                    Points.push_back(Corners[C]);
                }
                if (Previous >= 0)
                    Triangles.push_back(MakeTriangle(Points, A1, CornerPoints[C], Previous, CellGroup));
                Previous = CornerPoints[C];
            }
            // Closes the fan on B1. Having the cell's own group, these triangles turn the chord
            // A1-B1 into an inner edge, which BuildShards drops from the cracks.
            if (Previous >= 0)
                Triangles.push_back(MakeTriangle(Points, A1, B1, Previous, CellGroup));
        }
    }

    BuildShards(Triangles, CellCount, Stream);
}

// Appends to the lists, so the caller must have called Reset and filled Points. Triangles whose
// group lies outside 0..GroupCount - 1 are left out of shards and edges alike.
void FMorvekShardField::BuildShards(const std::vector<FMorvekShardTriangle>& Triangles, int32 GroupCount,
                                    FRandomStream& Stream)
{
    // Triangles of each group in triangle order, groups in order.
    std::vector<std::vector<int32>> ByGroup(size_t(FMath::Max(GroupCount, 0)));
    for (size_t T = 0; T < Triangles.size(); ++T)
    {
        const int32 G = Triangles[T].Group;
        if (G >= 0 && G < GroupCount)
            ByGroup[size_t(G)].push_back(int32(T));
    }

    std::vector<int32> ShardOf(Triangles.size(), -1);
    Indices.reserve(Triangles.size() * 3);
    for (const std::vector<int32>& Members : ByGroup)
    {
        // Empty groups use no random numbers and no shard, so shard indices can differ from group
        // numbers: groups 0 and 2 alone become shards 0 and 1.
        if (Members.empty())
            continue;
        FMorvekShard Shard;
        Shard.FirstIndex = int32(Indices.size());
        FVector2f Sum = FVector2f::ZeroVector;
        for (int32 T : Members)
        {
            const FMorvekShardTriangle& Triangle = Triangles[size_t(T)];
            Indices.push_back(Triangle.PointA);
            Indices.push_back(Triangle.PointB);
            Indices.push_back(Triangle.PointC);
            Sum += Triangle.Centroid;
            ShardOf[size_t(T)] = int32(Shards.size());
        }
        Shard.IndexCount = int32(Indices.size()) - Shard.FirstIndex;
        Shard.Centre = Sum / float(Members.size());
        Shard.R1 = Stream.GetFraction();
        Shard.R2 = Stream.GetFraction();
        Shard.R3 = Stream.GetFraction();
        // Y is drawn before X. Without jitter, a centre at (0.75, 0.5) gives (0.444, 0), which
        // becomes the direction (1, 0).
        const float Y = (Shard.Centre.Y - 0.5f) + Stream.FRandRange(-0.08f, 0.08f);
        const float X = (Shard.Centre.X - 0.5f) * WideAspect + Stream.FRandRange(-0.08f, 0.08f);
        FVector2f Dir(X, Y);
        const float LengthSquared = Dir.SizeSquared();
        // Within 0.01 of the middle there is no usable direction; the zero vector then fails the
        // test below and becomes straight down.
        Dir = LengthSquared > 1e-4f ? Dir / std::sqrt(LengthSquared) : FVector2f::ZeroVector;
        if (FMath::Abs(Dir.X) <= 1e-4f && FMath::Abs(Dir.Y) <= 1e-4f)
            Dir = FVector2f(0.f, 1.f);
        Shard.Dir = Dir;
        Shards.push_back(Shard);
    }

    std::unordered_map<uint64, int32> EdgeIndex;
    EdgeIndex.reserve(Triangles.size() * 2);
    for (size_t T = 0; T < Triangles.size(); ++T)
    {
        const FMorvekShardTriangle& Triangle = Triangles[T];
        const int32 Shard = ShardOf[T];
        if (Shard < 0)
            continue;
        // Each row is an edge's two points followed by the triangle's third point, stored as the
        // opposite one.
        const int32 Sides[3][3] = {{Triangle.PointA, Triangle.PointB, Triangle.PointC},
                                   {Triangle.PointB, Triangle.PointC, Triangle.PointA},
                                   {Triangle.PointC, Triangle.PointA, Triangle.PointB}};
        for (const auto& Side : Sides)
        {
            // The map holds positions in Edges rather than pointers, because the vector may move
            // as it grows. A new key gets the position about to be filled.
            const auto [It, bNew] = EdgeIndex.try_emplace(EdgeKey(Side[0], Side[1]), int32(Edges.size()));
            if (bNew)
            {
                Edges.push_back(FMorvekShardEdge{Side[0], Side[1], Shard, Side[2], -1, -1});
            }
            else
            {
                // The second triangle on an edge fills only the B side; point order stays that of
                // the first.
                FMorvekShardEdge& Edge = Edges[size_t(It->second)];
                Edge.ShardB = Shard;
                Edge.OppositeB = Side[2];
            }
        }
    }

    // Removal must wait until all triangles are done, as it shifts the positions held in
    // EdgeIndex. Border edges survive because their ShardB is -1 and ShardA is never negative.
    std::erase_if(Edges, [](const FMorvekShardEdge& Edge) { return Edge.ShardA == Edge.ShardB; });
}
