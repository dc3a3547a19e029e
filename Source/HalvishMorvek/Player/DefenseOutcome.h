#pragma once
// The answer to one blow on the player.

#include "CoreMinimal.h"

enum class EDefenseOutcome : uint8
{
    None,     // no outcome yet (the combat component's initial last outcome)
    Perfect,  // parried perfectly: no damage
    Guarded,  // guarded: reduced damage, mostly recoverable
    Evaded,   // avoided (dash under clause II, jumped over, out of reach): no damage
    Hit,      // landed: full damage
};
MORVEK_ENUM(EDefenseOutcome, None, Perfect, Guarded, Evaded, Hit)
