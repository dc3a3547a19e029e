/*
 * Turns a command-line switch into one showcase actor at the world's origin once play begins,
 * handing it the chosen mode.
 */
#include "SelfTests/MorvekArenaShowcaseSubsystem.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"
#include "SelfTests/MorvekArenaShowcaseActor.h"

MORVEK_IMPLEMENT_CLASS(UMorvekArenaShowcaseSubsystem, CLASS_None) {}

void UMorvekArenaShowcaseSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    const FString& CommandLine = FCommandLine::Get();
    const bool bPerf = FParse::Param(CommandLine, "MorvekArenaPerf");
    if (!bPerf && !FParse::Param(CommandLine, "MorvekArenaShots"))
        return;
    // bPerfMode is set once the spawn returns, so code that runs inside SpawnActor does not see it
    // yet.
    if (auto* Actor = InWorld.SpawnActor<AMorvekArenaShowcaseActor>(FVector::ZeroVector, FRotator::ZeroRotator))
        Actor->bPerfMode = bPerf;
}
