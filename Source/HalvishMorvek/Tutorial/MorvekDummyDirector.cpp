/*
 * Scans the world's bosses on each tick and treats the visual component itself as the mark of a
 * finished boss, so bosses spawned later are dressed too.
 */
#include "Tutorial/MorvekDummyDirector.h"

#include "Tutorial/MorvekDummyVisual.h"

#include "Boss/MorvekBoss.h"

#include "Framework/ActorIterator.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekDummyDirector, CLASS_None) {}

bool UMorvekDummyDirector::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
}

void UMorvekDummyDirector::Tick(float DeltaSeconds)
{
    (void)DeltaSeconds;
    UWorld* World = GetWorld();
    if (!World)
        return;
    for (TActorIterator<AMorvekBoss> It(World); It; ++It)
    {
        AMorvekBoss* Boss = *It;
        // A visual that found no body slot still counts here, so such a boss is not tried again.
        if (!Boss->bHarmless || !Boss->HasActorBegunPlay() || Boss->FindComponentByClass<UMorvekDummyVisual>())
            continue;
        UMorvekDummyVisual* Visual = NewObject<UMorvekDummyVisual>(Boss, FName("DummyVisual"));
        Visual->RegisterComponent();
    }
}
