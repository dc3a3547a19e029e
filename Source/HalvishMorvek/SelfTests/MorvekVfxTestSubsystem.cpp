/*
 * Lets one command-line switch place the self-test actor at the world's origin as play begins;
 * without it, only the base class's work is done.
 */
#include "SelfTests/MorvekVfxTestSubsystem.h"

#include "SelfTests/MorvekVfxTestActor.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekVfxTestSubsystem, CLASS_None) {}

void UMorvekVfxTestSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    if (FParse::Param(FCommandLine::Get(), "MorvekVfxTest"))
        InWorld.SpawnActor<AMorvekVfxTestActor>(FVector::ZeroVector, FRotator::ZeroRotator);
}
