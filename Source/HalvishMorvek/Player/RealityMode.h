#pragma once
// The two ways of seeing the world: the flat side view and the 3D view.

#include "CoreMinimal.h"

enum class ERealityMode : uint8
{
    Side2D,         // side view: the player on the lane plane, a distant narrow camera
    FirstPerson3D,  // 3D view, first or third person
};
MORVEK_ENUM(ERealityMode, Side2D, FirstPerson3D)
