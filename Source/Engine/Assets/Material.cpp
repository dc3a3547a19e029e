/*
 * Gives a material its render instance, falling back to the default material's definition when
 * none is passed.
 */
#include "Assets/Material.h"

#include "Object/Class.h"
#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"

MORVEK_IMPLEMENT_CLASS(UMaterial, CLASS_None)
{
}

void UMaterial::SetDefinition(const FMaterialDefinition* Definition)
{
    RenderInstance = FMaterialInstance::Create(Definition ? Definition : FMaterialRegistry::GetDefaultMaterial());
}
