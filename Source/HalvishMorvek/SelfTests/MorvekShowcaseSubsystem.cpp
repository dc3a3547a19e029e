/*
 * Turns command-line switches into capture actors, each spawned at the origin when a world begins
 * play. The switches are tested independently, so several captures can start in the same world,
 * and with none of them set nothing is spawned.
 */
#include "SelfTests/MorvekShowcaseSubsystem.h"

#include "Figures/MorvekBossRestMesh.h"
#include "SelfTests/MorvekArenaWideActor.h"
#include "SelfTests/MorvekDemoReelActor.h"
#include "SelfTests/MorvekShowcaseActor.h"
#include "SelfTests/MorvekTurnaroundActor.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekShowcaseSubsystem, CLASS_None) {}

void UMorvekShowcaseSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    const FString& CommandLine = FCommandLine::Get();
    if (FParse::Param(CommandLine, "MorvekShowcase"))
        InWorld.SpawnActor<AMorvekShowcaseActor>(FVector::ZeroVector, FRotator::ZeroRotator);
    if (FParse::Param(CommandLine, "MorvekTurnaround"))
    {
        // Registered before the spawn, so the model is already there for whatever the actor does
        // from its first moment on.
        FMorvekBossRestMesh::Register(&InWorld);
        InWorld.SpawnActor<AMorvekTurnaroundActor>(FVector::ZeroVector, FRotator::ZeroRotator);
    }
    if (FParse::Param(CommandLine, "MorvekArenaWide"))
        InWorld.SpawnActor<AMorvekArenaWideActor>(FVector::ZeroVector, FRotator::ZeroRotator);
    if (FParse::Param(CommandLine, "MorvekDemoReel"))
        InWorld.SpawnActor<AMorvekDemoReelActor>(FVector::ZeroVector, FRotator::ZeroRotator);
}
