#pragma once
// FMaterialRegistry: the named parent materials, by object path. Materials register themselves
// with a static FMaterialRegistration in the file that defines them (a definition plus its
// GLSL), so adding a parent material is one table entry in one file.
// Paths are matched without regard to case, with or without the ".Name" object suffix
// ("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial" finds the same material).
// Definitions live for the process; the pointers handed out stay valid.

#include "Core/CoreTypes.h"
#include "Render/MaterialDefinition.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class FMaterialRegistry
{
public:
    static FMaterialRegistry& Get();

    // Adds a definition; a path already registered keeps its first definition (logged).
    // Translucent and additive shading models get the matching blend mode.
    const FMaterialDefinition* Register(FMaterialDefinition Definition);
    // Null when no material has that path (quietly: missing content is the game's to handle).
    [[nodiscard]] const FMaterialDefinition* Find(std::string_view Path) const;
    [[nodiscard]] int32 Num() const { return static_cast<int32>(Definitions.size()); }
    void ForEach(const std::function<void(const FMaterialDefinition&)>& Func) const;

    // "/Engine/EngineMaterials/DefaultMaterial": the plain lit grey used when none is given.
    [[nodiscard]] static const FMaterialDefinition* GetDefaultMaterial();

private:
    std::vector<std::unique_ptr<FMaterialDefinition>> Definitions;
};

// Registers at static initialisation: static FMaterialRegistration R([] { FMaterialDefinition D; ...; return D; });
struct FMaterialRegistration
{
    explicit FMaterialRegistration(FMaterialDefinition (*Build)());
};

namespace RenderAssetPath
{
// "/Game/A/B.B" -> "/Game/A/B"; a path without an object suffix is returned unchanged.
[[nodiscard]] FString StripObjectName(std::string_view Path);
}
