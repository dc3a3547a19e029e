#pragma once
// UMaterial: a named parent material, wrapping a definition of the render module's material
// registry ("/Engine/BasicShapes/BasicShapeMaterial", "/Game/MorvekDemo/Art/VFX/M_MorvekVfx_Glow").
// Made by the asset loader; its render instance holds no overrides, so drawing with it draws
// the definition's defaults.

#include "Assets/MaterialInterface.h"

class UMaterial : public UMaterialInterface
{
    MORVEK_CLASS(UMaterial, UMaterialInterface)
public:
    UMaterial* GetBaseMaterial() override { return this; }

    // Set once by whoever makes the object; a null definition means the engine's default material.
    void SetDefinition(const FMaterialDefinition* Definition);
};
