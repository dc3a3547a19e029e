/*
 * Keeps the parent materials in one process-wide list, filled by static registration objects and
 * searched linearly by path. Register and Find both strip the object suffix, so stored and
 * requested paths compare in the same form. Each definition has its own heap allocation, so the
 * list can grow without moving those already handed out.
 */
#include "Render/MaterialRegistry.h"

#include "Render/RenderLog.h"

FMaterialRegistry& FMaterialRegistry::Get()
{
    // Constructed on the first call, so a registration object in another source file can use it
    // whatever the order of static initialisation.
    static FMaterialRegistry Registry;
    return Registry;
}

const FMaterialDefinition* FMaterialRegistry::Register(FMaterialDefinition Definition)
{
    Definition.Path = FName(RenderAssetPath::StripObjectName(Definition.Path.ToString()));
    // The translucent and additive shading models always blend that way.
    if (Definition.ShadingModel == EMaterialShadingModel::Translucent && Definition.BlendMode == EMaterialBlendMode::Opaque)
        Definition.BlendMode = EMaterialBlendMode::Translucent;
    // Replaces whatever blend mode was set, whereas the translucent case above only replaces
    // Opaque.
    if (Definition.ShadingModel == EMaterialShadingModel::Additive)
        Definition.BlendMode = EMaterialBlendMode::Additive;
    if (const FMaterialDefinition* Existing = Find(Definition.Path.ToString()))
    {
        UE_LOG(LogRender, Warning, "Material %s registered twice; keeping the first", Definition.Path.ToString().c_str());
        return Existing;
    }
    Definitions.push_back(std::make_unique<FMaterialDefinition>(std::move(Definition)));
    return Definitions.back().get();
}

const FMaterialDefinition* FMaterialRegistry::Find(std::string_view Path) const
{
    const FName Key = FName::Find(RenderAssetPath::StripObjectName(Path));
    if (Key.IsNone())
        return nullptr;
    for (const auto& Definition : Definitions)
        if (Definition->Path == Key)
            return Definition.get();
    return nullptr;
}

void FMaterialRegistry::ForEach(const std::function<void(const FMaterialDefinition&)>& Func) const
{
    for (const auto& Definition : Definitions)
        Func(*Definition);
}

const FMaterialDefinition* FMaterialRegistry::GetDefaultMaterial()
{
    // Not cached while missing: a caller during static initialisation may come first.
    static const FMaterialDefinition* Default = nullptr;
    if (!Default)
        Default = Get().Find("/Engine/EngineMaterials/DefaultMaterial");
    return Default;
}

FMaterialRegistration::FMaterialRegistration(FMaterialDefinition (*Build)())
{
    FMaterialRegistry::Get().Register(Build());
}

namespace RenderAssetPath
{
FString StripObjectName(std::string_view Path)
{
    const size_t Slash = Path.find_last_of('/');
    // Starting at the last slash keeps dots in folder names: "/A.x/B.B" becomes "/A.x/B". Without
    // a slash the search covers the whole text.
    const size_t Dot = Path.find('.', Slash == std::string_view::npos ? 0 : Slash);
    return FString(Dot == std::string_view::npos ? Path : Path.substr(0, Dot));
}
}
