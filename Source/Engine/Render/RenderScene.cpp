/*
 * Holds what the renderer draws from: primitives, lights, post-process volumes and scene captures,
 * each in a table reached by handle. Changes to a primitive go through its handle and raise
 * revision counters that tell which part of it changed: the whole, its instances, its bone
 * palette, or its mesh's vertices or topology. Editing calls given a handle that finds nothing
 * return false or an empty span and change nothing. ResolvePostProcess and TakeDueCaptures turn
 * the stored volumes and captures into what a frame needs.
 */
#include "Render/RenderScene.h"

#include "Render/MaterialInstance.h"
#include "Render/RenderLog.h"

#include <algorithm>
#include <cmath>

namespace
{
// Smooth normals: each triangle adds its unnormalised cross product to its three corners, and the
// sums are normalised at the end. The length of a cross product is twice the triangle's area, so
// larger triangles pull a shared vertex's normal harder.
void RecomputeNormals(FMeshData& Mesh)
{
    Mesh.Normals.assign(Mesh.Positions.size(), FVector3f(0.0f, 0.0f, 0.0f));
    // The bound I + 2 leaves out one or two trailing indices that make no full triangle.
    for (size_t I = 0; I + 2 < Mesh.Indices.size(); I += 3)
    {
        const uint32 A = Mesh.Indices[I], B = Mesh.Indices[I + 1], C = Mesh.Indices[I + 2];
        const FVector3f& PA = Mesh.Positions[A];
        const FVector3f& PB = Mesh.Positions[B];
        const FVector3f& PC = Mesh.Positions[C];
        const FVector3f E1(PB.X - PA.X, PB.Y - PA.Y, PB.Z - PA.Z), E2(PC.X - PA.X, PC.Y - PA.Y, PC.Z - PA.Z);
        // Front faces wind so that the component cross product points inward (see BasicShapes).
        const FVector3f N(-(E1.Y * E2.Z - E1.Z * E2.Y), -(E1.Z * E2.X - E1.X * E2.Z), -(E1.X * E2.Y - E1.Y * E2.X));
        for (uint32 V : {A, B, C})
        {
            Mesh.Normals[V].X += N.X;
            Mesh.Normals[V].Y += N.Y;
            Mesh.Normals[V].Z += N.Z;
        }
    }
    for (FVector3f& N : Mesh.Normals)
    {
        const float Len = std::sqrt(N.X * N.X + N.Y * N.Y + N.Z * N.Z);
        // Vertices no triangle uses, or whose triangles have no area or cancel out, have a sum
        // near zero; they get +Z instead of a division by zero.
        N = Len > 1e-12f ? FVector3f(N.X / Len, N.Y / Len, N.Z / Len) : FVector3f(0.0f, 0.0f, 1.0f);
    }
}
}

FPrimitiveHandle FRenderScene::AddPrimitive(const FPrimitiveDesc& Desc)
{
    FPrimitiveSceneInfo Info;
    Info.Desc = Desc;
    return Primitives.Add(std::move(Info));
}

bool FRenderScene::UpdatePrimitive(FPrimitiveHandle Handle, const FPrimitiveDesc& Desc)
{
    FPrimitiveSceneInfo* Info = Primitives.Find(Handle);
    if (!Info)
        return false;
    const std::shared_ptr<const FMeshData> KeepDynamic = Info->DynamicMesh;
    Info->Desc = Desc;
    // A mesh given through SetDynamicMesh outlives a change of description: while the new one is
    // still of the DynamicMesh kind, the stored mesh takes the place of whatever Desc.Mesh held.
    if (Info->Desc.Kind == EPrimitiveKind::DynamicMesh && KeepDynamic)
        Info->Desc.Mesh = KeepDynamic;
    ++Info->Revision;
    return true;
}

bool FRenderScene::SetPrimitiveTransform(FPrimitiveHandle Handle, const FMatrix& LocalToWorld)
{
    FPrimitiveSceneInfo* Info = Primitives.Find(Handle);
    if (!Info)
        return false;
    Info->Desc.LocalToWorld = LocalToWorld;
    ++Info->Revision;
    if (Info->Desc.Kind == EPrimitiveKind::InstancedMesh)
        ++Info->InstanceRevision;   // instance world transforms are made from it
    return true;
}

bool FRenderScene::SetPrimitiveVisibility(FPrimitiveHandle Handle, bool bVisible)
{
    FPrimitiveSceneInfo* Info = Primitives.Find(Handle);
    if (!Info)
        return false;
    Info->Desc.bVisible = bVisible;
    ++Info->Revision;
    return true;
}

bool FRenderScene::SetPrimitiveMaterial(FPrimitiveHandle Handle, int32 Slot, std::shared_ptr<FMaterialInstance> Material)
{
    FPrimitiveSceneInfo* Info = Primitives.Find(Handle);
    if (!Info || Slot < 0 || Slot > 255)
        return false;
    // The list grows to reach the slot, with null materials in between: setting slot 3 on a list
    // of one makes it four long, slots 1 and 2 null.
    if (Info->Desc.Materials.size() <= size_t(Slot))
        Info->Desc.Materials.resize(size_t(Slot) + 1);
    Info->Desc.Materials[Slot] = std::move(Material);
    ++Info->Revision;
    return true;
}

bool FRenderScene::SetBonePalette(FPrimitiveHandle Handle, std::span<const FMatrix> Palette)
{
    FPrimitiveSceneInfo* Info = Primitives.Find(Handle);
    if (!Info)
        return false;
    // The span is shortened before the copy, so the stored palette never exceeds MaxSkinBones and
    // the bones beyond it are dropped.
    if (Palette.size() > size_t(MaxSkinBones))
    {
        UE_LOG(LogRender, Warning, "SetBonePalette: %zu bones, only %d are drawn", Palette.size(), MaxSkinBones);
        Palette = Palette.first(size_t(MaxSkinBones));
    }
    Info->BonePalette.assign(Palette.begin(), Palette.end());
    // Only the palette's own counter moves, not Revision, so a new pose does not count as a change
    // to the primitive's description.
    ++Info->PaletteRevision;
    return true;
}

bool FRenderScene::RemovePrimitive(FPrimitiveHandle Handle)
{
    return Primitives.Remove(Handle);
}

const FPrimitiveSceneInfo* FRenderScene::FindPrimitive(FPrimitiveHandle Handle) const
{
    return Primitives.Find(Handle);
}

bool FRenderScene::SetInstances(FPrimitiveHandle Handle, std::vector<FMeshInstance> Instances)
{
    FPrimitiveSceneInfo* Info = Primitives.Find(Handle);
    if (!Info)
        return false;
    Info->Instances = std::move(Instances);
    ++Info->InstanceRevision;
    ++Info->Revision;
    return true;
}

// Resizes the instance list and lets the caller write straight into it, without a second copy.
// Instances below the old count keep their values, new ones start at their defaults, and a
// negative count empties the list. The counters rise before the caller writes, so the writing
// should be done before the scene is next read. The span must not be used after another call that
// resizes or replaces the list.
std::span<FMeshInstance> FRenderScene::EditInstances(FPrimitiveHandle Handle, int32 Count)
{
    FPrimitiveSceneInfo* Info = Primitives.Find(Handle);
    if (!Info)
        return {};
    Info->Instances.resize(size_t(std::max(Count, 0)));
    ++Info->InstanceRevision;
    ++Info->Revision;
    return Info->Instances;
}

std::span<FMeshInstance> FRenderScene::EditInstanceRange(FPrimitiveHandle Handle, int32 StartIndex, int32 Count)
{
    FPrimitiveSceneInfo* Info = Primitives.Find(Handle);
    if (!Info)
        return {};
    // The sum is made in size_t, where two large int32 values cannot overflow. With 10 instances,
    // 8 + 2 fits and 8 + 3 is refused.
    if (StartIndex < 0 || Count < 0 || size_t(StartIndex) + size_t(Count) > Info->Instances.size())
    {
        UE_LOG(LogRender, Warning, "Instance update %d+%d outside %zu instances", StartIndex, Count, Info->Instances.size());
        return {};
    }
    ++Info->InstanceRevision;
    ++Info->Revision;
    return std::span<FMeshInstance>(Info->Instances).subspan(size_t(StartIndex), size_t(Count));
}

// Copies only the transforms, so each instance's custom data stays. The whole range is checked
// first: an update is applied in full or not at all.
bool FRenderScene::UpdateInstanceTransforms(FPrimitiveHandle Handle, int32 StartIndex, std::span<const FMatrix> Transforms)
{
    FPrimitiveSceneInfo* Info = Primitives.Find(Handle);
    if (!Info)
        return false;
    if (StartIndex < 0 || size_t(StartIndex) + Transforms.size() > Info->Instances.size())
    {
        UE_LOG(LogRender, Warning, "Instance update %d+%zu outside %zu instances", StartIndex, Transforms.size(),
               Info->Instances.size());
        return false;
    }
    for (size_t I = 0; I < Transforms.size(); ++I)
        Info->Instances[StartIndex + I].Transform = Transforms[I];
    ++Info->InstanceRevision;
    ++Info->Revision;
    return true;
}

bool FRenderScene::SetInstanceCustomData(FPrimitiveHandle Handle, int32 Index, std::span<const float> Values)
{
    FPrimitiveSceneInfo* Info = Primitives.Find(Handle);
    if (!Info)
        return false;
    if (Index < 0 || size_t(Index) >= Info->Instances.size())
    {
        UE_LOG(LogRender, Warning, "Custom data for instance %d outside %zu instances", Index, Info->Instances.size());
        return false;
    }
    // At most six values are taken; with fewer, the instance's remaining ones keep what they had.
    const size_t N = std::min<size_t>(Values.size(), 6);
    std::copy_n(Values.begin(), N, Info->Instances[Index].CustomData);
    ++Info->InstanceRevision;
    ++Info->Revision;
    return true;
}

int32 FRenderScene::GetNumInstances(FPrimitiveHandle Handle) const
{
    const FPrimitiveSceneInfo* Info = Primitives.Find(Handle);
    return Info ? static_cast<int32>(Info->Instances.size()) : 0;
}

bool FRenderScene::SetDynamicMesh(FPrimitiveHandle Handle, FMeshData Mesh)
{
    FPrimitiveSceneInfo* Info = Primitives.Find(Handle);
    if (!Info)
        return false;
    Mesh.EnsureSingleSection();
    // Normals are made only when their count does not match the positions; a matching set from the
    // caller is kept.
    if (Mesh.Normals.size() != Mesh.Positions.size())
        RecomputeNormals(Mesh);
    if (!Mesh.IsValid())
        return false;
    Mesh.ComputeBounds();
    // A new object replaces the old mesh, so anyone still holding the old one keeps it unchanged.
    // DynamicMesh and Desc.Mesh share the new one, which is how later vertex updates show through
    // both.
    Info->DynamicMesh = std::make_shared<FMeshData>(std::move(Mesh));
    Info->Desc.Kind = EPrimitiveKind::DynamicMesh;
    Info->Desc.Mesh = Info->DynamicMesh;
    ++Info->TopologyRevision;
    ++Info->VertexRevision;
    ++Info->Revision;
    return true;
}

// Moves the vertices of the mesh SetDynamicMesh stored, in place. The indices stay, so the counts
// must match and TopologyRevision is left alone. Empty Colors keeps the present colours. Normals
// are always recomputed from the new positions, replacing any the caller first supplied.
bool FRenderScene::UpdateDynamicMeshVertices(FPrimitiveHandle Handle, std::span<const FVector3f> Positions,
                                             std::span<const FColor> Colors)
{
    FPrimitiveSceneInfo* Info = Primitives.Find(Handle);
    if (!Info || !Info->DynamicMesh)
        return false;
    FMeshData& Mesh = *Info->DynamicMesh;
    if (Positions.size() != Mesh.Positions.size() || (!Colors.empty() && Colors.size() != Mesh.Positions.size()))
    {
        UE_LOG(LogRender, Warning, "Dynamic mesh update with %zu positions / %zu colours for %zu vertices",
               Positions.size(), Colors.size(), Mesh.Positions.size());
        return false;
    }
    std::copy(Positions.begin(), Positions.end(), Mesh.Positions.begin());
    if (!Colors.empty())
        Mesh.Colors.assign(Colors.begin(), Colors.end());
    RecomputeNormals(Mesh);
    Mesh.ComputeBounds();
    ++Info->VertexRevision;
    ++Info->Revision;
    return true;
}

FLightHandle FRenderScene::AddLight(const FLightDesc& Desc)
{
    return Lights.Add(Desc);
}

bool FRenderScene::UpdateLight(FLightHandle Handle, const FLightDesc& Desc)
{
    FLightDesc* Light = Lights.Find(Handle);
    if (!Light)
        return false;
    *Light = Desc;
    return true;
}

bool FRenderScene::RemoveLight(FLightHandle Handle)
{
    return Lights.Remove(Handle);
}

const FLightDesc* FRenderScene::FindLight(FLightHandle Handle) const
{
    return Lights.Find(Handle);
}

FPostProcessVolumeHandle FRenderScene::AddPostProcessVolume(const FPostProcessVolumeDesc& Desc)
{
    return Volumes.Add(Desc);
}

bool FRenderScene::UpdatePostProcessVolume(FPostProcessVolumeHandle Handle, const FPostProcessVolumeDesc& Desc)
{
    FPostProcessVolumeDesc* Volume = Volumes.Find(Handle);
    if (!Volume)
        return false;
    *Volume = Desc;
    return true;
}

bool FRenderScene::RemovePostProcessVolume(FPostProcessVolumeHandle Handle)
{
    return Volumes.Remove(Handle);
}

const FPostProcessVolumeDesc* FRenderScene::FindPostProcessVolume(FPostProcessVolumeHandle Handle) const
{
    return Volumes.Find(Handle);
}

// Blends the enabled, unbound volumes by ascending priority and the view's own settings last, so
// later sources have the stronger say. If priority 0 sets bloom to 1 at weight 1 and priority 5
// sets 2 at weight 0.5, the result is 1.5 before the view's settings.
FFinalPostProcessSettings FRenderScene::ResolvePostProcess(const FSceneView& View) const
{
    std::vector<const FPostProcessVolumeDesc*> Active;
    Volumes.ForEach([&](FPostProcessVolumeHandle, const FPostProcessVolumeDesc& V) {
        if (V.bEnabled && V.bUnbound && V.BlendWeight > 0.0f)
            Active.push_back(&V);
    });
    // Stable, so volumes of equal priority keep the order the table visits them in and the picture
    // does not depend on the sort.
    std::stable_sort(Active.begin(), Active.end(),
                     [](const FPostProcessVolumeDesc* A, const FPostProcessVolumeDesc* B) { return A->Priority < B->Priority; });
    FFinalPostProcessSettings Final;
    for (const FPostProcessVolumeDesc* V : Active)
        Final.Blend(V->Settings, V->BlendWeight);
    Final.Blend(View.PostProcess, View.PostProcessBlendWeight);
    return Final;
}

FSceneCaptureHandle FRenderScene::AddSceneCapture(const FSceneCaptureDesc& Desc)
{
    FCaptureEntry Entry;
    Entry.Desc = Desc;
    // Set here whatever the caller passed, and again on update, so a stored capture's view is
    // always marked as one.
    Entry.Desc.View.bIsSceneCapture = true;
    return Captures.Add(std::move(Entry));
}

bool FRenderScene::UpdateSceneCapture(FSceneCaptureHandle Handle, const FSceneCaptureDesc& Desc)
{
    FCaptureEntry* Entry = Captures.Find(Handle);
    if (!Entry)
        return false;
    // Only the description is replaced; a request made earlier and not yet taken stays pending.
    Entry->Desc = Desc;
    Entry->Desc.View.bIsSceneCapture = true;
    return true;
}

bool FRenderScene::RemoveSceneCapture(FSceneCaptureHandle Handle)
{
    return Captures.Remove(Handle);
}

bool FRenderScene::RequestCapture(FSceneCaptureHandle Handle)
{
    FCaptureEntry* Entry = Captures.Find(Handle);
    if (!Entry)
        return false;
    // A flag, not a count: several requests before the next TakeDueCaptures give one capture.
    Entry->bRequested = true;
    return true;
}

const FSceneCaptureDesc* FRenderScene::FindSceneCapture(FSceneCaptureHandle Handle) const
{
    const FCaptureEntry* Entry = Captures.Find(Handle);
    return Entry ? &Entry->Desc : nullptr;
}

// Taking the list uses up the requests, so a second call returns only the captures that run every
// frame. A capture both requested and set to run every frame is listed once.
std::vector<FSceneCaptureHandle> FRenderScene::TakeDueCaptures()
{
    std::vector<FSceneCaptureHandle> Due;
    Captures.ForEach([&](FSceneCaptureHandle Handle, FCaptureEntry& Entry) {
        if (Entry.bRequested || Entry.Desc.bCaptureEveryFrame)
            Due.push_back(Handle);
        Entry.bRequested = false;
    });
    return Due;
}

void FRenderScene::Clear()
{
    Primitives.Clear();
    Lights.Clear();
    Volumes.Clear();
    Captures.Clear();
    // Fog and sky are single values rather than tables, so they are cleared by going back to their
    // defaults.
    HeightFog = FHeightFogDesc();
    Sky = FSkyDesc();
}
