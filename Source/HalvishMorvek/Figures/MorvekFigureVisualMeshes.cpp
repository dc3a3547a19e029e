// The figures' static parts, built in code at start-up and registered under /Game paths so the
// visual slots can name them: the hero's sword, the boss's axe, her umbrella canopy, a crab leg,
// the strike crack, the supper fork, her shell's plate and its flaw, and the thrown pincer. Colour lives in the
// vertices: most parts keep the engine's default material (lit grey times the vertex colour, bytes
// twice the linear albedo); the shell's two name the shell material (bytes are sRGB colour).
//
// Frames: the sword and the axe stand along +Z with the grip at the origin; the leg reaches along
// +X from its root; the canopy's rim is at z = 0 with its crown above; the crack lies flat in X-Y;
// the shell plate and the flaw face +X; the pincer reaches along +X from its cut wrist, its two
// fingers opening in X-Z.

#include "Render/MeshRegistry.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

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

    // A smoothly shaded sheet over Columns x Rows cells: At(u, v, Colour) gives the point for u, v
    // in 0..1 and paints it. The sheet's front is the side of dP/du x dP/dv, or the other with bFlip.
    template <typename FPointFn>
    void Sheet(int32 Columns, int32 Rows, bool bFlip, FPointFn&& At)
    {
        const int32 First = int32(Mesh->Positions.size());
        const float Du = 0.5f / float(Columns), Dv = 0.5f / float(Rows);
        for (int32 J = 0; J <= Rows; ++J)
            for (int32 I = 0; I <= Columns; ++I)
            {
                const float U = float(I) / float(Columns), V = float(J) / float(Rows);
                FColor Paint = Color;
                const F3 P = At(U, V, Paint);
                FColor Unused;
                const F3 Pu = Sub(At(std::min(U + Du, 1.0f), V, Unused), At(std::max(U - Du, 0.0f), V, Unused));
                const F3 Pv = Sub(At(U, std::min(V + Dv, 1.0f), Unused), At(U, std::max(V - Dv, 0.0f), Unused));
                F3 N = Normalized(Cross(Pu, Pv));
                if (bFlip)
                    N = F3(-N.X, -N.Y, -N.Z);
                Mesh->Positions.push_back(P);
                Mesh->Normals.push_back(N);
                Mesh->Colors.push_back(Paint);
            }
        auto Index = [&](int32 I, int32 J) { return uint32(First + J * (Columns + 1) + I); };
        for (int32 J = 0; J < Rows; ++J)
            for (int32 I = 0; I < Columns; ++I)
            {
                const uint32 A = Index(I, J), B = Index(I + 1, J), C = Index(I + 1, J + 1), D = Index(I, J + 1);
                FacingTriangle(A, B, C);
                FacingTriangle(A, C, D);
            }
    }

    // A strip joining two equally long rows of points (the rim of a sheet to the rim of its back),
    // shaded flat, its front away from Inside.
    void Strip(const std::vector<F3>& From, const std::vector<F3>& To, const F3& Inside)
    {
        for (size_t K = 0; K + 1 < From.size() && K + 1 < To.size(); ++K)
        {
            const F3 C[4] = {From[K], From[K + 1], To[K + 1], To[K]};
            const F3 Mid((C[0].X + C[2].X) * 0.5f, (C[0].Y + C[2].Y) * 0.5f, (C[0].Z + C[2].Z) * 0.5f);
            F3 N = Normalized(Cross(Sub(C[1], C[0]), Sub(C[3], C[0])));
            if (Dot(N, Sub(Mid, Inside)) < 0.0f)
                N = F3(-N.X, -N.Y, -N.Z);
            Quad(C, N);
        }
    }

    std::shared_ptr<FMeshData> Finish()
    {
        Mesh->EnsureSingleSection(Mesh->SlotNames[0]);
        Mesh->ComputeBounds();
        return Mesh;
    }

private:
    static F3 Sub(const F3& A, const F3& B) { return F3(A.X - B.X, A.Y - B.Y, A.Z - B.Z); }
    static F3 Cross(const F3& A, const F3& B) { return F3(A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X); }
    static float Dot(const F3& A, const F3& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
    static F3 Normalized(const F3& A)
    {
        const float L = std::sqrt(Dot(A, A));
        return L > 1e-6f ? F3(A.X / L, A.Y / L, A.Z / L) : F3(1.0f, 0.0f, 0.0f);
    }

    // Three shared vertices, wound so that their averaged normal is the front.
    void FacingTriangle(uint32 A, uint32 B, uint32 C)
    {
        const std::vector<F3>& P = Mesh->Positions;
        const std::vector<F3>& N = Mesh->Normals;
        const F3 Face = Cross(Sub(P[B], P[A]), Sub(P[C], P[A]));
        const F3 Mean(N[A].X + N[B].X + N[C].X, N[A].Y + N[B].Y + N[C].Y, N[A].Z + N[B].Z + N[C].Z);
        // The renderer's front faces wind against the face cross product (see Triangle).
        if (Dot(Face, Mean) > 0.0f)
            std::swap(B, C);
        Mesh->Indices.insert(Mesh->Indices.end(), {A, B, C});
    }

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

// A crab's claw as the boss throws it: a stub of forearm, the swollen palm and two curved fingers
// (the fixed one below, the moving one above), pale tips; about 120 cm long.
std::shared_ptr<FMeshData> MakePincer()
{
    FPartBuilder B;
    const FColor Shell(170, 60, 40, 255), Dark(110, 36, 28, 255), Tip(230, 200, 170, 255);
    B.Paint(Dark);
    B.Prism(F3(0, 0, 0), F3(22, 0, 0), 9.0f, 11.0f, 8);
    B.Paint(Shell);
    B.Prism(F3(20, 0, 0), F3(46, 0, 2), 13.0f, 19.0f, 8);
    B.Prism(F3(46, 0, 2), F3(66, 0, 0), 19.0f, 14.0f, 8);
    struct FFinger
    {
        float Z0, Bend, Tip;
    };
    for (const FFinger& Finger : {FFinger{-8.0f, -10.0f, -2.0f}, FFinger{9.0f, 12.0f, 3.0f}})
    {
        B.Paint(Shell);
        B.Prism(F3(64, 0, Finger.Z0), F3(90, 0, Finger.Bend), 7.0f, 5.0f, 6);
        B.Paint(Tip);
        B.Prism(F3(90, 0, Finger.Bend), F3(118, 0, Finger.Tip), 5.0f, 0.6f, 6);
    }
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

// Her shell's plates and its flaw: both shaded by the shell material, which lights the vertex
// colour and makes whatever has vertex alpha glow (the flaw's cracks).
constexpr const char* ShellMaterialPath = "/Game/MorvekDemo/Art/Figures/M_MorvekShell.M_MorvekShell";
const FColor ShellAmber(176, 88, 34, 0);
const FColor ShellBone(234, 214, 172, 0);
const FColor ShellRim(92, 40, 18, 0);
const FColor CrackGlow(170, 236, 255, 255);

float Bump(float X, float Centre, float Width)
{
    const float D = (X - Centre) / Width;
    return std::exp(-D * D);
}

FColor Mix(const FColor& A, const FColor& B, float T)
{
    T = std::clamp(T, 0.0f, 1.0f);
    auto L = [T](uint8 X, uint8 Y) { return uint8(std::lround(X + (Y - X) * T)); };
    return FColor(L(A.R, B.R), L(A.G, B.G), L(A.B, B.B), L(A.A, B.A));
}

// A curved plate: a front sheet Relief(s, v, Colour) cm outward of its base surface, a plain back
// Back(s, v) cm outward of it (below the relief everywhere) and a rim strip between them.
// Base(s, v, Out) is the point Out cm outward of the base surface at s in -1..1 (across) and v in
// 0..1 (up); Inside is a point within the plate, to face the rim strip outward.
template <typename FBaseFn, typename FReliefFn, typename FBackFn>
void Plate(FPartBuilder& B, int32 Columns, int32 Rows, const F3& Inside, FBaseFn&& Base, FReliefFn&& Relief, FBackFn&& Back)
{
    auto Front = [&](float U, float V, FColor& Paint) { return Base(U * 2.0f - 1.0f, V, Relief(U * 2.0f - 1.0f, V, Paint)); };
    auto Behind = [&](float U, float V) { return Base(U * 2.0f - 1.0f, V, Back(U * 2.0f - 1.0f, V)); };
    B.Sheet(Columns, Rows, false, Front);
    B.Paint(ShellRim);
    B.Sheet(Columns / 2, Rows / 2, true, [&](float U, float V, FColor&) { return Behind(U, V); });
    // The rim, once around: foot, far side, top, near side.
    std::vector<F3> Outer, Inner;
    FColor Unused;
    auto Add = [&](float U, float V) {
        Outer.push_back(Front(U, V, Unused));
        Inner.push_back(Behind(U, V));
    };
    for (int32 I = 0; I < Columns; ++I)
        Add(float(I) / Columns, 0.0f);
    for (int32 J = 0; J < Rows; ++J)
        Add(1.0f, float(J) / Rows);
    for (int32 I = Columns; I > 0; --I)
        Add(float(I) / Columns, 1.0f);
    for (int32 J = Rows; J >= 0; --J)
        Add(0.0f, float(J) / Rows);
    B.Strip(Outer, Inner, Inside);
}

// One plate of her shell, a tile of the shell shield: a scute 260 cm across and 120 cm tall whose
// foot comes to a blunt point, curved on the shell ring's own 300 cm radius and leaning 30 cm in
// toward its top, domed, with a bone keel up its middle, a bone lip along its foot, one growth ridge
// arched across it and a row of short spines on that ridge. Its rim dives back, so overlapping
// neighbours meet in a clean seam.
// Frame: the top of the face at z = 120 and its foot's corners at z = 0, facing +X, Y across.
std::shared_ptr<FMeshData> MakeShellTile()
{
    constexpr float Radius = 300.0f, HalfWidth = 130.0f, Height = 120.0f, Droop = 22.0f, Thickness = 9.0f;
    const float HalfAngle = std::asin(HalfWidth / Radius);
    auto Base = [=](float S, float V, float Out) {
        const float A = S * HalfAngle;
        const float R = Radius + Out;
        const float Point = std::pow(1.0f - std::abs(S), 1.6f);
        return F3(R * std::cos(A) - Radius - 30.0f * V * V, R * std::sin(A), V * Height - Droop * (1.0f - V) * Point);
    };
    auto Dive = [](float S, float V) {
        const float Side = std::max(0.0f, (std::abs(S) - 0.82f) / 0.18f);
        const float Top = std::max(0.0f, (V - 0.86f) / 0.14f);
        return -7.0f * (Side * Side + Top * Top);
    };
    auto RidgeAt = [](float S) { return 0.56f + 0.08f * (1.0f - S * S); };
    auto Relief = [=](float S, float V, FColor& Paint) {
        const float Dome = std::pow(std::max(0.0f, 1.0f - S * S), 0.8f) * std::pow(std::max(0.0f, std::sin(float(std::numbers::pi) * V)), 0.7f);
        const float Keel = Bump(S, 0.0f, 0.06f) * (0.3f + 0.7f * V);
        const float Ridge = Bump(V, RidgeAt(S), 0.04f) * (1.0f - 0.5f * S * S);
        const float Lip = Bump(V, 0.05f, 0.05f);
        const float Edge = std::max(std::abs(S), V);
        const float Speckle = std::sin(S * 31.0f + V * 7.0f) * std::sin(V * 27.0f - S * 5.0f);
        const FColor Shell = Mix(Mix(ShellAmber, ShellBone, 0.05f + 0.3f * Dome * Dome), ShellRim, (Speckle - 0.8f) * 1.2f);
        Paint = Mix(Mix(Shell, ShellBone, Keel + Ridge * 0.9f + Lip), ShellRim, (Edge - 0.7f) * 3.0f);
        return 10.0f * Dome + 6.0f * Keel + 5.5f * Ridge + 6.0f * Lip + Dive(S, V);
    };
    auto Back = [=](float S, float V) {
        const float Rim = std::max(std::abs(S), std::abs(V * 2.0f - 1.0f));
        return Dive(S, V) - Thickness * (0.4f + 0.6f * (1.0f - Rim * Rim * Rim * Rim));
    };
    FPartBuilder B;
    Plate(B, 28, 20, F3(-20.0f, 0.0f, Height * 0.5f), Base, Relief, Back);
    B.Paint(ShellBone);
    for (const float S : {-0.62f, -0.31f, 0.0f, 0.31f, 0.62f})
    {
        FColor Unused;
        const float V = RidgeAt(S);
        const F3 Foot = Base(S, V, Relief(S, V, Unused) - 2.0f);
        const float A = S * HalfAngle;
        const float Length = S == 0.0f ? 16.0f : 11.0f;
        const F3 Tip(Foot.X + std::cos(A) * Length, Foot.Y + std::sin(A) * Length, Foot.Z + Length * 0.45f);
        B.Prism(Foot, Tip, 4.5f, 0.4f, 6);
    }
    std::shared_ptr<FMeshData> Mesh = B.Finish();
    Mesh->MaterialPath = ShellMaterialPath;
    return Mesh;
}

// The flaw at the shell's seam: a patch of plate 110 cm across and 150 cm tall, scorched dark
// about the glowing cracks that run out from a burning core. Centred at the origin, facing +X.
std::shared_ptr<FMeshData> MakeShellFlaw()
{
    constexpr float HalfWidth = 55.0f, HalfHeight = 75.0f;
    const F3 Core(0.0f, 6.0f, 10.0f);
    auto Surface = [=](float Y, float Z) {
        const float S = Y / HalfWidth, V = Z / HalfHeight;
        return 7.0f * std::max(0.0f, 1.0f - S * S) * std::max(0.0f, 1.0f - V * V);
    };
    auto Base = [=](float S, float V, float Out) {
        const float Y = S * HalfWidth, Z = (V * 2.0f - 1.0f) * HalfHeight;
        return F3(Surface(Y, Z) + Out, Y, Z);
    };
    auto Relief = [=](float S, float V, FColor& Paint) {
        const float Y = S * HalfWidth, Z = (V * 2.0f - 1.0f) * HalfHeight;
        const float Near = std::exp(-((Y - Core.Y) * (Y - Core.Y) + (Z - Core.Z) * (Z - Core.Z)) / (2.0f * 30.0f * 30.0f));
        Paint = Mix(Mix(ShellAmber, ShellBone, 0.3f + 0.3f * std::sin(Z * 0.09f)), FColor(46, 20, 12, 0), Near * 0.85f);
        return 1.5f * std::sin(Z * 0.09f) * (1.0f - S * S);
    };
    auto Back = [](float S, float V) {
        const float Rim = std::max(std::abs(S), std::abs(V * 2.0f - 1.0f));
        return -1.5f - 6.0f * (0.4f + 0.6f * (1.0f - Rim * Rim * Rim * Rim));
    };
    FPartBuilder B;
    Plate(B, 12, 16, F3(-3.0f, 0.0f, 0.0f), Base, Relief, Back);

    // Cracks: jagged runs of thin glowing prisms laid just over the face, each with one branch.
    B.Paint(CrackGlow);
    auto OnFace = [&](float Y, float Z) { return F3(Surface(Y, Z) + 2.5f, Y, Z); };
    constexpr int32 Cracks = 7;
    for (int32 K = 0; K < Cracks; ++K)
    {
        double Angle = 2.0 * std::numbers::pi * K / Cracks + 0.35 * std::sin(K * 2.3);
        const float Length = 44.0f + 22.0f * float(0.5 + 0.5 * std::sin(K * 1.7));
        float Y = Core.Y, Z = Core.Z, Width = 2.8f;
        for (int32 Step = 0; Step < 4; ++Step)
        {
            Angle += 0.45 * std::sin(K * 3.1 + Step * 1.9);
            const float Y1 = std::clamp(Y + float(std::cos(Angle)) * Length / 4.0f, -HalfWidth + 4.0f, HalfWidth - 4.0f);
            const float Z1 = std::clamp(Z + float(std::sin(Angle)) * Length / 4.0f, -HalfHeight + 4.0f, HalfHeight - 4.0f);
            B.Prism(OnFace(Y, Z), OnFace(Y1, Z1), Width, Width * 0.7f, 4);
            if (Step == 1)
            {
                const double Fork = Angle + (K % 2 ? 0.8 : -0.8);
                B.Prism(OnFace(Y1, Z1), OnFace(Y1 + float(std::cos(Fork)) * Length * 0.3f, Z1 + float(std::sin(Fork)) * Length * 0.3f), Width * 0.6f, 0.3f, 4);
            }
            Y = Y1;
            Z = Z1;
            Width *= 0.7f;
        }
    }
    B.Prism(OnFace(Core.Y, Core.Z), F3(Surface(Core.Y, Core.Z) + 6.0f, Core.Y, Core.Z), 11.0f, 6.0f, 8);
    std::shared_ptr<FMeshData> Mesh = B.Finish();
    Mesh->MaterialPath = ShellMaterialPath;
    return Mesh;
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
        Registry.Register("/Game/MorvekDemo/Art/Figures/SM_MorvekShellTile", MakeShellTile());
        Registry.Register("/Game/MorvekDemo/Art/Figures/SM_MorvekShellFlaw", MakeShellFlaw());
        Registry.Register("/Game/MorvekDemo/Art/Figures/SM_MorvekPincer", MakePincer());
    }
} FigureMeshes;
}
