// The arena's packaged meshes, built in code: water sheets, particle cards, the bolt card.
// Particle meshes are sets of camera-facing cards whose four corners sit at the origin: the
// vertex colour carries each card's random seed (rgb) and corner (uv), and the particle
// materials place, size and animate the cards from their parameters.

#include "Render/MeshRegistry.h"

#include "Core/Math/RandomStream.h"

#include <memory>

namespace
{
constexpr const char* MeshFolder = "/Game/MorvekDemo/Art/Arena/Meshes/";

void Register(const char* Name, std::shared_ptr<FMeshData> Mesh)
{
    Mesh->EnsureSingleSection(FName("Main"));
    Mesh->ComputeBounds();
    FMeshRegistry::Get().Register(FString(MeshFolder) + Name, std::move(Mesh));
}

// A flat grid 100 x 100 centred on the origin, facing +Z, Cells x Cells quads.
std::shared_ptr<FMeshData> MakeGrid(int32 Cells)
{
    auto Mesh = std::make_shared<FMeshData>();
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
    }
} ArenaMeshes;
}
