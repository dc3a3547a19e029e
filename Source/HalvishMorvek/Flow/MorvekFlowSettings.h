#pragma once
// The value rules of the game's settings: choices wrap (a true modulo, so -1 is the last choice),
// numbers clamp, and the display names of the choice settings.

#include "CoreMinimal.h"

struct FMorvekFlowSettings
{
    // ((Value mod Count) + Count) mod Count; 0 when Count is not positive.
    [[nodiscard]] static int32 Wrap(int32 Value, int32 Count);

    static constexpr float MinMouseSensitivity = 0.2f;
    static constexpr float MaxMouseSensitivity = 3.0f;

    // Index clamped into its table first.
    [[nodiscard]] static FString GetArtStyleName(int32 Style);           // 0..4
    [[nodiscard]] static FString GetLetteringName(int32 Lettering);      // 0..2
    // 0 "Classic 2D", 1 "3D", anything else "Balanced".
    [[nodiscard]] static FString GetMovementProfileName(int32 Profile);
    // 1 "Base", anything else "Turbo".
    [[nodiscard]] static FString GetVoiceOptionName(int32 Option);
};
