/*
 * Finds the boss by walking the world's actors afresh on each call, so no cached pointer can
 * outlive a destroyed boss.
 */
#include "SelfTests/FindFightBoss.h"

#include "Boss/MorvekBoss.h"

#include "Framework/ActorIterator.h"
#include "Framework/World.h"

AMorvekBoss* FindFightBoss(const UObject* WorldContext)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (!World)
        return nullptr;
    for (TActorIterator<AMorvekBoss> It(World); It; ++It)
        if (!It->bHarmless)
            return *It;
    return nullptr;
}
