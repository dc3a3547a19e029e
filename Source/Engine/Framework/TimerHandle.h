#pragma once
// Identifies one timer of a world's FTimerManager. A default handle is invalid; setting a timer
// fills it and clearing the timer resets it.

#include "Core/CoreTypes.h"

struct FTimerHandle
{
    [[nodiscard]] bool IsValid() const { return Handle != 0; }
    void Invalidate() { Handle = 0; }
    bool operator==(const FTimerHandle& Other) const { return Handle == Other.Handle; }
    bool operator!=(const FTimerHandle& Other) const { return Handle != Other.Handle; }

    uint64 Handle = 0;
};
