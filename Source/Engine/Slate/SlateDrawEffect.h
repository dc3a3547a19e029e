#pragma once
// ESlateDrawEffect: flags on a draw element that change how it blends.
//   PreMultipliedAlpha: the element blends as dst = src + dst * (1 - src alpha). Custom vertices
//     carry colours already multiplied by their alpha; alpha 0 then adds light (additive glow).
//     Boxes, lines, gradients and text premultiply their tint themselves, so they look the same
//     as without the flag.
//   IgnoreTextureAlpha: the texture's alpha is read as 1 (opaque pictures with junk alpha).

#include "Core/CoreTypes.h"

enum class ESlateDrawEffect : uint8
{
    None = 0,
    PreMultipliedAlpha = 1 << 0,
    IgnoreTextureAlpha = 1 << 1,
};

[[nodiscard]] constexpr ESlateDrawEffect operator|(ESlateDrawEffect A, ESlateDrawEffect B)
{
    return ESlateDrawEffect(uint8(A) | uint8(B));
}
[[nodiscard]] constexpr ESlateDrawEffect operator&(ESlateDrawEffect A, ESlateDrawEffect B)
{
    return ESlateDrawEffect(uint8(A) & uint8(B));
}
constexpr ESlateDrawEffect& operator|=(ESlateDrawEffect& A, ESlateDrawEffect B)
{
    return A = A | B;
}
[[nodiscard]] constexpr bool EnumHasAnyFlags(ESlateDrawEffect Value, ESlateDrawEffect Flags)
{
    return (uint8(Value) & uint8(Flags)) != 0;
}
