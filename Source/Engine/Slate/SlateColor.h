#pragma once
// FSlateColor: a widget colour; always a specified linear colour here (no style lookups).

#include "Core/Math/LinearColor.h"

struct FSlateColor
{
    FLinearColor SpecifiedColor = FLinearColor::White;

    constexpr FSlateColor() = default;
    constexpr FSlateColor(const FLinearColor& InColor) : SpecifiedColor(InColor) {}

    [[nodiscard]] constexpr const FLinearColor& GetSpecifiedColor() const { return SpecifiedColor; }
    [[nodiscard]] constexpr bool operator==(const FSlateColor&) const = default;
};
