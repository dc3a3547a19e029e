#pragma once
// A dream enemy's own answer to a sword hit, stored on the enemy; the sword's down attack reads it
// right after the hit to decide whether it bounces (only Hit and Clank do).

#include "CoreMinimal.h"

enum class EMorvekDreamHit : uint8
{
    None,
    Hit,
    Clank,
    Ignored,  // not struck by the player, or already dead
};
MORVEK_ENUM(EMorvekDreamHit, None, Hit, Clank, Ignored)
