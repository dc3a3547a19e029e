#pragma once
// FMorvekBossRestMesh: the boss's figure (the skinned mesh of the visual slot "Boss.Figure", made
// by FigureGen from its text rig) in its rest pose as a static mesh, registered at
// /Game/MorvekDemo/Art/Characters/Morvek/morvek_v1/StaticMeshes/SM_Morvek with the figure palette on
// its UVs. Registered on demand (the model turnaround asks for it), as reading the figure costs a
// file parse. Game thread.

#include "CoreMinimal.h"

class UObject;

struct FMorvekBossRestMesh
{
    static constexpr const char* Path = "/Game/MorvekDemo/Art/Characters/Morvek/morvek_v1/StaticMeshes/SM_Morvek";

    // Registers the mesh unless it is there; false (one warning) when the figure does not load.
    static bool Register(const UObject* WorldContext);
};
