// The unit-size solids of the credits' four-dimensional objects.

#include "Credits/MorvekHyperObject.h"

#include <cmath>

MORVEK_IMPLEMENT_STRUCT(FMorvekHyperObject)
{
    MORVEK_PROPERTY(Shape);
    MORVEK_PROPERTY(Along);
    MORVEK_PROPERTY(Side);
    MORVEK_PROPERTY(Height);
    MORVEK_PROPERTY(Radius);
    MORVEK_PROPERTY(TurnXW);
    MORVEK_PROPERTY(TurnYZ);
    MORVEK_PROPERTY(RockZW);
    MORVEK_PROPERTY(Phase);
    MORVEK_PROPERTY(Tilt);
    MORVEK_PROPERTY(EdgeWidth);
    MORVEK_PROPERTY(NearColour);
    MORVEK_PROPERTY(FarColour);
    MORVEK_PROPERTY(PaneColour);
    MORVEK_PROPERTY(EdgeLight);
    MORVEK_PROPERTY(PaneLight);
}

namespace
{
// Left squared because callers only compare distances, which needs no root.
double SquaredDistance(const std::array<double, 4>& A, const std::array<double, 4>& B)
{
    double Sum = 0.0;
    for (int32 K = 0; K < 4; ++K)
        Sum += (A[size_t(K)] - B[size_t(K)]) * (A[size_t(K)] - B[size_t(K)]);
    return Sum;
}

// Every pair closer than 1.01 times the smallest squared distance, in order of i, then j.
void AddNearestEdges(FMorvekHyperSolid& Solid)
{
    const size_t N = Solid.Vertices.size();
    // Starts above any distance in these solids, so the first pair replaces it.
    double Least = 1e30;
    for (size_t I = 0; I < N; ++I)
        for (size_t J = I + 1; J < N; ++J)
            Least = std::min(Least, SquaredDistance(Solid.Vertices[I], Solid.Vertices[J]));
    // The 1% margin lets equal lengths that differ by rounding all count. The next distance is far
    // off: in the 16-cell, neighbours are at squared distance 2 and opposite vertices at 4. With i
    // below j, each edge is stored once.
    for (size_t I = 0; I < N; ++I)
        for (size_t J = I + 1; J < N; ++J)
            if (SquaredDistance(Solid.Vertices[I], Solid.Vertices[J]) < 1.01 * Least)
                Solid.Edges.push_back({int32(I), int32(J)});
}

// Every triple whose three pairs are all edges, in order of i, j, k.
void AddTriangles(FMorvekHyperSolid& Solid)
{
    const size_t N = Solid.Vertices.size();
    // Filled in both directions, so the lookups below need not care about index order.
    std::vector<std::vector<bool>> Linked(N, std::vector<bool>(N, false));
    for (const auto& E : Solid.Edges)
        Linked[size_t(E[0])][size_t(E[1])] = Linked[size_t(E[1])][size_t(E[0])] = true;
    // Rising indices list each triangle once, and the -1 in the fourth place tells the mesh writer
    // it has three corners.
    for (size_t I = 0; I < N; ++I)
        for (size_t J = I + 1; J < N; ++J)
            if (Linked[I][J])
                for (size_t K = J + 1; K < N; ++K)
                    if (Linked[I][K] && Linked[J][K])
                        Solid.Faces.push_back({int32(I), int32(J), int32(K), -1});
}

// The six coordinate planes of 4D space, as pairs of axes.
constexpr int32 AxisPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

FMorvekHyperSolid MakeTesseract()
{
    FMorvekHyperSolid S;
    for (int32 I = 0; I < 16; ++I)
    {
        std::array<double, 4> V{};
        for (int32 K = 0; K < 4; ++K)
            V[size_t(K)] = (I >> K) & 1 ? 0.5 : -0.5;
        S.Vertices.push_back(V);
    }
    AddNearestEdges(S);
    for (const auto& Pair : AxisPairs)
    {
        const int32 A = 1 << Pair[0], B = 1 << Pair[1];
        // Starting only where both bits are clear gives each square once, four per plane and 24 in
        // all. The corners run around the square: for axes 0 and 2 with I = 2 they are 2, 3, 7, 6.
        for (int32 I = 0; I < 16; ++I)
            if (!(I & A) && !(I & B))
                S.Faces.push_back({I, I + A, I + A + B, I + B});
    }
    return S;
}

FMorvekHyperSolid MakeCell16()
{
    FMorvekHyperSolid S;
    // One vertex at each end of each axis, eight in all. Opposite ends are not joined, which
    // leaves 24 edges.
    for (int32 K = 0; K < 4; ++K)
        for (const double Sign : {1.0, -1.0})
        {
            std::array<double, 4> V{};
            V[size_t(K)] = Sign;
            S.Vertices.push_back(V);
        }
    AddNearestEdges(S);
    AddTriangles(S);
    return S;
}

FMorvekHyperSolid MakeCell24()
{
    FMorvekHyperSolid S;
    // Two coordinates of this size give length 1. Six planes with four sign pairs each make 24
    // vertices.
    const double R = std::sqrt(0.5);
    for (const auto& Pair : AxisPairs)
        for (const auto& Signs : {std::array<double, 2>{-R, -R}, {R, -R}, {-R, R}, {R, R}})
        {
            std::array<double, 4> V{};
            V[size_t(Pair[0])] = Signs[0];
            V[size_t(Pair[1])] = Signs[1];
            S.Vertices.push_back(V);
        }
    AddNearestEdges(S);
    AddTriangles(S);
    return S;
}

FMorvekHyperSolid MakeDuoprism()
{
    FMorvekHyperSolid S;
    // Scales both octagons so that each combined vertex has length 1, like those of the other
    // solids.
    const double R = std::sqrt(0.5);
    for (int32 A = 0; A < 8; ++A)
        for (int32 B = 0; B < 8; ++B)
            S.Vertices.push_back({std::cos(A * PI / 4.0) * R, std::sin(A * PI / 4.0) * R, std::cos(B * PI / 4.0) * R,
                                  std::sin(B * PI / 4.0) * R});
    // Matches the order in which the vertices were pushed, with B running fastest. Both numbers
    // wrap at 8, so the step after 7 returns to 0 and closes each ring.
    auto Index = [](int32 A, int32 B) { return 8 * (A % 8) + B % 8; };
    for (int32 A = 0; A < 8; ++A)
        for (int32 B = 0; B < 8; ++B)
        {
            // Each vertex adds one step along each octagon, which gives 128 edges without
            // duplicates.
            S.Edges.push_back({Index(A, B), Index(A + 1, B)});
            S.Edges.push_back({Index(A, B), Index(A, B + 1)});
        }
    // Only the 64 squares between the two rings become panes; the octagons themselves stay open.
    for (int32 A = 0; A < 8; ++A)
        for (int32 B = 0; B < 8; ++B)
            S.Faces.push_back({Index(A, B), Index(A + 1, B), Index(A + 1, B + 1), Index(A, B + 1)});
    return S;
}
}

const FMorvekHyperSolid& GetHyperSolid(EMorvekHyperShape Shape)
{
    // All four solids are built on the first call, whichever shape is asked for, and the returned
    // reference stays valid from then on.
    static const FMorvekHyperSolid Tesseract = MakeTesseract();
    static const FMorvekHyperSolid Cell16 = MakeCell16();
    static const FMorvekHyperSolid Cell24 = MakeCell24();
    static const FMorvekHyperSolid Duoprism = MakeDuoprism();
    switch (Shape)
    {
    case EMorvekHyperShape::Tesseract: return Tesseract;
    case EMorvekHyperShape::Cell16: return Cell16;
    case EMorvekHyperShape::Cell24: return Cell24;
    // Any shape not named above also gets the duoprism.
    default: return Duoprism;
    }
}
