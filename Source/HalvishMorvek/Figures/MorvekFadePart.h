#pragma once
// A mesh of a figure that can fade while the sprite takes over: entry i of Originals and Fades
// belongs to material slot i of Mesh.

#include "CoreMinimal.h"

#include <vector>

class UMaterialInstanceDynamic;
class UMaterialInterface;
class UMeshComponent;

struct FMorvekFadePart
{
    MORVEK_STRUCT(FMorvekFadePart)

    TObjectPtr<UMeshComponent> Mesh;
    std::vector<TObjectPtr<UMaterialInterface>> Originals;
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> Fades;
};
