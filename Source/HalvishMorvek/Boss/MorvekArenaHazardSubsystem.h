#pragma once
// UMorvekArenaHazardSubsystem: the world's door to the arena hazards. The boss starts hazards by
// name and asks whether any is still running (queued and delayed hazards count); it never talks to
// the hazards actor itself. The hazards actor binds both handlers at begin-play and clears them at
// end-play; while nothing is bound both calls answer false. Game thread only.

#include "CoreMinimal.h"
#include "Framework/WorldSubsystem.h"

#include <functional>

class AActor;

class UMorvekArenaHazardSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekArenaHazardSubsystem, UWorldSubsystem)
public:
    using FRequestHandler = std::function<bool(FName /*Hazard*/, AActor* /*Instigator*/)>;
    using FRunningHandler = std::function<bool()>;

    // The world's hazard service; null when the context or its world is null.
    [[nodiscard]] static UMorvekArenaHazardSubsystem* Get(const UObject* WorldContext);

    // True when the named hazard started or was queued; false when nothing is bound or refused.
    bool RequestHazard(FName Hazard, AActor* Instigator);
    // True while a hazard runs, is queued behind the claws or waits as a delayed start.
    [[nodiscard]] bool IsAnyHazardRunning() const;
    // Whether a hazards actor has bound the start handler.
    [[nodiscard]] bool IsRequestHandlerBound() const { return static_cast<bool>(RequestHazardHandler); }

    FRequestHandler RequestHazardHandler;
    FRunningHandler AnyHazardRunningHandler;
};
