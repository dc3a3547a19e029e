#pragma once
// A body's handle in its collision scene: a slot index and the serial of the body that the
// slot held when the handle was made. A removed body's handle goes stale and every scene call
// with it does nothing (or reports nothing); a later body in the same slot has a new serial.
// Serials rise with every body a scene adds (or place it reserves for one made later), so
// ordering by serial is ordering by creation.

#include "Core/CoreTypes.h"

struct FCollisionBodyHandle
{
    uint32 Index = 0;
    uint32 Serial = 0; // 0: no body

    // True when the handle was ever given out; the scene decides whether its body still exists.
    [[nodiscard]] constexpr bool IsSet() const { return Serial != 0; }
    constexpr void Reset() { *this = FCollisionBodyHandle(); }
    constexpr bool operator==(const FCollisionBodyHandle& Other) const = default;
};
