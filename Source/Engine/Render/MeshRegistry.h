#pragma once
// FMeshRegistry: meshes by object path. The engine's basic shapes are always there (built with
// the registry, before any scene asks); other meshes are registered by whoever builds or loads
// them. Paths match without regard to case, with or without the ".Name" object suffix. Meshes are
// immutable once registered and shared with the render scene.

#include "Render/MeshData.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

class FMeshRegistry
{
public:
    static FMeshRegistry& Get();
    // Holds the basic shapes from the start (a registry of one's own serves tests).
    FMeshRegistry();

    // Null (quietly) when nothing has that path.
    [[nodiscard]] std::shared_ptr<const FMeshData> Find(std::string_view Path);
    // Adds or replaces the mesh at Path (Mesh->Name is set to Path). Invalid meshes are refused.
    bool Register(std::string_view Path, std::shared_ptr<FMeshData> Mesh);
    // Registers a mesh built in code by Build at its first Find, so a mesh no scene asks for takes
    // no memory. Build runs without the registry's lock (it may use the registry) and must give the
    // same mesh whenever it runs; a mesh it fails to make is refused as Register refuses it. The
    // registry does not keep what Build made: once the last holder lets go, the next Find builds it
    // again, so a scene's meshes go with the scene.
    void RegisterBuilder(std::string_view Path, std::function<std::shared_ptr<FMeshData>()> Build);
    // Whether the mesh at Path is made by a builder (and so can be dropped and made again).
    [[nodiscard]] bool IsBuiltOnDemand(std::string_view Path);

    // Once the renderer has a builder's mesh in its own buffers, the mesh's CPU streams are a
    // second copy: this frees them (positions, normals, UVs, colours and indices), keeping the
    // counts, sections, slots and bounds. False, and nothing freed, for a mesh this registry did
    // not build (registered meshes, basic shapes, meshes made elsewhere) and for skinned meshes,
    // whose vertices the renderer moves on the CPU.
    bool GiveBackStreams(const FMeshData& Mesh);
    // Makes a given-back mesh's streams again with its builder, so they read as before. True when
    // the mesh has its streams (including a mesh that never gave them back); false, with a
    // warning, when the builder no longer makes a mesh of the same size.
    bool RestoreStreams(const FMeshData& Mesh);

private:
    // The mesh a builder made, if Mesh is it and something still holds it; under Mutex.
    std::shared_ptr<FMeshData> FindBuilt(const FMeshData& Mesh);

    std::mutex Mutex;
    std::unordered_map<FName, std::shared_ptr<const FMeshData>> Meshes;
    std::unordered_map<FName, std::function<std::shared_ptr<FMeshData>()>> Builders;
    std::unordered_map<FName, std::weak_ptr<FMeshData>> Built;   // by builder, while held
};
