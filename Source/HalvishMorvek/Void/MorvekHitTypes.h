#pragma once
// What a household thing of the void is made of and what it does when the sword strikes it.

#include "CoreMinimal.h"

enum class EMorvekHitMaterial : uint8 { Wood, Metal, Glass, Ceramic, Cloth, Stone, Paper, Shell };
MORVEK_ENUM(EMorvekHitMaterial, Wood, Metal, Glass, Ceramic, Cloth, Stone, Paper, Shell)

enum class EMorvekHitReact : uint8 { Sound, CandlesOut, Break, Shatter, Slice, Sparks };
MORVEK_ENUM(EMorvekHitReact, Sound, CandlesOut, Break, Shatter, Slice, Sparks)

// The knock a material makes; None for a value outside the enumeration.
[[nodiscard]] FName GetVoidHitCue(EMorvekHitMaterial Material);
