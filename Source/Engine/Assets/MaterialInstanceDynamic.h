#pragma once
// UMaterialInstanceDynamic: parameter values set at run time over a parent material or over
// another instance. A lookup answers this instance's value, else its parent's, else the parent
// material's default. Setting a parameter the parent material does not declare does nothing.
// Owned by its outer (see NewObject); the parent is not owned.

#include "Assets/MaterialInterface.h"
#include "Object/ObjectPtr.h"

#include <utility>

class UMaterialInstanceDynamic : public UMaterialInterface
{
    MORVEK_CLASS(UMaterialInstanceDynamic, UMaterialInterface)
public:
    // A new instance over Parent, owned by Outer. A null or unusable Parent gives an instance of
    // the engine's default material (logged), so callers always get something to draw with.
    static UMaterialInstanceDynamic* Create(UMaterialInterface* Parent, UObject* Outer, FName Name = NAME_None);

    void SetScalarParameterValue(FName Name, float Value);
    void SetVectorParameterValue(FName Name, const FLinearColor& Value);
    // Null clears this instance's texture back to its parent's value.
    void SetTextureParameterValue(FName Name, UTexture* Value);

    bool GetTextureParameterValue(FName Name, UTexture*& OutValue) const override;
    void GetUsedTextures(std::vector<UTexture*>& OutTextures) const override;

    // Takes every value Source has set (its own and its parent instances' overrides) for
    // parameters this instance's material also declares. A parent material as Source has none.
    void CopyParameterOverrides(UMaterialInterface* Source);
    // Drops every value set on this instance.
    void ClearParameterValues();

    [[nodiscard]] UMaterialInterface* GetParent() const { return Parent.Get(); }
    UMaterial* GetBaseMaterial() override;

    // Points every live instance that uses Texture at its current render texture (called when a
    // texture gets a new one).
    static void RefreshTextureParameters(const UTexture* Texture);

private:
    TObjectPtr<UMaterialInterface> Parent;
    std::vector<std::pair<FName, TWeakObjectPtr<UTexture>>> Textures;   // set on this instance

    // Nearest set value along the chain: true with the texture (maybe null) when some instance set it.
    bool FindSetTexture(FName Name, UTexture*& OutValue) const;
};
