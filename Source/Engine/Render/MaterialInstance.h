#pragma once
// FMaterialInstance: parameter values over a parent material. The parent is a definition
// (FMaterialDefinition) or another instance; a lookup answers this instance's override, else the
// parent instance's value, else the definition's default. Setting a parameter the definition
// does not declare is ignored (returns false), as is a type mismatch.
// Instances are shared (std::shared_ptr): the scene reads the current values every frame, so a
// change needs no re-submission of the primitives using it.

#include "Core/CoreTypes.h"
#include "Core/Math/LinearColor.h"
#include "Core/Name.h"
#include "Render/MaterialDefinition.h"
#include "Render/RenderHandles.h"

#include <memory>
#include <utility>
#include <vector>

class FMaterialInstance
{
public:
    // Null Parent falls back to the engine's default material (logged).
    [[nodiscard]] static std::shared_ptr<FMaterialInstance> Create(const FMaterialDefinition* Parent);
    [[nodiscard]] static std::shared_ptr<FMaterialInstance> Create(std::shared_ptr<const FMaterialInstance> ParentInstance);

    // Never null.
    [[nodiscard]] const FMaterialDefinition* GetDefinition() const { return Definition; }
    // The instance this one was made from, or null when made straight from a definition.
    [[nodiscard]] const std::shared_ptr<const FMaterialInstance>& GetParentInstance() const { return ParentInstance; }

    bool SetScalarParameterValue(FName Name, float Value);
    bool SetVectorParameterValue(FName Name, const FLinearColor& Value);
    bool SetTextureParameterValue(FName Name, FTextureHandle Texture);

    // Effective values; false when the definition has no such parameter (Out untouched).
    bool GetScalarParameterValue(FName Name, float& OutValue) const;
    bool GetVectorParameterValue(FName Name, FLinearColor& OutValue) const;
    // A default texture (none set anywhere) answers true with an invalid handle.
    bool GetTextureParameterValue(FName Name, FTextureHandle& OutTexture) const;

    [[nodiscard]] bool HasScalarParameter(FName Name) const;
    [[nodiscard]] bool HasVectorParameter(FName Name) const;
    [[nodiscard]] bool HasTextureParameter(FName Name) const;
    // The first texture parameter the definition declares; false when it has none.
    bool GetFirstTextureParameterName(FName& OutName) const;

    // Takes every parameter value Source has set (its own and its parents' overrides) that this
    // instance's definition also declares.
    void CopyParameterOverrides(const FMaterialInstance& Source);
    void ClearParameterValues();

    // Raised on every change; back ends may cache on it.
    [[nodiscard]] uint32 GetRevision() const { return Revision; }

    // The overrides this instance itself holds, in the order they were first set.
    [[nodiscard]] const std::vector<std::pair<FName, float>>& GetScalarOverrides() const { return Scalars; }
    [[nodiscard]] const std::vector<std::pair<FName, FLinearColor>>& GetVectorOverrides() const { return Vectors; }
    [[nodiscard]] const std::vector<std::pair<FName, FTextureHandle>>& GetTextureOverrides() const { return Textures; }

    explicit FMaterialInstance(const FMaterialDefinition* InDefinition);

private:
    const FMaterialDefinition* Definition = nullptr;
    std::shared_ptr<const FMaterialInstance> ParentInstance;
    std::vector<std::pair<FName, float>> Scalars;
    std::vector<std::pair<FName, FLinearColor>> Vectors;
    std::vector<std::pair<FName, FTextureHandle>> Textures;
    uint32 Revision = 1;
};
