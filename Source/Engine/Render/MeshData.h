#pragma once
// FMeshData: a triangle mesh in local space (centimetres, left-handed, Z up) as the renderer
// and the bounds queries see it. Vertex streams are parallel arrays: Positions is required;
// Normals, UVs and Colors are either empty or the same length as Positions. Triangles are
// counter-clockwise seen from the outside (front faces), three indices each.
// Sections split Indices into material slots: section i draws Indices[FirstIndex, FirstIndex +
// NumIndices) with the material of slot MaterialSlot, whose name is SlotNames[MaterialSlot].

#include "Core/CoreTypes.h"
#include "Core/Math/Box.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2f.h"
#include "Core/Math/Vector3f.h"
#include "Core/Name.h"

#include <vector>

// Up to four bones that move one vertex of a skinned mesh, weights summing to 1 (unused
// entries weigh 0). Bone numbers index the skinned primitive's bone palette.
struct FSkinInfluence
{
    uint8 Bones[4] = {0, 0, 0, 0};
    float Weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
};

struct FMeshSection
{
    int32 MaterialSlot = 0;
    uint32 FirstIndex = 0;
    uint32 NumIndices = 0;
};

// Local bounds: the box and the sphere around Origin (the box centre).
struct FMeshBounds
{
    FVector Origin = FVector(0.0, 0.0, 0.0);
    FVector BoxExtent = FVector(0.0, 0.0, 0.0);   // half size
    double SphereRadius = 0.0;
};

struct FMeshData
{
    FName Name;                       // object path, e.g. "/Engine/BasicShapes/Cube"
    std::vector<FVector3f> Positions;
    std::vector<FVector3f> Normals;
    std::vector<FVector2f> UVs;
    std::vector<FColor> Colors;        // 8-bit; shaders read byte / 255 (no decoding); empty means white
    std::vector<FSkinInfluence> Skin;  // skinned meshes only: one per vertex, else empty
    std::vector<uint32> Indices;
    std::vector<FMeshSection> Sections;
    std::vector<FName> SlotNames;     // one per material slot
    FMeshBounds Bounds;
    // Meshes built in code may name the parent material every slot starts with and the texture
    // that material's "BaseTexture" takes (object paths, both optional): like a figure file's.
    FString MaterialPath;
    FString TexturePath;
    // The mesh fills its bounds box exactly (the basic cube): collision may then use that box for
    // sweeps and simple queries, keeping the triangles for complex traces.
    bool bFillsBoundsBox = false;
    // A mesh its registry builder can make again gives back its vertex and index streams once the
    // renderer's buffers hold them (FMeshRegistry::GiveBackStreams): the streams are then empty,
    // while the counts below, sections, slots and bounds stay. Whoever reads the streams of a mesh
    // that may have come from the registry calls FMeshRegistry::RestoreStreams first.
    bool bStreamsGivenBack = false;
    int32 GivenBackVertices = 0;
    int32 GivenBackIndices = 0;

    [[nodiscard]] int32 GetNumVertices() const
    {
        return bStreamsGivenBack ? GivenBackVertices : static_cast<int32>(Positions.size());
    }
    [[nodiscard]] int32 GetNumTriangles() const
    {
        return (bStreamsGivenBack ? GivenBackIndices : static_cast<int32>(Indices.size())) / 3;
    }
    [[nodiscard]] int32 GetNumMaterialSlots() const { return static_cast<int32>(SlotNames.size()); }
    // Slot index of a name (case-insensitive), or INDEX_NONE.
    [[nodiscard]] int32 FindMaterialSlot(FName SlotName) const;
    [[nodiscard]] bool IsSkinned() const { return !Skin.empty(); }

    // Recomputes Bounds from Positions (a box around the vertices; radius to the farthest vertex).
    void ComputeBounds();
    // One section covering all indices in slot 0 named SlotName, when there are no sections yet.
    void EnsureSingleSection(FName SlotName = FName("Material"));
    // Checks stream lengths, index ranges and sections; logs the first fault.
    [[nodiscard]] bool IsValid() const;
};
