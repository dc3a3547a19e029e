#pragma once
// FMeshRegistry: meshes by object path. The engine's basic shapes are always there (built on
// first request); other meshes are registered by whoever builds or loads them. Paths match
// without regard to case, with or without the ".Name" object suffix. Meshes are immutable once
// registered and shared with the render scene.

#include "Render/MeshData.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

class FMeshRegistry
{
public:
    static FMeshRegistry& Get();

    // Null (quietly) when nothing has that path.
    [[nodiscard]] std::shared_ptr<const FMeshData> Find(std::string_view Path);
    // Adds or replaces the mesh at Path (Mesh->Name is set to Path). Invalid meshes are refused.
    bool Register(std::string_view Path, std::shared_ptr<FMeshData> Mesh);

private:
    std::mutex Mutex;
    std::unordered_map<FName, std::shared_ptr<const FMeshData>> Meshes;
};
