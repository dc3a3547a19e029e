/*
 * Generates the claw arm's geometry and the height table for standing on its back, both from one
 * cross-section function. The mesh stacks that section in rings from tip to base, then adds a
 * curved horn as a second material section. The table measures the same ring polygon, in rows
 * spaced like the fine rings near the tip, so heights and drawn surface agree. The mesh is built
 * and registered during static initialisation, while the table is text made on request, so a
 * changed section also needs the data file written again.
 */
#include "Arena/MorvekClawArmShape.h"

#include "Render/MeshData.h"
#include "Render/MeshRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979323846;

double Smooth(double E0, double E1, double X)
{
    const double T = std::clamp((X - E0) / (E1 - E0), 0.0, 1.0);
    return T * T * (3.0 - 2.0 * T);
}

// Distance from the tip in units.
double FromTip(double Along) { return Along - FMorvekClawArmShape::TipAlong; }

// The ring point at angle Theta (0 across +y, pi/2 toward +off).
FVector RingPoint(const FMorvekClawArmShape::FSection& S, double Along, double Theta)
{
    const double C = std::cos(Theta);
    const double Sn = std::sin(Theta);
    // Front and back are two half ellipses of different depth. They meet without a step because
    // Off is 0 where Sn changes sign.
    const double Off = Sn >= 0.0 ? S.Front * Sn : S.Back * Sn;
    return FVector(Off, S.HalfWidth * C, Along);
}
}

namespace FMorvekClawArmShape
{
FSection Section(double Along)
{
    const double D = FromTip(Along);   // 0 at the tip, 95.07 at the base
    FSection S;
    // The finger tapers to a point over its first 10.9 units, the claw widens to its palm by
    // 26.5 units, then the wrist narrows and the arm thickens slowly toward the base.
    const double Finger = Smooth(0.0, 10.9, D);
    const double Palm = Smooth(8.0, 22.0, D);
    const double Wrist = Smooth(24.0, 31.0, D);
    // Each term is a width gained or lost once its zone is passed. HalfWidth is 0.6 at the tip,
    // 0.6 + 3.4 + 1.6 = 5.6 at the palm (D = 23), 4.2 past the wrist and 5.4 at the base, before
    // the ring swell.
    S.HalfWidth = 0.6 + 3.4 * Finger + 1.6 * Palm - 1.4 * Wrist + 1.2 * Smooth(31.0, 95.07, D);
    S.Back = 0.4 + 2.0 * Finger + 0.8 * Palm - 0.6 * Wrist + 1.4 * Smooth(31.0, 95.07, D);
    S.Front = 0.5 + 1.6 * Finger + 1.2 * Palm - 0.8 * Wrist + 1.6 * Smooth(31.0, 95.07, D);
    // Segment rings every 9 units swell the shell a little.
    const double Ring = std::pow(std::max(0.0, std::cos((D - 31.0) * 2.0 * Pi / 9.0)), 16.0) * Smooth(29.0, 33.0, D);
    // Ring peaks at D = 31, 40, 49 and so on. Clamping the cosine at 0 matters because an even
    // power would turn its negative half into extra peaks midway. The fade from 29 to 33 keeps the
    // claw smooth and halves the first peak, which adds 0.175.
    S.HalfWidth += 0.35 * Ring;
    S.Back += 0.35 * Ring;
    S.Front += 0.35 * Ring;
    return S;
}

bool BackHeight(double Along, double Across, double& OutHeight)
{
    const FSection S = Section(Along);
    // The rim itself counts as off the arm. OutHeight is left untouched whenever the result is
    // false.
    if (std::abs(Across) >= S.HalfWidth)
        return false;
    // The polygon of the mesh's ring, not the ideal ellipse: the edge under Across on the back.
    for (int32 K = 0; K < RingSegments / 2; ++K)
    {
        // Angles from pi to 2 pi cover the back half, where Off is negative; Y runs from
        // -HalfWidth to +HalfWidth over 14 edges.
        const double T0 = Pi + 2.0 * Pi * K / RingSegments;
        const double T1 = Pi + 2.0 * Pi * (K + 1) / RingSegments;
        const FVector A = RingPoint(S, Along, T0);
        const FVector B = RingPoint(S, Along, T1);
        const double Lo = std::min(A.Y, B.Y);
        const double Hi = std::max(A.Y, B.Y);
        // Skipping edges with almost no extent in Y also keeps the division below from blowing up.
        // At a shared corner the first edge wins, and both give the same height.
        if (Across < Lo || Across > Hi || Hi - Lo < 1e-9)
            continue;
        const double T = (Across - A.Y) / (B.Y - A.Y);
        // Negated because the back lies at negative Off, while the height is counted outward from
        // the axis.
        OutHeight = -(A.X + T * (B.X - A.X));
        return true;
    }
    return false;
}

std::vector<double> RingAlongs()
{
    // Fine rings at the profile's spacing over the claw, coarser toward the base; enough rings
    // everywhere for the bend zones to curve smoothly.
    std::vector<double> Out;
    // Steps are 0.4 for the first 52 * 0.4 = 20.8 units and 1.2 after that. The small margin stops
    // a near duplicate of the base ring, which is added exactly below, so the last gap may be
    // shorter.
    for (double A = TipAlong; A < BaseAlong - 1e-9;)
    {
        Out.push_back(A);
        A += FromTip(A) < ProfileRows * ProfileAlongStep ? ProfileAlongStep : 1.2;
    }
    Out.push_back(BaseAlong);
    return Out;
}

std::shared_ptr<FMeshData> MakeMesh()
{
    auto Mesh = std::make_shared<FMeshData>();
    const std::vector<double> Alongs = RingAlongs();
    // One extra vertex repeats the first position, so U can reach 1 at the seam instead of jumping
    // back to 0.
    const int32 Ring = RingSegments + 1;
    for (size_t R = 0; R < Alongs.size(); ++R)
    {
        const FSection S = Section(Alongs[R]);
        for (int32 K = 0; K < Ring; ++K)
        {
            const double Theta = 2.0 * Pi * K / RingSegments;
            const FVector P = RingPoint(S, Alongs[R], Theta);
            Mesh->Positions.emplace_back(float(P.X), float(P.Y), float(P.Z));
            // For a point (F sin, H cos) on an ellipse the normal runs along (sin / F, cos / H).
            // Its z stays 0, ignoring the taper; the arm material's bend likewise reads only the
            // normal's x and y.
            const FVector N = FVector(std::sin(Theta) / std::max(std::sin(Theta) >= 0 ? S.Front : S.Back, 0.1), std::cos(Theta) / std::max(S.HalfWidth, 0.1), 0.0).GetSafeNormal();
            Mesh->Normals.emplace_back(float(N.X), float(N.Y), float(N.Z));
            Mesh->UVs.emplace_back(float(K) / float(RingSegments), float(FromTip(Alongs[R]) / (BaseAlong - TipAlong)));
        }
    }
    for (uint32 R = 0; R + 1 < uint32(Alongs.size()); ++R)
        for (uint32 K = 0; K < uint32(RingSegments); ++K)
        {
            const uint32 A = R * Ring + K;
            const uint32 B = A + 1;
            const uint32 C = A + Ring;
            const uint32 D = C + 1;
            Mesh->Indices.insert(Mesh->Indices.end(), {A, B, C, B, D, C});
        }
    // Taken before the thumb adds its indices: it is both the shell's index count and the start of
    // the gold section.
    const uint32 ShellIndices = uint32(Mesh->Indices.size());

    // The pincer's thumb: a curved horn on the bend side of the palm, toward the tip.
    const int32 ThumbRings = 14;
    const uint32 First = uint32(Mesh->Positions.size());
    for (int32 I = 0; I <= ThumbRings; ++I)
    {
        const double U = double(I) / ThumbRings;
        const double Along = TipAlong + 20.0 - 16.0 * U;
        // The root has radius 1.8 but its centre is only 0.6 outside the shell, so it sinks 1.2
        // into the palm and hides the open end. Toward the horn's tip the centre moves out by 3.2
        // and the radius shrinks to 0.355.
        const double Off = Section(TipAlong + 20.0).Front + 0.6 + 3.2 * std::sin(U * Pi * 0.5);
        const double Radius = 1.7 * (1.0 - 0.85 * U) + 0.1;
        for (int32 K = 0; K <= 12; ++K)
        {
            const double T = 2.0 * Pi * K / 12.0;
            Mesh->Positions.emplace_back(float(Off + Radius * std::sin(T)), float(Radius * std::cos(T)), float(Along));
            Mesh->Normals.emplace_back(float(std::sin(T)), float(std::cos(T)), 0.0f);
            Mesh->UVs.emplace_back(float(K) / 12.0f, float(U));
        }
    }
    for (uint32 I = 0; I < uint32(ThumbRings); ++I)
        for (uint32 K = 0; K < 12; ++K)
        {
            const uint32 A = First + I * 13 + K;
            const uint32 B = A + 1;
            const uint32 C = A + 13;
            const uint32 D = C + 1;
            // The winding is the reverse of the shell's because these rings run toward lower z;
            // the same order would turn the faces inward.
            Mesh->Indices.insert(Mesh->Indices.end(), {A, C, B, B, C, D});
        }
    Mesh->SlotNames = {FName("Shell"), FName("Gold")};
    Mesh->Sections = {FMeshSection{0, 0, ShellIndices}, FMeshSection{1, ShellIndices, uint32(Mesh->Indices.size()) - ShellIndices}};
    Mesh->ComputeBounds();
    return Mesh;
}

FString MakeProfileJson()
{
    FString Text = "{\n";
    char Line[256];
    std::snprintf(Line, sizeof(Line), "  \"AlongStart\": %.2f,\n  \"AlongStep\": %.1f,\n  \"AcrossHalf\": %.1f,\n  \"AcrossStep\": %.1f,\n  \"NoSurface\": %.0f,\n  \"Rows\": [\n",
                  TipAlong, ProfileAlongStep, ProfileAcrossHalf, ProfileAcrossStep, ProfileNoSurface);
    Text += Line;
    // 13 / 0.5 + 1 = 27 columns, with column 13 at Across 0. Rounding guards the count against a
    // quotient just under a whole number.
    const int32 Columns = int32(std::lround(2.0 * ProfileAcrossHalf / ProfileAcrossStep)) + 1;
    for (int32 R = 0; R < ProfileRows; ++R)
    {
        Text += "    [";
        for (int32 C = 0; C < Columns; ++C)
        {
            double H;
            // A failed lookup leaves H unset, so the marker has to be written here. The outermost
            // columns, at 6.5 either side, always get it, since the section is at most 5.6 wide
            // each way in these rows.
            if (!BackHeight(TipAlong + R * ProfileAlongStep, C * ProfileAcrossStep - ProfileAcrossHalf, H))
                H = ProfileNoSurface;
            std::snprintf(Line, sizeof(Line), "%s%.3f", C ? ", " : "", H);
            Text += Line;
        }
        Text += R + 1 < ProfileRows ? "],\n" : "]\n";
    }
    Text += "  ]\n}\n";
    return Text;
}
}

namespace
{
const struct FClawArmRegistration
{
    FClawArmRegistration()
    {
        // The shape constants are constexpr, so they already hold their values when this
        // constructor runs.
        FMeshRegistry::Get().Register("/Game/MorvekDemo/Art/Arena/claw_arm/SM_MorvekArena_ClawArm", FMorvekClawArmShape::MakeMesh());
    }
} ClawArm;
}
