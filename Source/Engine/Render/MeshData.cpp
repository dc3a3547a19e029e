/*
 * Finds material slots, derives bounds, supplies a default section and validates a mesh before
 * use. ComputeBounds and IsValid read the vertex and index streams directly, not the given-back
 * counts, so streams given back must be restored first; otherwise ComputeBounds would reset the
 * bounds to zero.
 */
#include "Render/MeshData.h"

#include "Render/RenderLog.h"

#include <algorithm>
#include <cmath>

int32 FMeshData::FindMaterialSlot(FName SlotName) const
{
    for (size_t I = 0; I < SlotNames.size(); ++I)
        if (SlotNames[I] == SlotName)
            return static_cast<int32>(I);
    return INDEX_NONE;
}

void FMeshData::ComputeBounds()
{
    if (Positions.empty())
    {
        Bounds = FMeshBounds();
        return;
    }
    // Seeded from a vertex, not from zero, so a mesh lying away from the local origin does not get
    // a box stretched to reach it.
    FVector3f Min = Positions[0], Max = Positions[0];
    for (const FVector3f& P : Positions)
    {
        Min = FVector3f(std::min(Min.X, P.X), std::min(Min.Y, P.Y), std::min(Min.Z, P.Z));
        Max = FVector3f(std::max(Max.X, P.X), std::max(Max.Y, P.Y), std::max(Max.Z, P.Z));
    }
    Bounds.Origin = FVector(0.5 * (double(Min.X) + Max.X), 0.5 * (double(Min.Y) + Max.Y), 0.5 * (double(Min.Z) + Max.Z));
    Bounds.BoxExtent = FVector(0.5 * (double(Max.X) - Min.X), 0.5 * (double(Max.Y) - Min.Y), 0.5 * (double(Max.Z) - Min.Z));
    // Compares squared distances and takes one root at the end. The sphere can be tighter than the
    // box's corners: six vertices at 1 and -1 on the axes give radius 1, while a corner lies about
    // 1.73 away.
    double MaxDistSq = 0.0;
    for (const FVector3f& P : Positions)
    {
        const double DX = P.X - Bounds.Origin.X, DY = P.Y - Bounds.Origin.Y, DZ = P.Z - Bounds.Origin.Z;
        MaxDistSq = std::max(MaxDistSq, DX * DX + DY * DY + DZ * DZ);
    }
    Bounds.SphereRadius = std::sqrt(MaxDistSq);
}

void FMeshData::EnsureSingleSection(FName SlotName)
{
    if (!Sections.empty())
        return;
    FMeshSection Section;
    Section.MaterialSlot = 0;
    Section.FirstIndex = 0;
    Section.NumIndices = static_cast<uint32>(Indices.size());
    Sections.push_back(Section);
    // Slot names already present are kept, and the new section then uses the first of them instead
    // of SlotName.
    if (SlotNames.empty())
        SlotNames.push_back(SlotName);
}

bool FMeshData::IsValid() const
{
    const size_t N = Positions.size();
    if ((!Normals.empty() && Normals.size() != N) || (!UVs.empty() && UVs.size() != N) ||
        (!Colors.empty() && Colors.size() != N) || (!Skin.empty() && Skin.size() != N))
    {
        UE_LOG(LogRender, Warning, "Mesh %s: vertex streams differ in length", Name.ToString().c_str());
        return false;
    }
    if (Indices.size() % 3 != 0)
    {
        UE_LOG(LogRender, Warning, "Mesh %s: index count %zu is not a multiple of 3", Name.ToString().c_str(),
               Indices.size());
        return false;
    }
    for (uint32 Index : Indices)
    {
        if (Index >= N)
        {
            UE_LOG(LogRender, Warning, "Mesh %s: index %u out of range", Name.ToString().c_str(), Index);
            return false;
        }
    }
    for (const FMeshSection& S : Sections)
    {
        // Widening to size_t before adding keeps a 64-bit build from wrapping: 4294967295 + 2
        // would be 1 in 32 bits and pass the check.
        if (S.MaterialSlot < 0 || S.MaterialSlot >= GetNumMaterialSlots() ||
            size_t(S.FirstIndex) + S.NumIndices > Indices.size())
        {
            UE_LOG(LogRender, Warning, "Mesh %s: section out of range", Name.ToString().c_str());
            return false;
        }
    }
    return true;
}
