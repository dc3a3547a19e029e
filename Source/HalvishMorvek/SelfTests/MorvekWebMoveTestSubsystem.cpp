/*
 * Starts command-line self-tests by spawning their actors once the world begins play; each actor
 * then runs its test by itself.
 */
#include "SelfTests/MorvekWebMoveTestSubsystem.h"

#include "SelfTests/MorvekPanCaptureActor.h"
#include "SelfTests/MorvekPogoTestActor.h"
#include "SelfTests/MorvekWebMoveTestActor.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekWebMoveTestSubsystem, CLASS_None) {}

void UMorvekWebMoveTestSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    // The switches are checked independently, so several on one command line spawn several actors
    // in the same world. With none given, nothing is spawned.
    if (FParse::Param(FCommandLine::Get(), "MorvekPogoTest"))
        InWorld.SpawnActor<AMorvekPogoTestActor>(FVector::ZeroVector, FRotator::ZeroRotator);
    if (FParse::Param(FCommandLine::Get(), "MorvekPanCapture"))
        InWorld.SpawnActor<AMorvekPanCaptureActor>(FVector::ZeroVector, FRotator::ZeroRotator);
    if (FParse::Param(FCommandLine::Get(), "MorvekWebMoveTest"))
        InWorld.SpawnActor<AMorvekWebMoveTestActor>(FVector::ZeroVector, FRotator::ZeroRotator);
}
