/*
 * Answers parameter questions for all materials by forwarding them to the render instance. Each
 * call tests that pointer first, so a material that was never set up reports no definition and no
 * parameters. Texture objects are unknown at this level, so the texture queries give only empty
 * answers and are overridden where objects are kept.
 */
#include "Assets/MaterialInterface.h"

#include "Object/Class.h"
#include "Render/MaterialInstance.h"

MORVEK_IMPLEMENT_CLASS(UMaterialInterface, CLASS_Abstract)
{
}

const FMaterialDefinition* UMaterialInterface::GetMaterialDefinition() const
{
    return RenderInstance ? RenderInstance->GetDefinition() : nullptr;
}

bool UMaterialInterface::GetScalarParameterValue(FName Name, float& OutValue) const
{
    return RenderInstance && RenderInstance->GetScalarParameterValue(Name, OutValue);
}

bool UMaterialInterface::GetVectorParameterValue(FName Name, FLinearColor& OutValue) const
{
    return RenderInstance && RenderInstance->GetVectorParameterValue(Name, OutValue);
}

bool UMaterialInterface::GetTextureParameterValue(FName Name, UTexture*& OutValue) const
{
    // True with null means the parameter is declared but has no texture object; false means there
    // is no such parameter.
    if (!HasTextureParameter(Name))
        return false;
    OutValue = nullptr;
    return true;
}

bool UMaterialInterface::HasScalarParameter(FName Name) const
{
    return RenderInstance && RenderInstance->HasScalarParameter(Name);
}

bool UMaterialInterface::HasVectorParameter(FName Name) const
{
    return RenderInstance && RenderInstance->HasVectorParameter(Name);
}

bool UMaterialInterface::HasTextureParameter(FName Name) const
{
    return RenderInstance && RenderInstance->HasTextureParameter(Name);
}

bool UMaterialInterface::GetFirstTextureParameterName(FName& OutName) const
{
    return RenderInstance && RenderInstance->GetFirstTextureParameterName(OutName);
}

void UMaterialInterface::GetUsedTextures(std::vector<UTexture*>& OutTextures) const
{
    OutTextures.clear();
}
