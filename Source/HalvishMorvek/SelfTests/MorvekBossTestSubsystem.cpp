/*
 * Lets the world subsystem exist only when both the command-line switch and the parent class
 * agree, and spawns the test actor after the parent's begin-play work.
 */
#include "SelfTests/MorvekBossTestSubsystem.h"

#include "SelfTests/MorvekBossTest.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekBossTestSubsystem, CLASS_None) {}

bool UMorvekBossTestSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    return FParse::Param(FCommandLine::Get(), "MorvekBossTest") && Super::ShouldCreateSubsystem(Outer);
}

void UMorvekBossTestSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    InWorld.SpawnActor<AMorvekBossTest>();
}
