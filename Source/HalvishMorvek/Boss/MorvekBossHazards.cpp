// The boss's questions to the arena's hazard service.

#include "Boss/MorvekBoss.h"

#include "Boss/MorvekArenaHazardSubsystem.h"

// A start needs the subsystem, a bound request handler and no hazard in progress; a missing
// subsystem counts as no.
bool AMorvekBoss::CanStartHazard() const
{
    const UMorvekArenaHazardSubsystem* Hazards = UMorvekArenaHazardSubsystem::Get(this);
    return Hazards && Hazards->IsRequestHandlerBound() && !Hazards->IsAnyHazardRunning();
}

bool AMorvekBoss::IsAnyHazardRunning() const
{
    const UMorvekArenaHazardSubsystem* Hazards = UMorvekArenaHazardSubsystem::Get(this);
    return Hazards && Hazards->IsAnyHazardRunning();
}

// An empty name is refused before it becomes an FName. Unlike CanStartHazard, this does not ask
// whether a hazard is running.
bool AMorvekBoss::RequestHazard(const FString& Hazard)
{
    UMorvekArenaHazardSubsystem* Hazards = UMorvekArenaHazardSubsystem::Get(this);
    return Hazards && !Hazard.empty() && Hazards->RequestHazard(FName(Hazard), this);
}
