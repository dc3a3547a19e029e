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

std::shared_ptr<const FMeshData> FMeshRegistry::Find(std::string_view Path)
{
    const FName Key(RenderAssetPath::StripObjectName(Path));
    std::lock_guard Lock(Mutex);
    if (auto It = Meshes.find(Key); It != Meshes.end())
        return It->second;
    if (FShapeBuilderFn Build = FindBasicShape(Key))
    {
        auto Mesh = std::make_shared<const FMeshData>(Build());
        Meshes.emplace(Key, Mesh);
        return Mesh;
    }
    return nullptr;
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
    Meshes[Key] = std::move(Mesh);
    return true;
}
