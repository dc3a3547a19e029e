#pragma once
// Story moments announced by name ("mirror_hit", "super_granted", ...) to whoever listens,
// without the announcer knowing its listeners. One process-wide event that outlives worlds:
// listeners bind weakly (AddUObject / AddWeakLambda), so a destroyed listener is skipped and
// dropped after the next broadcast, and remove themselves by handle when they can.

#include "CoreMinimal.h"

DECLARE_MULTICAST_DELEGATE_TwoParams(FMorvekMomentEvent, FName /*Moment*/, UObject* /*Source*/);

class FMorvekMoments
{
public:
    // The event, made on first use.
    static FMorvekMomentEvent& Get();

    static void Broadcast(FName Moment, UObject* Source) { Get().Broadcast(Moment, Source); }
};
