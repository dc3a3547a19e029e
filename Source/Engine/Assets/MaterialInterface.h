#pragma once
// UMaterialInterface: what a mesh slot or a draw takes as its material: a parent material
// (UMaterial) or a dynamic instance of one (UMaterialInstanceDynamic). Each holds the render
// module's FMaterialInstance, which the renderer reads every frame, so parameter changes need no
// re-submission. Parameter names compare without regard to case.

#include "Core/Math/LinearColor.h"
#include "Object/Object.h"

#include <memory>
#include <vector>

class FMaterialInstance;
struct FMaterialDefinition;
class UMaterial;
class UTexture;

class UMaterialInterface : public UObject
{
    MORVEK_CLASS(UMaterialInterface, UObject)
public:
    // The parent material at the root of the chain; null only for a material without one.
    [[nodiscard]] virtual UMaterial* GetBaseMaterial() { return nullptr; }

    // The values the renderer draws with; null for a material that was never set up.
    [[nodiscard]] const std::shared_ptr<FMaterialInstance>& GetRenderInstance() const { return RenderInstance; }
    // The parent material's definition (shading model, parameters, shader); null when not set up.
    [[nodiscard]] const FMaterialDefinition* GetMaterialDefinition() const;

    // Effective values (this instance, its parents, the definition's default); false when the
    // material has no such parameter. A texture parameter nobody set answers true with null.
    bool GetScalarParameterValue(FName Name, float& OutValue) const;
    bool GetVectorParameterValue(FName Name, FLinearColor& OutValue) const;
    virtual bool GetTextureParameterValue(FName Name, UTexture*& OutValue) const;

    [[nodiscard]] bool HasScalarParameter(FName Name) const;
    [[nodiscard]] bool HasVectorParameter(FName Name) const;
    [[nodiscard]] bool HasTextureParameter(FName Name) const;
    // The first texture parameter the parent material declares; false when it has none.
    bool GetFirstTextureParameterName(FName& OutName) const;

    // Textures set on texture parameters along the chain, each once, in parameter order.
    virtual void GetUsedTextures(std::vector<UTexture*>& OutTextures) const;

protected:
    std::shared_ptr<FMaterialInstance> RenderInstance;
};
