/*
 * Puts a performance probe into the world as play begins there, on runs that ask for it by switch.
 */
#include "SelfTests/MorvekPerfProbeSubsystem.h"

#include "SelfTests/MorvekPerfProbe.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekPerfProbeSubsystem, CLASS_None) {}

bool UMorvekPerfProbeSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    // The base class can still refuse, so the switch alone is not enough.
    return Super::ShouldCreateSubsystem(Outer) && FParse::Param(FCommandLine::Get(), "MorvekPerfProbe");
}

void UMorvekPerfProbeSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    InWorld.SpawnActor<AMorvekPerfProbe>(FVector::ZeroVector, FRotator::ZeroRotator);
}
