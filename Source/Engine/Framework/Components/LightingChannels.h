#pragma once
// Which lighting channels a primitive receives or a light affects; a light lights a primitive
// when they share a channel. New primitives and lights are on channel 0 only.

#include "Core/CoreTypes.h"

struct FLightingChannels
{
    bool bChannel0 = true;
    bool bChannel1 = false;
    bool bChannel2 = false;

    // Bit i set for channel i, the form the renderer reads.
    [[nodiscard]] constexpr uint8 ToMask() const
    {
        return uint8((bChannel0 ? 1u : 0u) | (bChannel1 ? 2u : 0u) | (bChannel2 ? 4u : 0u));
    }
    constexpr bool operator==(const FLightingChannels& Other) const = default;
};
