/*
 * Looks up the world's effects service and lazily creates the one particle field that effects
 * share: GetField spawns the actor, keeps it in Field and hands back the same one on later calls
 * while that pointer stays set.
 */
#include "Effects/MorvekVfxService.h"

#include "Effects/MorvekVfxField.h"

#include "Framework/World.h"
#include "Framework/WorldSubsystem.h"

MORVEK_IMPLEMENT_CLASS(UMorvekVfxService, CLASS_Abstract)
{
    MORVEK_PROPERTY(Field);
}

UMorvekVfxService* UMorvekVfxService::Get(const UObject* WorldContext)
{
    return WorldContext ? GetWorldSubsystem<UMorvekVfxService>(WorldContext) : nullptr;
}

AMorvekVfxField* UMorvekVfxService::GetField()
{
    if (Field)
        return Field.Get();
    UWorld* World = GetWorld();
    if (!World)
        return nullptr;
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    Field = World->SpawnActor<AMorvekVfxField>(FVector(0.0, 0.0, 0.0), FRotator(0.0, 0.0, 0.0), Params);
    return Field.Get();
}
