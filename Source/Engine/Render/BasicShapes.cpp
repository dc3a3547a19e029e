#include "Render/BasicShapes.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr float HalfSize = 50.0f;
constexpr int32 RoundSegments = 32;   // around the sphere, cylinder and cone
constexpr int32 SphereRings = 16;     // pole to pole

struct FShapeBuilder
{
    FMeshData Mesh;

    uint32 AddVertex(const FVector3f& P, const FVector3f& N, float U, float V)
    {
        Mesh.Positions.push_back(P);
        Mesh.Normals.push_back(N);
        Mesh.UVs.push_back(FVector2f(U, V));
        return static_cast<uint32>(Mesh.Positions.size() - 1);
    }

    // Front face is counter-clockwise seen from the side the normal points to.
    void AddTriangle(uint32 A, uint32 B, uint32 C)
    {
        Mesh.Indices.push_back(A);
        Mesh.Indices.push_back(B);
        Mesh.Indices.push_back(C);
    }

    FMeshData Finish(std::string_view Path)
    {
        Mesh.Name = FName(Path);
        Mesh.EnsureSingleSection();
        Mesh.ComputeBounds();
        return std::move(Mesh);
    }
};

FVector3f Normalised(const FVector3f& V)
{
    const float Len = std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z);
    return Len > 0.0f ? FVector3f(V.X / Len, V.Y / Len, V.Z / Len) : V;
}

FVector3f Cross(const FVector3f& A, const FVector3f& B)
{
    return FVector3f(A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X);
}

// Winding for a face whose normal is N: the renderer treats counter-clockwise in a left-handed
// world (seen from outside) as front, which for the right-handed cross product of the edges means
// cross(B - A, C - A) points against N. Orients the triangle accordingly.
void AddOrientedTriangle(FShapeBuilder& B, uint32 I0, uint32 I1, uint32 I2, const FVector3f& N)
{
    const FVector3f& P0 = B.Mesh.Positions[I0];
    const FVector3f& P1 = B.Mesh.Positions[I1];
    const FVector3f& P2 = B.Mesh.Positions[I2];
    const FVector3f C = Cross(FVector3f(P1.X - P0.X, P1.Y - P0.Y, P1.Z - P0.Z),
                              FVector3f(P2.X - P0.X, P2.Y - P0.Y, P2.Z - P0.Z));
    const float Dot = C.X * N.X + C.Y * N.Y + C.Z * N.Z;
    if (Dot > 0.0f)
        B.AddTriangle(I0, I2, I1);
    else
        B.AddTriangle(I0, I1, I2);
}

// A quad with corners in order (U,V) = (0,0), (1,0), (1,1), (0,1).
void AddQuad(FShapeBuilder& B, const FVector3f (&Corners)[4], const FVector3f& N)
{
    const uint32 I0 = B.AddVertex(Corners[0], N, 0.0f, 0.0f);
    const uint32 I1 = B.AddVertex(Corners[1], N, 1.0f, 0.0f);
    const uint32 I2 = B.AddVertex(Corners[2], N, 1.0f, 1.0f);
    const uint32 I3 = B.AddVertex(Corners[3], N, 0.0f, 1.0f);
    AddOrientedTriangle(B, I0, I1, I2, N);
    AddOrientedTriangle(B, I0, I2, I3, N);
}

float Angle(int32 Segment)
{
    return 2.0f * std::numbers::pi_v<float> * static_cast<float>(Segment) / static_cast<float>(RoundSegments);
}

// A disc cap at height Z facing Normal.Z; U/V map the disc into the unit square.
void AddCap(FShapeBuilder& B, float Z, float NormalZ)
{
    const FVector3f N(0.0f, 0.0f, NormalZ);
    const uint32 Centre = B.AddVertex(FVector3f(0.0f, 0.0f, Z), N, 0.5f, 0.5f);
    const uint32 First = static_cast<uint32>(B.Mesh.Positions.size());
    for (int32 S = 0; S <= RoundSegments; ++S)
    {
        const float A = Angle(S);
        const float C = std::cos(A), Sn = std::sin(A);
        B.AddVertex(FVector3f(C * HalfSize, Sn * HalfSize, Z), N, 0.5f + 0.5f * C, 0.5f + 0.5f * Sn);
    }
    for (int32 S = 0; S < RoundSegments; ++S)
        AddOrientedTriangle(B, Centre, First + S, First + S + 1, N);
}
}

namespace BasicShapes
{
FMeshData MakeCube()
{
    FShapeBuilder B;
    const float H = HalfSize;
    // Each face: corners walk U along the first in-face axis, V along the second. On the side
    // faces U runs to the right of a viewer outside the face (normal x up) and V downward, so a
    // picture reads upright and unmirrored from outside.
    const FVector3f Faces[6][4] = {
        {{H, H, H}, {H, -H, H}, {H, -H, -H}, {H, H, -H}},       // +X
        {{-H, -H, H}, {-H, H, H}, {-H, H, -H}, {-H, -H, -H}},   // -X
        {{-H, H, H}, {H, H, H}, {H, H, -H}, {-H, H, -H}},       // +Y
        {{H, -H, H}, {-H, -H, H}, {-H, -H, -H}, {H, -H, -H}},   // -Y
        {{-H, -H, H}, {H, -H, H}, {H, H, H}, {-H, H, H}},       // +Z
        {{-H, H, -H}, {H, H, -H}, {H, -H, -H}, {-H, -H, -H}},   // -Z
    };
    const FVector3f Normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int32 F = 0; F < 6; ++F)
        AddQuad(B, Faces[F], Normals[F]);
    FMeshData Mesh = B.Finish(CubePath);
    Mesh.bFillsBoundsBox = true;
    return Mesh;
}

FMeshData MakeSphere()
{
    FShapeBuilder B;
    for (int32 Ring = 0; Ring <= SphereRings; ++Ring)
    {
        const float V = static_cast<float>(Ring) / static_cast<float>(SphereRings);
        const float Polar = V * std::numbers::pi_v<float>;
        for (int32 S = 0; S <= RoundSegments; ++S)
        {
            const float A = Angle(S);
            const FVector3f N(std::sin(Polar) * std::cos(A), std::sin(Polar) * std::sin(A), std::cos(Polar));
            B.AddVertex(FVector3f(N.X * HalfSize, N.Y * HalfSize, N.Z * HalfSize), N,
                        static_cast<float>(S) / static_cast<float>(RoundSegments), V);
        }
    }
    const uint32 Row = RoundSegments + 1;
    for (int32 Ring = 0; Ring < SphereRings; ++Ring)
    {
        for (int32 S = 0; S < RoundSegments; ++S)
        {
            const uint32 I0 = Ring * Row + S, I1 = I0 + 1, I2 = I0 + Row, I3 = I2 + 1;
            const auto Outward = [&](uint32 A, uint32 C, uint32 D) {
                const FVector3f& PA = B.Mesh.Positions[A];
                const FVector3f& PC = B.Mesh.Positions[C];
                const FVector3f& PD = B.Mesh.Positions[D];
                return Normalised(FVector3f(PA.X + PC.X + PD.X, PA.Y + PC.Y + PD.Y, PA.Z + PC.Z + PD.Z));
            };
            // The first and last rings meet at a pole, where one triangle of the quad collapses.
            if (Ring != 0)
                AddOrientedTriangle(B, I0, I1, I3, Outward(I0, I1, I3));
            if (Ring != SphereRings - 1)
                AddOrientedTriangle(B, I0, I3, I2, Outward(I0, I3, I2));
        }
    }
    return B.Finish(SpherePath);
}

FMeshData MakeCylinder()
{
    FShapeBuilder B;
    const uint32 First = static_cast<uint32>(B.Mesh.Positions.size());
    for (int32 S = 0; S <= RoundSegments; ++S)
    {
        const float A = Angle(S);
        const FVector3f N(std::cos(A), std::sin(A), 0.0f);
        const float U = static_cast<float>(S) / static_cast<float>(RoundSegments);
        B.AddVertex(FVector3f(N.X * HalfSize, N.Y * HalfSize, HalfSize), N, U, 0.0f);
        B.AddVertex(FVector3f(N.X * HalfSize, N.Y * HalfSize, -HalfSize), N, U, 1.0f);
    }
    for (int32 S = 0; S < RoundSegments; ++S)
    {
        const uint32 T0 = First + 2 * S, B0 = T0 + 1, T1 = T0 + 2, B1 = T0 + 3;
        const float A = Angle(S) + 0.5f * Angle(1);
        const FVector3f N(std::cos(A), std::sin(A), 0.0f);
        AddOrientedTriangle(B, T0, B0, B1, N);
        AddOrientedTriangle(B, T0, B1, T1, N);
    }
    AddCap(B, HalfSize, 1.0f);
    AddCap(B, -HalfSize, -1.0f);
    return B.Finish(CylinderPath);
}

FMeshData MakeCone()
{
    FShapeBuilder B;
    // Side normals tilt up by the slope: radius 50 over height 100.
    const float NZ = HalfSize / (2.0f * HalfSize);
    for (int32 S = 0; S < RoundSegments; ++S)
    {
        const float A0 = Angle(S), A1 = Angle(S + 1), AMid = 0.5f * (A0 + A1);
        const FVector3f N0 = Normalised(FVector3f(std::cos(A0), std::sin(A0), NZ));
        const FVector3f N1 = Normalised(FVector3f(std::cos(A1), std::sin(A1), NZ));
        const FVector3f NTip = Normalised(FVector3f(std::cos(AMid), std::sin(AMid), NZ));
        const float U0 = static_cast<float>(S) / RoundSegments, U1 = static_cast<float>(S + 1) / RoundSegments;
        const uint32 Tip = B.AddVertex(FVector3f(0.0f, 0.0f, HalfSize), NTip, 0.5f * (U0 + U1), 0.0f);
        const uint32 I0 = B.AddVertex(FVector3f(std::cos(A0) * HalfSize, std::sin(A0) * HalfSize, -HalfSize), N0, U0, 1.0f);
        const uint32 I1 = B.AddVertex(FVector3f(std::cos(A1) * HalfSize, std::sin(A1) * HalfSize, -HalfSize), N1, U1, 1.0f);
        AddOrientedTriangle(B, Tip, I0, I1, NTip);
    }
    AddCap(B, -HalfSize, -1.0f);
    return B.Finish(ConePath);
}

FMeshData MakePlane()
{
    FShapeBuilder B;
    const float H = HalfSize;
    // Corners in U/V order: (-X,-Y) is (0,0), +X raises U, +Y raises V.
    const FVector3f Corners[4] = {{-H, -H, 0.0f}, {H, -H, 0.0f}, {H, H, 0.0f}, {-H, H, 0.0f}};
    AddQuad(B, Corners, FVector3f(0.0f, 0.0f, 1.0f));
    return B.Finish(PlanePath);
}
}
