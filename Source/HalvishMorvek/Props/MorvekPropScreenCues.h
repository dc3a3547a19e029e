#pragma once
// FMorvekPropScreenCues: the screen overlays a prop may start (the door's dream shift, the water's
// crack), which live above the props. HalvishMorvekModule binds them to the overlays once at start;
// an unbound cue does nothing. Arguments are the overlays' own (seconds, shares of full effect).

#include "CoreMinimal.h"

class UObject;

struct FMorvekPropScreenCues
{
    // UMorvekDreamShift::PlayShift.
    using FPlayShift = void (*)(const UObject* WorldContext, float Strength, bool bFull, bool bCrack);
    // UMorvekRealityCrack::CrackScreen.
    using FCrackScreen = void (*)(const UObject* WorldContext, float GrowSeconds, float HoldSeconds, bool bOnTop, bool bSound);

    static inline FPlayShift PlayShift = nullptr;
    static inline FCrackScreen CrackScreen = nullptr;
};
