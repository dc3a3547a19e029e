// The figures' static parts, built in code at start-up and registered under /Game paths so the
// visual slots can name them: the hero's sword, the boss's axe, her umbrella canopy, a crab leg,
// the strike crack and the supper fork. They keep the engine's default material (lit grey times
// the vertex colour, bytes twice the linear albedo), so colour lives in the vertices.
//
// Frames: the sword and the axe stand along +Z with the grip at the origin; the leg reaches along
// +X from its root; the canopy's rim is at z = 0 with its crown above; the crack lies flat in X-Y.

#include "Render/MeshRegistry.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
using F3 = FVector3f;

class FPartBuilder
{
public:
    FPartBuilder() { Mesh->SlotNames.emplace_back("Part"); }

    void Paint(FColor InColor) { Color = InColor; }

    // A closed box, faces outward.
    void Box(const F3& Min, const F3& Max)
    {
        const F3 C((Min.X + Max.X) * 0.5f, (Min.Y + Max.Y) * 0.5f, (Min.Z + Max.Z) * 0.5f);
        const F3 E((Max.X - Min.X) * 0.5f, (Max.Y - Min.Y) * 0.5f, (Max.Z - Min.Z) * 0.5f);
        for (int32 Axis = 0; Axis < 3; ++Axis)
            for (float Sign : {-1.0f, 1.0f})
            {
                F3 N(0, 0, 0);
                N[Axis] = Sign;
                const int32 U = (Axis + 1) % 3, V = (Axis + 2) % 3;
                F3 Corners[4];
                for (int32 K = 0; K < 4; ++K)
                {
                    F3 P = C;
                    P[Axis] += Sign * E[Axis];
                    P[U] += ((K == 1 || K == 2) ? 1.0f : -1.0f) * E[U];
                    P[V] += (K >= 2 ? 1.0f : -1.0f) * E[V];
                    Corners[K] = P;
                }
                Quad(Corners, N);
            }
    }

    // A tapered prism from A (radius R0) to B (radius R1), capped, with Sides sides.
    void Prism(const F3& A, const F3& B, float R0, float R1, int32 Sides)
    {
        const FVector Axis = FVector(B.X - A.X, B.Y - A.Y, B.Z - A.Z).GetSafeNormal();
        const FVector Ref = std::abs(Axis.Z) < 0.9 ? FVector(0, 0, 1) : FVector(1, 0, 0);
        const FVector U = FVector::CrossProduct(Axis, Ref).GetSafeNormal();
        const FVector W = FVector::CrossProduct(Axis, U);
        auto Ring = [&](const F3& At, float R, int32 S) {
            const double Angle = 2.0 * std::numbers::pi * S / Sides;
            const FVector D = U * std::cos(Angle) + W * std::sin(Angle);
            return F3(At.X + float(D.X) * R, At.Y + float(D.Y) * R, At.Z + float(D.Z) * R);
        };
        for (int32 S = 0; S < Sides; ++S)
        {
            const F3 Quad4[4] = {Ring(A, R0, S), Ring(A, R0, S + 1), Ring(B, R1, S + 1), Ring(B, R1, S)};
            const double Mid = 2.0 * std::numbers::pi * (S + 0.5) / Sides;
            const FVector N = U * std::cos(Mid) + W * std::sin(Mid);
            Quad(Quad4, F3(float(N.X), float(N.Y), float(N.Z)));
            Triangle(A, Ring(A, R0, S + 1), Ring(A, R0, S), F3(-float(Axis.X), -float(Axis.Y), -float(Axis.Z)));
            Triangle(B, Ring(B, R1, S), Ring(B, R1, S + 1), F3(float(Axis.X), float(Axis.Y), float(Axis.Z)));
        }
    }

    std::shared_ptr<FMeshData> Finish()
    {
        Mesh->EnsureSingleSection(Mesh->SlotNames[0]);
        Mesh->ComputeBounds();
        return Mesh;
    }

private:
    void Quad(const F3 (&C)[4], const F3& N)
    {
        Triangle(C[0], C[1], C[2], N);
        Triangle(C[0], C[2], C[3], N);
    }

    // Wound as the renderer's front faces want for the outward normal N (see BasicShapes).
    void Triangle(F3 A, F3 B, F3 C, const F3& N)
    {
        const F3 E1(B.X - A.X, B.Y - A.Y, B.Z - A.Z), E2(C.X - A.X, C.Y - A.Y, C.Z - A.Z);
        const F3 X(E1.Y * E2.Z - E1.Z * E2.Y, E1.Z * E2.X - E1.X * E2.Z, E1.X * E2.Y - E1.Y * E2.X);
        if (X.X * N.X + X.Y * N.Y + X.Z * N.Z > 0.0f)
            std::swap(B, C);
        for (const F3& P : {A, B, C})
        {
            Mesh->Indices.push_back(uint32(Mesh->Positions.size()));
            Mesh->Positions.push_back(P);
            Mesh->Normals.push_back(N);
            Mesh->Colors.push_back(Color);
        }
    }

    std::shared_ptr<FMeshData> Mesh = std::make_shared<FMeshData>();
    FColor Color = FColor(200, 200, 200, 255);
};

const FColor Steel(210, 215, 225, 255);
const FColor Gold(200, 150, 50, 255);
const FColor Leather(70, 40, 25, 255);
const FColor DarkWood(60, 36, 24, 255);

std::shared_ptr<FMeshData> MakeSword()
{
    FPartBuilder B;
    B.Paint(Leather);
    B.Prism(F3(0, 0, -14), F3(0, 0, 0), 1.6f, 1.6f, 6);
    B.Paint(Gold);
    B.Box(F3(-2.0f, -8.0f, 0.0f), F3(2.0f, 8.0f, 2.5f));
    B.Prism(F3(0, 0, -16), F3(0, 0, -14), 2.4f, 2.4f, 6);
    B.Paint(Steel);
    B.Box(F3(-0.6f, -2.6f, 2.5f), F3(0.6f, 2.6f, 78.0f));
    B.Prism(F3(0, 0, 78), F3(0, 0, 90), 2.6f, 0.2f, 4);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeAxe()
{
    FPartBuilder B;
    B.Paint(DarkWood);
    B.Prism(F3(0, 0, -10), F3(0, 0, 90), 2.2f, 2.0f, 6);
    B.Paint(Steel);
    B.Box(F3(-2.0f, 2.0f, 66.0f), F3(2.0f, 26.0f, 92.0f));
    B.Box(F3(-1.2f, 26.0f, 60.0f), F3(1.2f, 32.0f, 98.0f));
    B.Paint(Gold);
    B.Prism(F3(0, 0, 90), F3(0, 0, 96), 2.8f, 1.0f, 6);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeCanopy()
{
    FPartBuilder B;
    constexpr int32 Ribs = 12;
    const FColor Cloth(150, 30, 60, 255), Trim(230, 200, 120, 255);
    for (int32 I = 0; I < Ribs; ++I)
    {
        B.Paint(I % 2 ? Cloth : FColor(120, 24, 50, 255));
        const double A0 = 2.0 * std::numbers::pi * I / Ribs, A1 = 2.0 * std::numbers::pi * (I + 1) / Ribs;
        const F3 Rim0(float(230 * std::cos(A0)), float(230 * std::sin(A0)), 0.0f);
        const F3 Rim1(float(230 * std::cos(A1)), float(230 * std::sin(A1)), 0.0f);
        B.Prism(F3(Rim0.X * 0.5f, Rim0.Y * 0.5f, 60.0f), F3(Rim0.X, Rim0.Y, 0.0f), 3.0f, 3.0f, 4);
        B.Prism(F3(0, 0, 90), F3(Rim0.X * 0.5f, Rim0.Y * 0.5f, 60.0f), 3.0f, 3.0f, 4);
        // The cloth between two ribs as a thin wedge.
        B.Prism(F3((Rim0.X + Rim1.X) * 0.25f, (Rim0.Y + Rim1.Y) * 0.25f, 60.0f),
                F3((Rim0.X + Rim1.X) * 0.5f, (Rim0.Y + Rim1.Y) * 0.5f, 0.0f), 58.0f, 58.0f, 3);
    }
    B.Paint(Trim);
    B.Prism(F3(0, 0, 88), F3(0, 0, 110), 6.0f, 1.0f, 8);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeCrabLeg()
{
    FPartBuilder B;
    const FColor Shell(170, 60, 40, 255), Tip(230, 200, 170, 255);
    B.Paint(Shell);
    B.Prism(F3(0, 0, 0), F3(60, 0, 30), 9.0f, 7.0f, 6);
    B.Prism(F3(60, 0, 30), F3(110, 0, -20), 7.0f, 5.0f, 6);
    B.Paint(Tip);
    B.Prism(F3(110, 0, -20), F3(124, 0, -60), 5.0f, 0.5f, 6);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeFracture()
{
    FPartBuilder B;
    B.Paint(FColor(255, 230, 160, 255));
    constexpr int32 Shards = 9;
    for (int32 I = 0; I < Shards; ++I)
    {
        const double A = 2.0 * std::numbers::pi * I / Shards + 0.3 * std::sin(I * 2.7);
        const float L = 60.0f + 30.0f * float(std::sin(I * 1.9) * 0.5 + 0.5);
        B.Prism(F3(0, 0, 0), F3(float(L * std::cos(A)), float(L * std::sin(A)), 0.0f), 5.0f, 0.5f, 3);
    }
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeSupperFork()
{
    FPartBuilder B;
    B.Paint(DarkWood);
    B.Prism(F3(0, 0, -60), F3(0, 0, 100), 3.0f, 2.6f, 6);
    B.Paint(Steel);
    B.Box(F3(-2.0f, -14.0f, 100.0f), F3(2.0f, 14.0f, 106.0f));
    for (float Y : {-12.0f, -4.0f, 4.0f, 12.0f})
        B.Prism(F3(0, Y, 106), F3(0, Y, 150), 1.6f, 0.3f, 4);
    return B.Finish();
}

const struct FFigureMeshRegistration
{
    FFigureMeshRegistration()
    {
        FMeshRegistry& Registry = FMeshRegistry::Get();
        Registry.Register("/Game/MorvekDemo/Art/Figures/SM_MorvekSword", MakeSword());
        Registry.Register("/Game/MorvekDemo/Art/Figures/SM_MorvekAxe", MakeAxe());
        Registry.Register("/Game/MorvekDemo/Art/Figures/SM_MorvekCanopy", MakeCanopy());
        Registry.Register("/Game/MorvekDemo/Art/Figures/SM_MorvekCrabLeg", MakeCrabLeg());
        Registry.Register("/Game/MorvekDemo/Art/Figures/SM_MorvekFracture", MakeFracture());
        Registry.Register("/Game/MorvekDemo/Art/Figures/SM_MorvekSupperFork", MakeSupperFork());
    }
} FigureMeshes;
}
