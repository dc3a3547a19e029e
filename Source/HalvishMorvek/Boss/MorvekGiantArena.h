#pragma once
// IMorvekGiantArena: what the giant asks of the arena she stands in, which lives above the boss:
// to hide while her dining world stands in its place, and to show again when it goes.

#include "CoreMinimal.h"

class IMorvekGiantArena
{
public:
    virtual ~IMorvekGiantArena() = default;
    virtual void SetHiddenForDiningWorld(bool bHidden) = 0;
};
