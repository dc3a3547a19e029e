#include "SelfTests/MorvekBreakoutTest.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"

void AMorvekBreakoutTest::SpawnIfAsked(UWorld& World)
{
    const auto& CommandLine = FCommandLine::Get();
    if (!FParse::Param(CommandLine, "MorvekBreakoutTest") && !FParse::Param(CommandLine, "MorvekBreakoutCapture") &&
        !FParse::Param(CommandLine, "MorvekEndingTest"))
        return;
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    World.SpawnActor<AMorvekBreakoutTest>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
}

MORVEK_IMPLEMENT_CLASS(AMorvekBreakoutTest, CLASS_None)
{
}
