/*
 * Turns points on a unit 4D sphere, projects them to 3D, places them in the world and writes them
 * as glowing tubes, panes and camera-facing diamonds. WriteSolid does this for a solid's edges,
 * faces and vertices, and WriteHopfBands for bands it computes itself. Both pass through the same
 * small Add calls, which share one running vertex count. Callers note that count before adding
 * vertices and build triangle indices from it. An update pass must therefore make the same calls
 * in the same order as the full pass, and so no step drops a vertex for a degenerate shape.
 */
#include "Credits/MorvekHyperMeshWriter.h"

#include "Render/MeshData.h"

#include <algorithm>
#include <cmath>

namespace
{
double Smooth(double X)
{
    X = std::clamp(X, 0.0, 1.0);
    return (3.0 - 2.0 * X) * X * X;
}

FLinearColor Lerp(const FLinearColor& A, const FLinearColor& B, double T)
{
    const float K = float(T);
    return FLinearColor(A.R + (B.R - A.R) * K, A.G + (B.G - A.G) * K, A.B + (B.B - A.B) * K, 1.0f);
}

uint8 ToByte(double V)
{
    return uint8(std::clamp(V, 0.0, 1.0) * 255.0 + 0.5);
}

// One infinite or NaN coordinate is enough to reject the whole point.
bool IsFinite(const FVector& P)
{
    return std::isfinite(P.X) && std::isfinite(P.Y) && std::isfinite(P.Z);
}

// The 4D turn (X-W, Y-Z, then the Z-W rocking) and the perspective from W = EyeW down to 3D.
struct FHyperProjection
{
    double CA, SA, CB, SB, CG, SG, EyeW, Least;

    FHyperProjection(double Alpha, double Beta, double Gamma, double InEyeW, double InLeast)
        : CA(std::cos(Alpha)), SA(std::sin(Alpha)), CB(std::cos(Beta)), SB(std::sin(Beta)), CG(std::cos(Gamma)),
          SG(std::sin(Gamma)), EyeW(InEyeW), Least(InLeast)
    {
    }

    // The 3D point; OutScale the perspective factor s, OutW the turned W.
    FVector Project(const std::array<double, 4>& V, double& OutScale, double& OutW) const
    {
        // The X-W and Y-Z turns share no axis, so their order does not matter. The Z-W turn mixes
        // results of both and has to come last.
        const double X1 = V[0] * CA - V[3] * SA, W1 = V[0] * SA + V[3] * CA;
        const double Y1 = V[1] * CB - V[2] * SB, Z1 = V[1] * SB + V[2] * CB;
        const double W = W1 * CG + Z1 * SG, Z2 = Z1 * CG - W1 * SG;
        // Points with larger W come out bigger: with EyeW 2, W = 1 gives 2 and W = -1 gives 0.67.
        // Least keeps the divisor positive when W reaches or passes EyeW.
        OutScale = EyeW / std::max(EyeW - W, Least);
        OutW = W;
        return FVector(X1 * OutScale, Y1 * OutScale, Z2 * OutScale);
    }
};

FVector Place(const FMorvekHyperObject& Object, const FMorvekHyperEntry& Entry, const FVector& Local)
{
    return Entry.Location + Entry.Rotation.RotateVector(Local) * double(Object.Radius);
}

// Maps the turned W from -1..1 to 0 (far) .. 1 (near). The turns keep a unit vector's length, so
// the clamp only absorbs rounding for such points.
double Depth(double W)
{
    return std::clamp((W + 1.0) * 0.5, 0.0, 1.0);
}

// A unit vector at right angles to U.
FVector AnyPerpendicular(const FVector& U)
{
    // Switching to X when U is nearly vertical keeps the cross product well away from zero.
    const FVector Other = std::fabs(U.Z) < 0.9 ? FVector(0.0, 0.0, 1.0) : FVector(1.0, 0.0, 0.0);
    return FVector::CrossProduct(U, Other).GetSafeNormal();
}
}

// InMesh is held by reference and must outlive the writer. Count starts at 0 and is never reset,
// so a full pass needs a mesh without vertices for its indices to match, and each update pass
// needs a new writer.
FMorvekHyperMeshWriter::FMorvekHyperMeshWriter(FMeshData& InMesh, bool bInFull, const FMorvekHyperView& InView,
                                               float InMinEdgeCells)
    : Mesh(InMesh), bFull(bInFull), View(InView), MinEdgeCells(InMinEdgeCells)
{
}

int32 FMorvekHyperMeshWriter::AddVertex(const FVector& P, const FLinearColor& Colour, float Brightness)
{
    // The material squares alpha again. The root saves dim steps: brightness 0.01 is stored as
    // byte 26 instead of 3.
    const FColor Packed(ToByte(Colour.R), ToByte(Colour.G), ToByte(Colour.B), ToByte(std::sqrt(std::clamp(Brightness, 0.0f, 1.0f))));
    const int32 Index = Count++;
    if (bFull)
    {
        // A bad point still takes its slot, at the origin, so later indices stay right.
        Mesh.Positions.push_back(IsFinite(P) ? FVector3f(P) : FVector3f(0.0f));
        Mesh.Colors.push_back(Packed);
    }
    else if (size_t(Index) < Mesh.Positions.size())
    {
        // A non-finite point keeps the position of the previous write, while its colour is still
        // refreshed.
        if (IsFinite(P))
            Mesh.Positions[size_t(Index)] = FVector3f(P);
        if (size_t(Index) < Mesh.Colors.size())
            Mesh.Colors[size_t(Index)] = Packed;
    }
    return Index;
}

void FMorvekHyperMeshWriter::AddTriangle(int32 A, int32 B, int32 C)
{
    if (!bFull)
        return;
    Mesh.Indices.push_back(uint32(A));
    Mesh.Indices.push_back(uint32(B));
    Mesh.Indices.push_back(uint32(C));
}

void FMorvekHyperMeshWriter::AddEdgeEnd(const FVector& P, const FVector& U, float H, const FLinearColor& Colour, float Brightness)
{
    // Side lies across both the edge and the line of sight, so the ring turns with the eye. When
    // the edge points straight at the eye the product vanishes and any perpendicular will do.
    FVector Side = FVector::CrossProduct(U, P - View.Eye);
    Side = Side.SizeSquared() > 1e-12 ? Side.GetSafeNormal() : AnyPerpendicular(U);
    const FVector UpAxis = FVector::CrossProduct(U, Side);
    // The two side vertices form the silhouette and get 22% of the light; the ones facing towards
    // and away from the eye get all of it. The tube thus looks bright along its middle and soft at
    // its borders.
    AddVertex(P + Side * H, Colour, Brightness * 0.22f);
    AddVertex(P + UpAxis * H, Colour, Brightness);
    AddVertex(P - Side * H, Colour, Brightness * 0.22f);
    AddVertex(P - UpAxis * H, Colour, Brightness);
}

// Expects two rings of four written back to back from A. Next wraps 3 to 0 to close the tube; its
// ends stay open.
void FMorvekHyperMeshWriter::AddTube(int32 A)
{
    for (int32 K = 0; K < 4; ++K)
    {
        const int32 Next = (K + 1) % 4;
        AddTriangle(A + K, A + 4 + K, A + 4 + Next);
        AddTriangle(A + K, A + 4 + Next, A + Next);
    }
}

void FMorvekHyperMeshWriter::AddPane(const FVector* Corners, const float* Brightnesses, int32 Count3or4, const FLinearColor& Colour)
{
    const FVector& P0 = Corners[0];
    // Using the last corner as the second arm makes this work for triangles and quads alike.
    const FVector N = FVector::CrossProduct(Corners[1] - P0, Corners[Count3or4 - 1] - P0).GetSafeNormal();
    FVector Centroid = FVector::ZeroVector;
    for (int32 K = 0; K < Count3or4; ++K)
        Centroid += Corners[K];
    Centroid /= double(Count3or4);
    const FVector V = (Centroid - View.Eye).GetSafeNormal();
    // Light factor 0.3 when seen face-on, rising to 1.0 when edge-on.
    const float Edge = 0.3f + 0.7f * float(1.0 - std::clamp(std::fabs(FVector::DotProduct(N, V)), 0.0, 1.0));
    const int32 First = Count;
    for (int32 K = 0; K < Count3or4; ++K)
        AddVertex(Corners[K], Colour, Edge * Brightnesses[K]);
    // A fan from the first corner, so the corners must come in order around the pane.
    AddTriangle(First, First + 1, First + 2);
    if (Count3or4 == 4)
        AddTriangle(First, First + 2, First + 3);
}

void FMorvekHyperMeshWriter::AddNode(const FVector& P, float R, const FLinearColor& Colour, float Brightness)
{
    // The rim has zero brightness, and the material squares the interpolated alpha, so halfway out
    // a quarter of the centre's light remains.
    const int32 C = AddVertex(P, Colour, Brightness);
    AddVertex(P + View.Right * R, Colour, 0.0f);
    AddVertex(P + View.Up * R, Colour, 0.0f);
    AddVertex(P - View.Right * R, Colour, 0.0f);
    AddVertex(P - View.Up * R, Colour, 0.0f);
    AddTriangle(C, C + 1, C + 2);
    AddTriangle(C, C + 2, C + 3);
    AddTriangle(C, C + 3, C + 4);
    AddTriangle(C, C + 4, C + 1);
}

void FMorvekHyperMeshWriter::WriteSolid(const FMorvekHyperObject& O, const FMorvekHyperEntry& E, const FMorvekHyperSolid& Solid,
                                        double Alpha, double Beta, double Gamma, double EyeW)
{
    const FHyperProjection Projection(Alpha, Beta, Gamma, EyeW, 0.1);
    // Each vertex's place, depth, half-width and edge look, worked out once for all the edges,
    // faces and nodes that share it; up to 64 in local storage.
    struct FPoint
    {
        FVector P;
        double D, H;
        FLinearColor Colour;
        float Brightness;
    };
    // The largest solid from GetHyperSolid, the duoprism, has exactly 64 vertices and still fits
    // without a heap allocation.
    constexpr size_t LocalPoints = 64;
    FPoint Local[LocalPoints];
    std::vector<FPoint> Heap;
    FPoint* Points = Local;
    if (Solid.Vertices.size() > LocalPoints)
    {
        Heap.resize(Solid.Vertices.size());
        Points = Heap.data();
    }
    for (size_t I = 0; I < Solid.Vertices.size(); ++I)
    {
        double S = 1.0, W = 0.0;
        const FVector P = Place(O, E, Projection.Project(Solid.Vertices[I], S, W));
        // The half-width follows the object's size and perspective but never falls below the
        // screen minimum. With 1.5 cells, CellTangent 0.002 and distance 1000, that minimum is 1.5
        // cm.
        const double H = std::max(FVector::Dist(P, View.Eye) * MinEdgeCells * 0.5 * View.CellTangent, double(O.EdgeWidth) * O.Radius * S);
        const double D = Depth(W);
        // The colour is fully far up to depth 0.25 and fully near from 0.75. The depth part of the
        // brightness runs from 0.12 through 0.34 at mid-depth to 1.
        Points[I] = {P, D, H, Lerp(O.FarColour, O.NearColour, Smooth(2.0 * D - 0.5)), float((D * D * 0.88 + 0.12) * View.Reveal * O.EdgeLight)};
    }

    for (const auto& Edge : Solid.Edges)
    {
        const FPoint& A = Points[size_t(Edge[0])];
        const FPoint& B = Points[size_t(Edge[1])];
        FVector U = B.P - A.P;
        // Coinciding ends get an arbitrary direction, so the edge still writes its eight vertices.
        U = U.SizeSquared() > 1e-12 ? U.GetSafeNormal() : FVector(1.0, 0.0, 0.0);
        const int32 First = Count;
        AddEdgeEnd(A.P, U, float(A.H), A.Colour, A.Brightness);
        AddEdgeEnd(B.P, U, float(B.H), B.Colour, B.Brightness);
        AddTube(First);
    }
    for (const auto& Face : Solid.Faces)
    {
        // A negative fourth index marks a triangle.
        const int32 N = Face[3] < 0 ? 3 : 4;
        FVector Corners[4];
        float Brightnesses[4];
        for (int32 K = 0; K < N; ++K)
        {
            const FPoint& C = Points[size_t(Face[size_t(K)])];
            Corners[K] = C.P;
            Brightnesses[K] = float((C.D * C.D * 0.8 + 0.2) * O.PaneLight * View.Reveal);
        }
        AddPane(Corners, Brightnesses, N, O.PaneColour);
    }
    for (size_t I = 0; I < Solid.Vertices.size(); ++I)
    {
        const FPoint& C = Points[I];
        // Nodes take the edge colour moved 30% towards white.
        const FLinearColor Colour(C.Colour.R + 0.3f * (1.0f - C.Colour.R), C.Colour.G + 0.3f * (1.0f - C.Colour.G),
                                  C.Colour.B + 0.3f * (1.0f - C.Colour.B), 1.0f);
        AddNode(C.P, float(3.2 * C.H), Colour, float(O.EdgeLight * View.Reveal * (C.D * C.D * 0.88 + 0.12)));
    }
}

void FMorvekHyperMeshWriter::WriteHopfBands(const FMorvekHyperObject& O, const FMorvekHyperEntry& E, double Alpha, double Beta,
                                            double Gamma)
{
    struct FBand
    {
        double Eta, Phi, Width;
    };
    // Eta sets how the radius is shared between the two circles. Phi spaces three bands a third of
    // a turn apart, and the second trio is shifted by a sixth.
    static constexpr FBand Bands[] = {{0.55, 0.0, 0.8},   {0.55, 2.094, 0.8}, {0.55, 4.189, 0.8},
                                      {1.02, 1.047, 0.8}, {1.02, 3.142, 0.8}, {1.02, 5.236, 0.8}};
    constexpr int32 Columns = 64;
    // The columns' angles around the circle, the same for every band and every write.
    static const struct FCircle
    {
        double Cos[Columns], Sin[Columns];
        FCircle()
        {
            for (int32 C = 0; C < Columns; ++C)
            {
                Cos[C] = std::cos(C * 2.0 * PI / Columns);
                Sin[C] = std::sin(C * 2.0 * PI / Columns);
            }
        }
    } Circle;
    // With the eye at W = 1, on the unit sphere itself, this is a stereographic projection, which
    // keeps circles circular. The least divisor 0.05 caps the scale at 20 near that pole.
    const FHyperProjection Projection(Alpha, Beta, Gamma, 1.0, 0.05);
    struct FPoint
    {
        FVector P;
        double S, Fade, D;
    };
    FPoint Points[Columns][3];
    // Wraps the column, so -1 reads 63 and 64 reads 0.
    auto At = [&](int32 C, int32 J) -> const FPoint& { return Points[((C % Columns) + Columns) % Columns][J]; };

    for (const FBand& Band : Bands)
    {
        const double CosEta = std::cos(Band.Eta), SinEta = std::sin(Band.Eta);
        double CosShift[3], SinShift[3];
        for (int32 J = 0; J < 3; ++J)
        {
            CosShift[J] = std::cos(Band.Phi + (J - 1) * Band.Width * 0.5);
            SinShift[J] = std::sin(Band.Phi + (J - 1) * Band.Width * 0.5);
        }
        for (int32 C = 0; C < Columns; ++C)
        {
            const double CosF = Circle.Cos[C], SinF = Circle.Sin[C];
            for (int32 J = 0; J < 3; ++J)
            {
                // psi = f + the band's shift for this border, by the angle sum.
                const double CosPsi = CosF * CosShift[J] - SinF * SinShift[J];
                const double SinPsi = SinF * CosShift[J] + CosF * SinShift[J];
                const std::array<double, 4> V{CosEta * CosF, CosEta * SinF, SinEta * CosPsi, SinEta * SinPsi};
                double S = 1.0, W = 0.0;
                FVector Local = Projection.Project(V, S, W);
                const double T = Local.Size();
                // Light fades out between distances 1.5 and 2.7 and drops towards 0.34 at the
                // centre.
                const double Fade = (1.0 - Smooth((T - 1.5) / 1.2)) * (0.34 + 0.66 * Smooth(T / 1.3));
                // Points past 2.9 have already faded to nothing, so pulling them in shows no jump
                // and keeps the mesh bounded.
                if (T > 2.9)
                    Local *= 2.9 / T;
                Points[C][J] = {Place(O, E, Local), std::min(S, 2.2), Fade, Depth(W)};
            }
        }

        const int32 Strip = Count;
        // The 65th column repeats the first, so the strip closes without wrapping indices.
        for (int32 C = 0; C <= Columns; ++C)
        {
            const FVector N = FVector::CrossProduct(At(C + 1, 1).P - At(C - 1, 1).P, At(C, 2).P - At(C, 0).P).GetSafeNormal();
            const FVector V = (At(C, 1).P - View.Eye).GetSafeNormal();
            const double G = 1.0 - std::clamp(std::fabs(FVector::DotProduct(N, V)), 0.0, 1.0);
            for (int32 J = 0; J < 3; ++J)
            {
                const FPoint& Q = At(C, J);
                const double Brightness = (Q.D * Q.D * (0.24 + 0.56 * G) + 0.14 * G + 0.06) * Q.Fade * O.PaneLight * View.Reveal;
                AddVertex(Q.P, O.PaneColour, float(Brightness));
            }
        }
        for (int32 C = 0; C < Columns; ++C)
            for (int32 J = 0; J < 2; ++J)
            {
                // Three vertices per column: L + 3 is the same border one column on.
                const int32 L = Strip + 3 * C + J;
                AddTriangle(L, L + 3, L + 4);
                AddTriangle(L, L + 4, L + 1);
            }

        // Only the outer borders get tubes; the middle row just shapes the pane.
        for (const int32 J : {0, 2})
        {
            const int32 First = Count;
            for (int32 C = 0; C <= Columns; ++C)
            {
                const FPoint& Q = At(C, J);
                // The direction comes from both neighbours, so adjoining tube pieces can share one
                // ring.
                const FVector U = (At(C + 1, J).P - At(C - 1, J).P).GetSafeNormal();
                const double H = std::max(FVector::Dist(Q.P, View.Eye) * MinEdgeCells * 0.5 * View.CellTangent, double(O.EdgeWidth) * O.Radius * Q.S);
                const FLinearColor Colour = Lerp(O.FarColour, O.NearColour, Smooth(2.0 * Q.D - 0.5));
                AddEdgeEnd(Q.P, U, float(H), Colour, float((Q.D * Q.D * 0.88 + 0.12) * Q.Fade * Q.Fade * View.Reveal * O.EdgeLight));
            }
            // 65 rings make 64 tubes, each starting four vertices after the last.
            for (int32 C = 0; C < Columns; ++C)
                AddTube(First + 4 * C);
        }
    }
}
