/*
 * Hands out meshes by path from two kinds of store: finished meshes held by strong reference, and
 * builder functions whose results are tracked by weak reference only. Find tries the finished
 * meshes first, then runs a builder with the lock released and takes the lock again to publish the
 * result. GiveBackStreams empties the arrays of a builder's mesh once they are uploaded, and
 * RestoreStreams runs the builder again to refill the same object. One mutex guards the maps and
 * it is not recursive, so FindBuilt leaves the locking to its caller.
 */
#include "Render/MeshRegistry.h"

#include "Render/BasicShapes.h"
#include "Render/MaterialRegistry.h"
#include "Render/RenderLog.h"

namespace
{
using FShapeBuilderFn = FMeshData (*)();

FShapeBuilderFn FindBasicShape(FName Path)
{
    static const std::pair<std::string_view, FShapeBuilderFn> Shapes[] = {
        {BasicShapes::CubePath, &BasicShapes::MakeCube},         {BasicShapes::SpherePath, &BasicShapes::MakeSphere},
        {BasicShapes::CylinderPath, &BasicShapes::MakeCylinder}, {BasicShapes::ConePath, &BasicShapes::MakeCone},
        {BasicShapes::PlanePath, &BasicShapes::MakePlane},
    };
    for (const auto& [ShapePath, Build] : Shapes)
        if (FName(ShapePath) == Path)
            return Build;
    return nullptr;
}
}

FMeshRegistry& FMeshRegistry::Get()
{
    static FMeshRegistry Registry;
    return Registry;
}

FMeshRegistry::FMeshRegistry()
{
    // The basic shapes live for the run: made with the registry, before any scene, so the first
    // scene that asks for one does not leave it in that scene's freed pages.
    for (std::string_view Shape : {BasicShapes::CubePath, BasicShapes::SpherePath, BasicShapes::CylinderPath,
                                   BasicShapes::ConePath, BasicShapes::PlanePath})
        Meshes.emplace(FName(Shape), std::make_shared<const FMeshData>(FindBasicShape(FName(Shape))()));
}

std::shared_ptr<const FMeshData> FMeshRegistry::Find(std::string_view Path)
{
    const FName Key(RenderAssetPath::StripObjectName(Path));
    std::function<std::shared_ptr<FMeshData>()> Builder;
    {
        std::lock_guard Lock(Mutex);
        if (auto It = Meshes.find(Key); It != Meshes.end())
            return It->second;
        if (FShapeBuilderFn Build = FindBasicShape(Key))
        {
            auto Mesh = std::make_shared<const FMeshData>(Build());
            Meshes.emplace(Key, Mesh);
            return Mesh;
        }
        const auto It = Builders.find(Key);
        if (It == Builders.end())
            return nullptr;
        // Built[Key] makes an empty slot on the first request, and its lock() gives null just as
        // an expired one does, so a first Find and a Find after the last holder let go both go on
        // to the builder.
        if (std::shared_ptr<FMeshData> Held = Built[Key].lock())
            return Held;
        Builder = It->second;
    }
    // Runs unlocked because a builder that calls Find would otherwise wait for a lock its own
    // thread holds.
    std::shared_ptr<FMeshData> Made = Builder();
    if (!Made || !Made->IsValid())
    {
        UE_LOG(LogRender, Warning, "Mesh %s refused: invalid data", Key.ToString().c_str());
        std::lock_guard Lock(Mutex);
        // With the builder gone, later Finds return null at once instead of repeating the failed
        // build and its warning.
        Builders.erase(Key);
        return nullptr;
    }
    Made->Name = Key;
    std::lock_guard Lock(Mutex);
    // Another thread may have built or registered it meanwhile: the first one in is the mesh.
    if (const auto It = Meshes.find(Key); It != Meshes.end())
        return It->second;
    std::weak_ptr<FMeshData>& Slot = Built[Key];
    if (std::shared_ptr<FMeshData> Held = Slot.lock())
        return Held;
    Slot = Made;
    return Made;
}

std::shared_ptr<FMeshData> FMeshRegistry::FindBuilt(const FMeshData& Mesh)
{
    const auto It = Built.find(Mesh.Name);
    std::shared_ptr<FMeshData> Held = It != Built.end() ? It->second.lock() : nullptr;
    // The address is compared as well as the name: a mesh made elsewhere under the same name, or
    // one since replaced, is not the registry's to empty.
    return Held.get() == &Mesh ? Held : nullptr;
}

bool FMeshRegistry::GiveBackStreams(const FMeshData& Mesh)
{
    std::lock_guard Lock(Mutex);
    const std::shared_ptr<FMeshData> Held = FindBuilt(Mesh);
    if (!Held || Held->IsSkinned())
        return false;
    if (Held->bStreamsGivenBack)
        return true;
    // Counted before the arrays are emptied, since RestoreStreams compares a rebuilt mesh with
    // these numbers.
    Held->GivenBackVertices = Held->GetNumVertices();
    Held->GivenBackIndices = int32(Held->Indices.size());
    Held->bStreamsGivenBack = true;
    // Swapped out rather than cleared, so the blocks themselves go back.
    std::vector<FVector3f>().swap(Held->Positions);
    std::vector<FVector3f>().swap(Held->Normals);
    std::vector<FVector2f>().swap(Held->UVs);
    std::vector<FColor>().swap(Held->Colors);
    std::vector<uint32>().swap(Held->Indices);
    return true;
}

bool FMeshRegistry::RestoreStreams(const FMeshData& Mesh)
{
    if (!Mesh.bStreamsGivenBack)
        return true;
    std::function<std::shared_ptr<FMeshData>()> Builder;
    {
        std::lock_guard Lock(Mutex);
        const auto It = Builders.find(Mesh.Name);
        if (!FindBuilt(Mesh) || It == Builders.end())
        {
            UE_LOG(LogRender, Warning, "Mesh %s gave back its streams and has no builder to make them again",
                   Mesh.Name.ToString().c_str());
            return false;
        }
        Builder = It->second;
    }
    std::shared_ptr<FMeshData> Again = Builder();
    std::lock_guard Lock(Mutex);
    // Looked up again because the lock was free during the build: the entry may have been
    // replaced, or another thread may have refilled it already.
    const std::shared_ptr<FMeshData> Held = FindBuilt(Mesh);
    if (!Held)
        return false;
    if (!Held->bStreamsGivenBack)
        return true;
    if (!Again || Again->GetNumVertices() != Held->GivenBackVertices || int32(Again->Indices.size()) != Held->GivenBackIndices)
    {
        UE_LOG(LogRender, Warning, "Mesh %s: its builder made a mesh of another size; its streams stay empty",
               Mesh.Name.ToString().c_str());
        return false;
    }
    // Moved into the existing object, so everyone who holds the mesh sees the arrays again; its
    // sections and bounds were never dropped and are left alone.
    Held->Positions = std::move(Again->Positions);
    Held->Normals = std::move(Again->Normals);
    Held->UVs = std::move(Again->UVs);
    Held->Colors = std::move(Again->Colors);
    Held->Indices = std::move(Again->Indices);
    Held->bStreamsGivenBack = false;
    return true;
}

bool FMeshRegistry::IsBuiltOnDemand(std::string_view Path)
{
    const FName Key(RenderAssetPath::StripObjectName(Path));
    std::lock_guard Lock(Mutex);
    return !Meshes.contains(Key) && Builders.contains(Key);
}

void FMeshRegistry::RegisterBuilder(std::string_view Path, std::function<std::shared_ptr<FMeshData>()> Build)
{
    const FName Key(RenderAssetPath::StripObjectName(Path));
    std::lock_guard Lock(Mutex);
    // Find looks at Meshes and Built before it runs a builder, so an old mesh left in either would
    // hide the new builder.
    Meshes.erase(Key);
    Built.erase(Key);
    Builders[Key] = std::move(Build);
}

bool FMeshRegistry::Register(std::string_view Path, std::shared_ptr<FMeshData> Mesh)
{
    if (!Mesh || !Mesh->IsValid())
    {
        UE_LOG(LogRender, Warning, "Mesh %.*s refused: invalid data", int(Path.size()), Path.data());
        return false;
    }
    const FName Key(RenderAssetPath::StripObjectName(Path));
    Mesh->Name = Key;
    std::lock_guard Lock(Mutex);
    // Holders of a replaced mesh keep it through their own pointers. A builder at the same path
    // stays, but Find no longer reaches it.
    Meshes[Key] = std::move(Mesh);
    return true;
}
