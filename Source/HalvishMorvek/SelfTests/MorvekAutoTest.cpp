#include "SelfTests/MorvekAutoTest.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"

void AMorvekAutoTest::SpawnIfAsked(UWorld& World)
{
    if (!FParse::Param(FCommandLine::Get(), "MorvekAutoTest"))
        return;
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    World.SpawnActor<AMorvekAutoTest>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
}

MORVEK_IMPLEMENT_CLASS(AMorvekAutoTest, CLASS_None) {}
