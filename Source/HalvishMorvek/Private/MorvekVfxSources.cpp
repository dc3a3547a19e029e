/*
 * Takes snapshots of the player and the bosses from the world, and reports the viewport and art
 * pixel sizes, through a table of replaceable functions. MakeDefault fills the table with the
 * readers defined here, and Get hands out one shared, mutable table built on its first call. The
 * views hold copied values such as locations and capsule sizes, but also pointers to live actors
 * and components, so those pointers are good just as long as the objects they name.
 */
#include "MorvekVfxSources.h"

#include "CombatComponent.h"
#include "GhostHealthComponent.h"
#include "MorvekBoss.h"
#include "MorvekCombatOwner.h"
#include "RealityComponent.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Pawn.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"
#include "Slate/SlateApplication.h"

namespace
{
template <class T>
T* FirstComponent(const AActor& Actor)
{
    std::vector<T*> Found;
    Actor.GetComponents(Found);
    return Found.empty() ? nullptr : Found.front();
}

// A combat component is what qualifies the pawn: without a controller, a pawn or that component,
// the result is false and Out is untouched. On success, the collision radius, camera rotation and
// field of view keep the caller's values when their component is absent.
bool ReadPlayer(UWorld& World, FMorvekVfxPlayerView& Out)
{
    APlayerController* Controller = World.GetFirstPlayerController<APlayerController>();
    APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
    UCombatComponent* Combat = Pawn ? FirstComponent<UCombatComponent>(*Pawn) : nullptr;
    if (!Combat)
        return false;
    Out.Pawn = Pawn;
    Out.bHasBegunPlay = Pawn->HasActorBegunPlay();
    Out.Combat = Combat;
    Out.Reality = FirstComponent<URealityComponent>(*Pawn);
    Out.Health = FirstComponent<UGhostHealthComponent>(*Pawn);
    Out.Location = Pawn->GetActorLocation();
    Out.Velocity = Pawn->GetVelocity();
    if (const UCapsuleComponent* Capsule = FirstComponent<UCapsuleComponent>(*Pawn))
    {
        Out.HalfHeight = Capsule->GetScaledCapsuleHalfHeight();
        Out.CollisionRadius = Capsule->GetScaledCapsuleRadius();
    }
    if (const UCameraComponent* Camera = FirstComponent<UCameraComponent>(*Pawn))
    {
        Out.CameraLocation = Camera->GetComponentLocation();
        Out.CameraRotation = Camera->GetComponentTransform().GetRotation();
        Out.FieldOfView = Camera->FieldOfView;
    }
    else
    {
        Out.CameraLocation = Out.Location;
    }
    // Must stay after the pawn and capsule reads, because the combat owner's velocity and half
    // height replace theirs. A facing of exactly 0 counts as +1, so FacingSign does not become 0.
    if (const IMorvekCombatOwner* Owner = Combat->GetOwnerPlayer())
    {
        Out.bOnGround = Owner->IsMovingOnGround();
        Out.Velocity = Owner->GetVelocity();
        Out.FacingSign = Owner->GetFacing() >= 0.0f ? 1.0f : -1.0f;
        Out.FacingVector = Owner->GetFacingVector();
        Out.bDead = Owner->IsDead();
        Out.HalfHeight = Owner->GetScaledCapsuleHalfHeight();
    }
    else if (Out.Health)
    {
        Out.bDead = Out.Health->bDead;
    }
    return true;
}

// Appends one view per boss and does not clear Out, so a caller that reuses the vector empties it
// first.
void ReadBosses(UWorld& World, std::vector<FMorvekVfxBossView>& Out)
{
    for (AMorvekBoss* Boss : TActorRange<AMorvekBoss>(&World))
    {
        FMorvekVfxBossView View;
        View.Boss = Boss;
        View.bHarmless = Boss->bHarmless;
        View.Location = Boss->GetActorLocation();
        if (const USceneComponent* Root = Boss->GetRootComponent())
        {
            View.Forward = Root->GetForwardVector();
            View.RootScaleZ = float(Root->GetComponentScale().Z);
        }
        if (const UCapsuleComponent* Capsule = FirstComponent<UCapsuleComponent>(*Boss))
        {
            View.HalfHeight = Capsule->GetScaledCapsuleHalfHeight();
            View.CollisionRadius = Capsule->GetScaledCapsuleRadius();
        }
        // Treats the actor location as the capsule's centre: at Z 200 with a half height of 90 the
        // feet are at 110. This needs the half height read above; without a capsule the view's
        // default applies.
        View.FeetZ = float(View.Location.Z - View.HalfHeight);
        Out.push_back(std::move(View));
    }
}
}

FMorvekVfxSources& FMorvekVfxSources::Get()
{
    static FMorvekVfxSources Sources = MakeDefault();
    return Sources;
}

FMorvekVfxSources FMorvekVfxSources::MakeDefault()
{
    FMorvekVfxSources Sources;
    Sources.Player = &ReadPlayer;
    Sources.Bosses = &ReadBosses;
    Sources.ViewportSize = [] {
        const FIntPoint Size = FSlateApplication::Get().GetGameViewportWidgets().GetViewportSize();
        // One bad dimension replaces both, so 1920 x 0 gives 1280 x 720 and the result has no zero
        // to divide by.
        return Size.X > 0 && Size.Y > 0 ? Size : FIntPoint(1280, 720);
    };
    Sources.ArtPixelSize = [](UWorld&) { return 1.0f; };
    return Sources;
}
