#pragma once
// FMorvekFxCues: how the full-screen effects ask for their sounds: by cue name through the game's
// audio service. A cue that is missing, cooling down or silent plays nothing.

#include "CoreMinimal.h"

struct FMorvekFxCues
{
    static void Play(const UObject* WorldContext, FName Cue);
    // How often the audio service has played Cue (0 without it).
    [[nodiscard]] static int32 GetPlayCount(const UObject* WorldContext, FName Cue);
};
