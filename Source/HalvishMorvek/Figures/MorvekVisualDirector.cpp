/*
 * Each tick finds the player's pawn, then walks the bosses once, doing two jobs in the same loop:
 * attaching a missing figure component and tracking the closest boss. The result of the loop goes
 * to the player's reality component at the end. Nothing is remembered between ticks; whether an
 * actor already has its figure is read from its components.
 */
#include "Figures/MorvekVisualDirector.h"

#include "Boss/MorvekBoss.h"
#include "Figures/MorvekBossVisual.h"
#include "Figures/MorvekPlayerVisual.h"
#include "Framework/ActorIterator.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include <limits>

namespace
{
template <typename TVisual>
void GiveFigure(AActor& Actor, const char* Name)
{
    // The component itself marks the work as done, so calling this every tick adds no second
    // figure; an actor that has not begun play is tried again next tick.
    if (!Actor.HasActorBegunPlay() || Actor.FindComponentByClass<TVisual>())
        return;
    auto* Visual = NewObject<TVisual>(&Actor, FName(Name));
    Visual->RegisterComponent();
}

FVector RootLocation(const AActor& Actor)
{
    return Actor.GetRootComponent() ? Actor.GetRootComponent()->GetComponentLocation() : FVector::ZeroVector;
}
}

MORVEK_IMPLEMENT_CLASS(UMorvekVisualDirector, CLASS_None)
{
}

bool UMorvekVisualDirector::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
}

void UMorvekVisualDirector::Tick(float DeltaTime)
{
    (void)DeltaTime;
    UWorld* World = GetWorld();
    if (!World)
        return;
    AMorvekPlayerCharacter* Player = nullptr;
    if (auto* Controller = World->GetFirstPlayerController<APlayerController>())
        Player = Cast<AMorvekPlayerCharacter>(Controller->GetPawn());
    if (Player)
        GiveFigure<UMorvekPlayerVisual>(*Player, "PlayerVisual");

    AMorvekBoss* Nearest = nullptr;
    double NearestDistance = std::numeric_limits<double>::max();
    for (TActorIterator<AMorvekBoss> It(World); It; ++It)
    {
        AMorvekBoss* Boss = *It;
        if (!Boss || Boss->IsActorBeingDestroyed() || Boss->bHarmless)
            continue;
        GiveFigure<UMorvekBossVisual>(*Boss, "BossVisual");
        if (!Player)
            continue;
        const FVector D = RootLocation(*Boss) - RootLocation(*Player);
        // Squared distance is enough for comparing: an offset of (3, 4, 10) gives 25, the height
        // being left out.
        const double Distance = D.X * D.X + D.Y * D.Y;
        if (Distance < NearestDistance)
        {
            NearestDistance = Distance;
            Nearest = Boss;
        }
    }
    // Written even when Nearest is null, so a target from an earlier tick does not linger.
    if (Player && Player->Reality)
        Player->Reality->FocusTarget = Nearest;
}
