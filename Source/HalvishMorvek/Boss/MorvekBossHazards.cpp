// The boss's questions to the arena's hazard service.

#include "Boss/MorvekBoss.h"

bool AMorvekBoss::CanStartHazard() const
{
    return false;
}

bool AMorvekBoss::IsAnyHazardRunning() const
{
    return false;
}

bool AMorvekBoss::RequestHazard(const FString& Hazard)
{
    (void)Hazard;
    return false;
}
