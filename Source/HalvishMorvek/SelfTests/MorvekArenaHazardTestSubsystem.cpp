/*
 * Lets the command line decide whether the arena test runs: without the switch no subsystem is
 * created, so the begin-play hook that spawns the test actor at the origin never fires.
 */
#include "SelfTests/MorvekArenaHazardTestSubsystem.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"
#include "SelfTests/MorvekArenaHazardTest.h"

MORVEK_IMPLEMENT_CLASS(UMorvekArenaHazardTestSubsystem, CLASS_None) {}

bool UMorvekArenaHazardTestSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    return FParse::Param(FCommandLine::Get(), "MorvekArenaTest") && Super::ShouldCreateSubsystem(Outer);
}

void UMorvekArenaHazardTestSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    InWorld.SpawnActor<AMorvekArenaHazardTest>(FVector::ZeroVector, FRotator::ZeroRotator);
}
