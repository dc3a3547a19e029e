/*
 * Spawns the dining room at the world origin and returns the unrotated player start, which uses
 * the room's lane Y, or fixed coordinates when there is no world or room.
 */
#include "Boss/MorvekDiningScene.h"

#include "Boss/MorvekDiningRoom.h"

#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(AMorvekDiningScene, CLASS_None) {}

FTransform AMorvekDiningScene::BuildScene()
{
    UWorld* World = GetWorld();
    AMorvekDiningRoom* Room =
        World ? World->SpawnActor<AMorvekDiningRoom>(FVector::ZeroVector, FRotator(0.0, 0.0, 0.0)) : nullptr;
    const FVector Start = Room ? Room->GetActorLocation() + FVector(-900.0, Room->LaneY, 100.0) : FVector(-900.0, 0.0, 100.0);
    return FTransform(FQuat::Identity, Start);
}
