/*
 * Passes hazard requests and running queries on to two replaceable handlers. Each call tests its
 * own handler only, so binding one leaves the other still answering false.
 */
#include "Boss/MorvekArenaHazardSubsystem.h"

MORVEK_IMPLEMENT_CLASS(UMorvekArenaHazardSubsystem, CLASS_None) {}

UMorvekArenaHazardSubsystem* UMorvekArenaHazardSubsystem::Get(const UObject* WorldContext)
{
    return WorldContext ? GetWorldSubsystem<UMorvekArenaHazardSubsystem>(WorldContext) : nullptr;
}

bool UMorvekArenaHazardSubsystem::RequestHazard(FName Hazard, AActor* Instigator)
{
    return RequestHazardHandler ? RequestHazardHandler(Hazard, Instigator) : false;
}

bool UMorvekArenaHazardSubsystem::IsAnyHazardRunning() const
{
    return AnyHazardRunningHandler ? AnyHazardRunningHandler() : false;
}
