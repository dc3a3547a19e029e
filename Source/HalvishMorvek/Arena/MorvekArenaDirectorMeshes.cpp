// The arena's packaged meshes, built in code: water sheets, particle cards, the bolt card.
// Particle meshes are sets of camera-facing cards whose four corners sit at the origin: the
// vertex colour carries each card's random seed (rgb) and corner (uv), and the particle
// materials place, size and animate the cards from their parameters.

#include "Render/MeshRegistry.h"

#include "Core/Math/RandomStream.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The name passed to Register is appended as it stands, so the closing slash has to stay.
constexpr const char* MeshFolder = "/Game/MorvekDemo/Art/Arena/Meshes/";

// Takes over the mesh, completes it and files it under MeshFolder plus Name. The grids and cards,
// filled by hand, arrive without sections and get a single one called Main; meshes from
// FArenaMeshBuilder that hold triangles keep the sections Finish gave them.
void Register(const char* Name, std::shared_ptr<FMeshData> Mesh)
{
    if (Mesh->Sections.empty())
        Mesh->EnsureSingleSection(FName("Main"));
    Mesh->ComputeBounds();
    FMeshRegistry::Get().Register(FString(MeshFolder) + Name, std::move(Mesh));
}

// A flat grid 100 x 100 centred on the origin, facing +Z, Cells x Cells quads.
std::shared_ptr<FMeshData> MakeGrid(int32 Cells)
{
    auto Mesh = std::make_shared<FMeshData>();
    // Neighbouring quads share vertices, so a side has one more vertex than cells: 40 cells give
    // 41 x 41 = 1681 vertices and 1600 quads. Cells must be positive, since the UVs divide by it.
    const int32 Side = Cells + 1;
    for (int32 J = 0; J < Side; ++J)
        for (int32 I = 0; I < Side; ++I)
        {
            const float U = float(I) / float(Cells);
            const float V = float(J) / float(Cells);
            Mesh->Positions.emplace_back(100.0f * U - 50.0f, 100.0f * V - 50.0f, 0.0f);
            Mesh->Normals.emplace_back(0.0f, 0.0f, 1.0f);
            Mesh->UVs.emplace_back(U, V);
        }
    for (int32 J = 0; J < Cells; ++J)
        for (int32 I = 0; I < Cells; ++I)
        {
            // This relies on the loops above writing row by row with X fastest. With 40 cells, the
            // quad at I 2, J 1 starts at 1 * 41 + 2 = 43, and C, one row further along Y, is 84.
            const uint32 A = uint32(J * Side + I);
            const uint32 B = A + 1;
            const uint32 C = A + uint32(Side);
            const uint32 D = C + 1;
            Mesh->Indices.insert(Mesh->Indices.end(), {A, C, B, B, C, D});
        }
    return Mesh;
}

// Count cards, each four corners at the origin; bounds are widened by the materials' extents
// through the components' bounds scale.
std::shared_ptr<FMeshData> MakeCards(int32 Count, int32 Seed)
{
    auto Mesh = std::make_shared<FMeshData>();
    FRandomStream Stream(Seed);
    const FVector2f Corners[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int32 I = 0; I < Count; ++I)
    {
        // Drawn once per card and repeated on its four corners, so they agree on one seed. FRand
        // stays below 1, so scaling by 255.99 reaches 255 without overflowing the byte; 0.5 gives
        // 127.
        const FColor SeedColour(uint8(Stream.FRand() * 255.99f), uint8(Stream.FRand() * 255.99f), uint8(Stream.FRand() * 255.99f),
                                uint8(Stream.FRand() * 255.99f));
        const uint32 Base = uint32(Mesh->Positions.size());
        for (const FVector2f& Corner : Corners)
        {
            // A tiny spread keeps the bounds from collapsing to a point.
            Mesh->Positions.emplace_back((Corner.X - 0.5f) * 2.0f, 0.0f, (Corner.Y - 0.5f) * 2.0f);
            Mesh->Normals.emplace_back(0.0f, -1.0f, 0.0f);
            Mesh->UVs.push_back(Corner);
            Mesh->Colors.push_back(SeedColour);
        }
        Mesh->Indices.insert(Mesh->Indices.end(), {Base, Base + 2, Base + 1, Base, Base + 3, Base + 2});
    }
    return Mesh;
}

// One quad 100 wide, standing from z 0 to 100 in the X-Z plane (the bolt).
std::shared_ptr<FMeshData> MakeCard()
{
    auto Mesh = std::make_shared<FMeshData>();
    const FVector3f P[4] = {{-50.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 100.0f}, {-50.0f, 0.0f, 100.0f}};
    // V is 1 at z 0 and 0 at z 100, so the picture's first row lies along the card's upper edge.
    const FVector2f UV[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    for (int32 I = 0; I < 4; ++I)
    {
        Mesh->Positions.push_back(P[I]);
        Mesh->Normals.emplace_back(0.0f, -1.0f, 0.0f);
        Mesh->UVs.push_back(UV[I]);
    }
    Mesh->Indices = {0, 2, 1, 0, 3, 2};
    return Mesh;
}

// Builds a mesh of several material slots from simple solids (vertex normals per face or ring).
class FArenaMeshBuilder
{
public:
    // Makes one empty index list per slot; the order of the names fixes the numbers that Use
    // takes. Vertices go into one pool shared by the slots, triangles into the list of the current
    // slot.
    explicit FArenaMeshBuilder(std::initializer_list<const char*> Slots)
    {
        for (const char* Slot : Slots)
            Mesh->SlotNames.push_back(FName(Slot));
        Indices.resize(Mesh->SlotNames.size());
    }

    // Holds for the triangles added until the next call, starting with slot 0. Slot must be below
    // the count of names given to the constructor, because Tri indexes with it directly.
    void Use(int32 Slot) { Current = Slot; }

    uint32 Vertex(const FVector3f& P, const FVector3f& N, const FVector2f& UV)
    {
        Mesh->Positions.push_back(P);
        Mesh->Normals.push_back(N);
        Mesh->UVs.push_back(UV);
        return uint32(Mesh->Positions.size() - 1);
    }
    void Tri(uint32 A, uint32 B, uint32 C) { Indices[size_t(Current)].insert(Indices[size_t(Current)].end(), {A, B, C}); }
    void Quad(const FVector3f& A, const FVector3f& B, const FVector3f& C, const FVector3f& D)
    {
        // The flat normal comes from the two edges that meet at A, so the corners must lie in one
        // plane and go round it in order; listing them in reverse turns the face over. Four new
        // vertices per quad keep the edges between quads sharp.
        FVector3f N = FVector3f::CrossProduct(B - A, D - A);
        const float L = N.Size();
        // If A coincides with B or D the cross product is zero, and the fixed upward normal avoids
        // a division by zero.
        N = L > 1e-6f ? N / L : FVector3f(0.0f, 0.0f, 1.0f);
        const uint32 I = Vertex(A, N, {0, 0});
        Vertex(B, N, {1, 0});
        Vertex(C, N, {1, 1});
        Vertex(D, N, {0, 1});
        Tri(I, I + 1, I + 2);
        Tri(I, I + 2, I + 3);
    }
    // An axis-aligned box from Min to Max.
    void Box(const FVector3f& Min, const FVector3f& Max)
    {
        const FVector3f P[8] = {{Min.X, Min.Y, Min.Z}, {Max.X, Min.Y, Min.Z}, {Max.X, Max.Y, Min.Z}, {Min.X, Max.Y, Min.Z},
                                {Min.X, Min.Y, Max.Z}, {Max.X, Min.Y, Max.Z}, {Max.X, Max.Y, Max.Z}, {Min.X, Max.Y, Max.Z}};
        // Each face lists its corners so that Quad's cross product points out of the box: the top
        // goes along +X and +Y, giving +Z, the underside along +X and -Y, giving -Z. This holds
        // only while Min is below Max on each axis.
        Quad(P[4], P[5], P[6], P[7]);
        Quad(P[3], P[2], P[1], P[0]);
        Quad(P[0], P[1], P[5], P[4]);
        Quad(P[1], P[2], P[6], P[5]);
        Quad(P[2], P[3], P[7], P[6]);
        Quad(P[3], P[0], P[4], P[7]);
    }
    // A surface of revolution about Z through (Cx, Cy): Profile points are (radius, z), from the
    // bottom up; the arc runs from A0 to A1 degrees.
    void Lathe(float Cx, float Cy, const std::vector<FVector2f>& Profile, int32 Segments, float A0 = 0.0f, float A1 = 360.0f)
    {
        const uint32 First = uint32(Mesh->Positions.size());
        // In a full turn the last column repeats the place of the first, so U can reach 1 there
        // instead of running back to 0 across the final segment. The pillar, with 16 segments and
        // ten profile points, has 17 x 10 = 170 vertices.
        const int32 Ring = Segments + 1;
        for (int32 K = 0; K < Ring; ++K)
        {
            const float A = (A0 + (A1 - A0) * float(K) / float(Segments)) * 0.017453293f;
            const float C = std::cos(A);
            const float S = std::sin(A);
            for (size_t I = 0; I < Profile.size(); ++I)
            {
                // The tangent runs from the previous point to the next, which blends the normals
                // over profile corners. In the pillar (62, -84) lies between (62, -124) and (48,
                // -74), so T is (-14, 50) and the normal points 0.96 outwards and 0.27 up. An end
                // point stands in for its own missing neighbour.
                const FVector2f Prev = Profile[I == 0 ? 0 : I - 1];
                const FVector2f Next = Profile[I + 1 < Profile.size() ? I + 1 : I];
                const FVector2f T = Next - Prev;
                // A quarter turn of T: a profile that climbs faces away from the axis, one that
                // descends faces towards it.
                FVector3f N(T.Y * C, T.Y * S, -T.X);
                const float L = N.Size();
                N = L > 1e-6f ? N / L : FVector3f(C, S, 0.0f);
                Vertex(FVector3f(Cx + Profile[I].X * C, Cy + Profile[I].X * S, Profile[I].Y), N, {float(K) / float(Segments), float(I)});
            }
        }
        const uint32 N = uint32(Profile.size());
        // The inner loop tests I + 1 < N because N is unsigned; for an empty profile N - 1 would
        // wrap to a huge count.
        for (int32 K = 0; K < Segments; ++K)
            for (uint32 I = 0; I + 1 < N; ++I)
            {
                const uint32 A = First + uint32(K) * N + I;
                const uint32 B = A + N;
                Tri(A, B, A + 1);
                Tri(A + 1, B, B + 1);
            }
    }
    // A round tube of Radius through the points.
    void Tube(const std::vector<FVector3f>& Points, float Radius, int32 Sides = 8)
    {
        const uint32 First = uint32(Mesh->Positions.size());
        for (size_t I = 0; I < Points.size(); ++I)
        {
            const FVector3f T = (Points[I + 1 < Points.size() ? I + 1 : I] - Points[I == 0 ? 0 : I - 1]);
            const FVector3f Dir = T.Size() > 1e-6f ? T / T.Size() : FVector3f(1, 0, 0);
            // Up must not be nearly parallel to Dir, or the cross product vanishes. A change of Up
            // midway would twist neighbouring rings against each other. The crab leg's last
            // stretch has a Dir.Z of about -0.894, just inside the limit, so its whole length
            // keeps to Z.
            const FVector3f Up = std::abs(Dir.Z) < 0.9f ? FVector3f(0, 0, 1) : FVector3f(0, 1, 0);
            FVector3f U = FVector3f::CrossProduct(Dir, Up);
            U = U / std::max(U.Size(), 1e-6f);
            // U and Dir are perpendicular unit vectors, so V needs no normalising.
            const FVector3f V = FVector3f::CrossProduct(U, Dir);
            for (int32 K = 0; K <= Sides; ++K)
            {
                const float A = 6.2831853f * float(K) / float(Sides);
                const FVector3f N = U * std::cos(A) + V * std::sin(A);
                Vertex(Points[I] + N * Radius, N, {float(K) / float(Sides), float(I)});
            }
        }
        // Each ring repeats its first vertex at the end for the texture seam. Only neighbouring
        // rings are joined, so both ends of the tube stay open.
        const uint32 Ring = uint32(Sides + 1);
        for (uint32 I = 0; I + 1 < uint32(Points.size()); ++I)
            for (uint32 K = 0; K < uint32(Sides); ++K)
            {
                const uint32 A = First + I * Ring + K;
                Tri(A, A + Ring, A + 1);
                Tri(A + 1, A + Ring, A + Ring + 1);
            }
    }
    // Joins the slots' lists into one index buffer, each as a section of slot, first index and
    // index count. Call it once: the lists are not emptied, so a second call would append the same
    // triangles to the mesh already handed out.
    std::shared_ptr<FMeshData> Finish()
    {
        for (size_t Slot = 0; Slot < Indices.size(); ++Slot)
        {
            // An unused slot gets no section, but its name stays in SlotNames, so the slots after
            // it keep their numbers.
            if (Indices[Slot].empty())
                continue;
            Mesh->Sections.push_back({int32(Slot), uint32(Mesh->Indices.size()), uint32(Indices[Slot].size())});
            Mesh->Indices.insert(Mesh->Indices.end(), Indices[Slot].begin(), Indices[Slot].end());
        }
        Mesh->ComputeBounds();
        return Mesh;
    }

private:
    std::shared_ptr<FMeshData> Mesh = std::make_shared<FMeshData>();
    std::vector<std::vector<uint32>> Indices;
    int32 Current = 0;
};

// Outer radius of the deck in centimetres. The rings registered below are offsets from it so that
// they meet: the top ends at 3140, where the rim starts, and the base starts at the rim's last
// point, 3200 out and 60 down.
constexpr float Deck = 3200.0f;

// A ring band between two radii as a lathe of a closed profile (radius, z) pairs.
std::shared_ptr<FMeshData> Revolved(const std::vector<FVector2f>& Profile, int32 Segments, float A0 = 0.0f, float A1 = 360.0f)
{
    FArenaMeshBuilder B({"Main"});
    B.Lathe(0.0f, 0.0f, Profile, Segments, A0, A1);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeSkyDome()
{
    // Inside-facing sphere of radius 20 (at scale 15000 it reaches 3 km, past the sea's corners).
    std::vector<FVector2f> Profile;
    for (int32 I = 0; I <= 24; ++I)
    {
        // The angle falls from +90 to -90 degrees in steps of 7.5, so the profile runs from top to
        // bottom and Lathe turns the surface inwards.
        const float A = -1.5707963f + 3.1415926f * float(24 - I) / 24.0f;
        Profile.emplace_back(20.0f * std::cos(A), 20.0f * std::sin(A));
    }
    return Revolved(Profile, 48);
}

std::shared_ptr<FMeshData> MakePillar()
{
    // Base on the deck at local z -124, shaft to 560, capital to 640.
    return Revolved({{0, -124}, {62, -124}, {62, -84}, {48, -74}, {40, -60}, {36, 540}, {48, 560}, {62, 600}, {62, 640}, {0, 640}}, 16);
}

std::shared_ptr<FMeshData> MakePillarGold()
{
    FArenaMeshBuilder B({"Main"});
    // Each lower band's middle point stands clear of the stone: 64 against 62, and 52 against 48
    // at z 560. The third sits on the capital. The 16 segments match MakePillar so that the flat
    // sides line up.
    B.Lathe(0, 0, {{63, -90}, {64, -82}, {63, -74}}, 16);
    B.Lathe(0, 0, {{49, 552}, {52, 560}, {49, 568}}, 16);
    B.Lathe(0, 0, {{63, 640}, {66, 650}, {40, 660}}, 16);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeChainSwag()
{
    // 540 long along X, hanging 90 at its middle.
    FArenaMeshBuilder B({"Main"});
    std::vector<FVector3f> Points;
    for (int32 I = 0; I <= 16; ++I)
    {
        const float U = float(I) / 16.0f;
        // U * (1 - U) is 0 at both ends and 0.25 in the middle, where -360 * 0.25 gives the sag of
        // 90.
        Points.emplace_back(540.0f * (U - 0.5f), 0.0f, -360.0f * U * (1.0f - U));
    }
    B.Tube(Points, 4.0f, 6);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeBannerCloth()
{
    // A cloth 160 wide hanging 520 from its bar, split in rows for the wind's wave.
    FArenaMeshBuilder B({"Main"});
    for (int32 I = 0; I < 12; ++I)
    {
        const float Z0 = -520.0f * float(I) / 12.0f;
        const float Z1 = -520.0f * float(I + 1) / 12.0f;
        const float W1 = I == 11 ? 10.0f : 80.0f;
        // A Quad has one front, so each row is laid twice with the corner order reversed: the
        // first faces +Y, the second -Y. The last row narrows from 160 to 20.
        B.Quad({-80, 0, Z0}, {80, 0, Z0}, {W1, 0, Z1}, {-W1, 0, Z1});
        B.Quad({-W1, 0, Z1}, {W1, 0, Z1}, {80, 0, Z0}, {-80, 0, Z0});
    }
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeBannerBar()
{
    FArenaMeshBuilder B({"Main"});
    B.Tube({{-96, 0, 0}, {96, 0, 0}}, 5.0f, 8);
    // The boxes enclose the tube's open ends at x -96 and 96.
    B.Box({-104, -8, -8}, {-92, 8, 8});
    B.Box({92, -8, -8}, {104, 8, 8});
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeLedge()
{
    FArenaMeshBuilder B({"Main"});
    // The origin lies in the middle of the upper face, so scaling the ledge leaves its top where
    // it was placed.
    B.Box({-50, -50, -40}, {50, 50, 0});
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeGlowSphere()
{
    std::vector<FVector2f> Profile;
    for (int32 I = 0; I <= 12; ++I)
    {
        const float A = -1.5707963f + 3.1415926f * float(I) / 12.0f;
        Profile.emplace_back(115.0f * std::cos(A), 115.0f * std::sin(A));
    }
    return Revolved(Profile, 20);
}

// Oil lantern, glass and flame (about 40 tall, hanging from its ring at the top).
std::shared_ptr<FMeshData> MakeOilLantern()
{
    FArenaMeshBuilder B({"Metal", "glass", "flame"});
    B.Use(0);
    B.Lathe(0, 0, {{0, 0}, {7, 0}, {7, 2}, {4, 3}}, 10);
    B.Lathe(0, 0, {{4, 26}, {8, 27}, {3, 33}, {1.5f, 36}, {0, 36}}, 10);
    B.Tube({{0, 0, 36}, {0, 0, 38.1f}}, 1.2f, 6);
    B.Use(1);
    // The glass starts on the base's last point, (4, 3), and ends on the cap's first, (4, 26).
    // Change these in pairs, or a gap opens.
    B.Lathe(0, 0, {{4, 3}, {6, 8}, {6.5f, 16}, {6, 24}, {4, 26}}, 12);
    B.Use(2);
    B.Lathe(0, 0, {{0, 6}, {1.6f, 8}, {1.2f, 12}, {0, 15}}, 8);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeFloorLantern()
{
    FArenaMeshBuilder B({"Metal", "glass"});
    B.Use(0);
    B.Lathe(0, 0, {{0, 0}, {9, 0}, {9, 3}, {6, 4}}, 10);
    B.Lathe(0, 0, {{6, 22}, {10, 23}, {4, 28}, {0, 30}}, 10);
    B.Use(1);
    B.Lathe(0, 0, {{6, 4}, {7.5f, 10}, {7.5f, 18}, {6, 22}}, 12);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeWallBanner()
{
    // Hangs from its pivot (local z 284.7 at scale 1.5 reaches the pivot 427 above).
    FArenaMeshBuilder B({"Main", "Metal"});
    B.Use(0);
    for (int32 I = 0; I < 10; ++I)
    {
        const float Z0 = 280.0f - 26.0f * float(I);
        const float Z1 = Z0 - 26.0f;
        // Ten rows of 26 run from z 280 down to 20, and the last one closes to a point.
        const float W1 = I == 9 ? 0.0f : 40.0f;
        B.Quad({-40, 0, Z0}, {40, 0, Z0}, {W1, 0, Z1}, {-W1, 0, Z1});
        B.Quad({-W1, 0, Z1}, {W1, 0, Z1}, {40, 0, Z0}, {-40, 0, Z0});
    }
    B.Use(1);
    B.Tube({{-46, 0, 282}, {46, 0, 282}}, 3.0f, 6);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeKingCrab()
{
    FArenaMeshBuilder B({"Main"});
    std::vector<FVector2f> Profile;
    for (int32 I = 0; I <= 10; ++I)
    {
        const float A = -1.5707963f + 3.1415926f * float(I) / 10.0f;
        // The ripple is 0 where it sets in, at A 0, and again at the pole, where A * 6 is 540
        // degrees. The two halves therefore join without a step and the pole stays at z 3.
        Profile.emplace_back(7.0f * std::cos(A), 3.0f * std::sin(A) + (I > 5 ? 0.4f * std::sin(A * 6.0f) : 0.0f));
    }
    B.Lathe(0, 0, Profile, 28);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeCrabLeg()
{
    // From the body (x -40.8) up over the knee and down to the tip in the sea (z -47.6).
    FArenaMeshBuilder B({"Main"});
    B.Tube({{-40.8f, 0, 0}, {-20, 0, 12}, {0, 0, 16}, {14, 0, 4}, {28, 0, -22}, {40.8f, 0, -47.6f}}, 3.2f, 10);
    return B.Finish();
}

// The one static object of this type registers the meshes while statics are being initialised, so
// its constructor must not depend on anything that is set up later.
const struct FArenaMeshRegistration
{
    FArenaMeshRegistration()
    {
        Register("SM_MorvekArena_WaterSheet", MakeGrid(40));
        Register("SM_MorvekArena_WaterStrip", MakeGrid(24));
        Register("SM_MorvekArena_ParticlesFew", MakeCards(96, 11));
        Register("SM_MorvekArena_ParticlesSparse", MakeCards(160, 23));
        Register("SM_MorvekArena_ParticlesDense", MakeCards(900, 37));
        Register("SM_MorvekArena_Card", MakeCard());
        Register("SM_MorvekArena_SkyDome", MakeSkyDome());
        Register("SM_MorvekArena_DeckTop", Revolved({{0, 0}, {Deck - 60, 0}}, 72));
        // The full deck and curb rings share 72 segments, which puts the corners of their common
        // edges in the same places.
        Register("SM_MorvekArena_DeckRim", Revolved({{Deck - 60, 0}, {Deck, -10}, {Deck, -60}}, 72));
        Register("SM_MorvekArena_DeckBase", Revolved({{Deck, -60}, {Deck - 120, -260}, {Deck - 900, -520}, {0, -560}}, 72));
        Register("SM_MorvekArena_Curb", Revolved({{Deck - 60, 0}, {Deck - 60, 18}, {Deck - 20, 18}}, 72));
        Register("SM_MorvekArena_CurbCap", Revolved({{Deck - 64, 18}, {Deck - 62, 22}, {Deck - 18, 22}, {Deck - 16, 18}}, 72));
        // The sine is negative from 180 to 360 degrees, so the wall stands on the -Y half alone.
        // Its 36 segments over half a turn match the deck's 72.
        Register("SM_MorvekArena_Parapet", Revolved({{Deck - 30, 0}, {Deck - 30, 110}, {Deck, 110}, {Deck, 0}}, 36, 180.0f, 360.0f));
        Register("SM_MorvekArena_ParapetCap", Revolved({{Deck - 36, 110}, {Deck - 36, 118}, {Deck + 6, 118}, {Deck + 6, 110}}, 36, 180.0f, 360.0f));
        Register("SM_MorvekArena_TrimRing", Revolved({{92, 0.4f}, {100, 0.8f}, {108, 0.4f}}, 48));
        Register("SM_MorvekArena_Pillar", MakePillar());
        Register("SM_MorvekArena_PillarGold", MakePillarGold());
        Register("SM_MorvekArena_ChainSwag", MakeChainSwag());
        Register("SM_MorvekArena_BannerCloth", MakeBannerCloth());
        Register("SM_MorvekArena_BannerBar", MakeBannerBar());
        Register("SM_MorvekArena_Ledge", MakeLedge());
        Register("SM_MorvekArena_GlowSphere", MakeGlowSphere());
        FMeshRegistry& Registry = FMeshRegistry::Get();
        // A prop's name is both its folder and its mesh, as in
        // prop_oil_lantern/StaticMeshes/prop_oil_lantern. Unlike Register this adds no section, so
        // the mesh must already have one, as Finish provides.
        auto Prop = [&](const char* Folder, const char* Name, std::shared_ptr<FMeshData> Mesh) {
            Mesh->ComputeBounds();
            Registry.Register(FString("/Game/MorvekDemo/Art/") + Folder + "/" + Name + "/StaticMeshes/" + Name, std::move(Mesh));
        };
        Prop("Props/BossArena", "prop_oil_lantern", MakeOilLantern());
        Prop("Props/BossArena", "prop_floor_lantern", MakeFloorLantern());
        Prop("Props/BossArena", "prop_wall_banner", MakeWallBanner());
        Prop("Props/Creatures", "prop_king_crab", MakeKingCrab());
        auto Leg = MakeCrabLeg();
        Leg->ComputeBounds();
        Registry.Register("/Game/MorvekDemo/Art/Characters/Morvek/morvek_leg/StaticMeshes/SM_MorvekLeg", std::move(Leg));
    }
} ArenaMeshes;
}
