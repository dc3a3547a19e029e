#pragma once
// Handles into the renderer's tables. A handle is an index plus a serial number: once the
// thing it named is removed the serial no longer matches and every call given it does nothing
// (lookups answer null), so a stale handle is always safe. Serial 0 is the null handle.

#include "Core/CoreTypes.h"

#include <functional>

template <typename Tag>
struct TRenderHandle
{
    uint32 Index = 0;
    uint32 Serial = 0;

    [[nodiscard]] constexpr bool IsValid() const { return Serial != 0; }
    constexpr void Reset() { Index = 0; Serial = 0; }
    friend constexpr bool operator==(const TRenderHandle&, const TRenderHandle&) = default;
};

using FPrimitiveHandle = TRenderHandle<struct FPrimitiveHandleTag>;
using FLightHandle = TRenderHandle<struct FLightHandleTag>;
using FTextureHandle = TRenderHandle<struct FTextureHandleTag>;
using FSceneCaptureHandle = TRenderHandle<struct FSceneCaptureHandleTag>;
using FPostProcessVolumeHandle = TRenderHandle<struct FPostProcessVolumeHandleTag>;

template <typename Tag>
struct std::hash<TRenderHandle<Tag>>
{
    size_t operator()(const TRenderHandle<Tag>& H) const noexcept
    {
        return std::hash<uint64>()((uint64(H.Serial) << 32) | H.Index);
    }
};
