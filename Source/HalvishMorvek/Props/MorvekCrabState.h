#pragma once
// Where the ferry crab is in its crossing: waiting, lifting the rider, carrying it across,
// setting it down, or walking back to fetch a player left behind.

#include "CoreMinimal.h"

enum class EMorvekCrabState : uint8
{
    Idle = 0,
    Lifting = 1,
    Carrying = 2,
    Lowering = 3,
    Fetching = 4,
};
MORVEK_ENUM(EMorvekCrabState, Idle, Lifting, Carrying, Lowering, Fetching)
