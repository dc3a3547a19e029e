/*
 * Fills the effects director's plain views from the live game objects and supplies the default set
 * of reading functions. One reader copies the first player's pawn into a view, the other appends a
 * view for each boss in the world. A field whose component is missing is not written, so a freshly
 * constructed view shows its declared default there. The set of functions is built on first use
 * and then shared, so replacing a function in it changes the reading for everyone who asks for the
 * set afterwards.
 */
#include "EffectsDirector/MorvekVfxSources.h"

#include "Boss/MorvekBoss.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekCombatOwner.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/MorvekSuperMove.h"
#include "Player/RealityComponent.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Pawn.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"
#include "Slate/SlateApplication.h"

namespace
{
// Recover reads as the shot phase. A phase without a case of its own becomes None, so one added to
// the move shows no phase here until it gets a case.
EMorvekVfxSuperPhase SuperPhaseOf(ESuperPhase Phase)
{
    switch (Phase)
    {
    case ESuperPhase::Raise: return EMorvekVfxSuperPhase::Raise;
    case ESuperPhase::Strike: return EMorvekVfxSuperPhase::Strike;
    case ESuperPhase::Recover: return EMorvekVfxSuperPhase::Shot;
    default: return EMorvekVfxSuperPhase::None;
    }
}

// Player pawn 0 of the world; only the game's player character counts.
bool ReadPlayer(UWorld& World, FMorvekVfxPlayerView& Out)
{
    APlayerController* Controller = World.GetFirstPlayerController<APlayerController>();
    AMorvekPlayerCharacter* Pawn = Controller ? Controller->GetPawn<AMorvekPlayerCharacter>() : nullptr;
    // Returning before the first write leaves Out exactly as the caller passed it, so a false
    // result says nothing about its contents.
    if (!Pawn)
        return false;
    Out.Pawn = Pawn;
    Out.bHasBegunPlay = Pawn->HasActorBegunPlay();
    // These are plain pointers that do not keep the components alive; use them within the frame
    // and read them again for the next.
    Out.Combat = Pawn->Combat.Get();
    Out.Reality = Pawn->Reality.Get();
    Out.Health = Pawn->Health.Get();
    Out.Location = Pawn->GetActorLocation();
    Out.Velocity = Pawn->GetVelocity();
    Out.bOnGround = Pawn->IsMovingOnGround();
    Out.HalfHeight = Pawn->GetScaledCapsuleHalfHeight();
    if (const UCapsuleComponent* Capsule = Pawn->FindComponentByClass<UCapsuleComponent>())
        Out.CollisionRadius = Capsule->GetScaledCapsuleRadius();
    if (const UCameraComponent* Camera = Pawn->Camera.Get())
    {
        Out.CameraLocation = Camera->GetComponentLocation();
        Out.CameraRotation = Camera->GetComponentTransform().GetRotation();
        Out.FieldOfView = Camera->FieldOfView;
    }
    else
    {
        // Without a camera the view looks from the pawn's root, while rotation and field of view
        // keep what Out already held.
        Out.CameraLocation = Out.Location;
    }
    Out.bDashing = Pawn->IsDashing();
    Out.bWallSliding = Pawn->IsWallSliding();
    Out.WallJumpCount = Pawn->GetWallJumpCount();
    // Zero counts as positive, so the sign is 1 or -1 and an offset multiplied by it cannot
    // vanish.
    Out.FacingSign = Pawn->GetFacing() >= 0.0f ? 1.0f : -1.0f;
    Out.FacingVector = Pawn->GetFacingVector();
    Out.WallContactPoint = Pawn->GetWallContactPoint();
    Out.bDead = Pawn->IsDead();
    // The placeholder figure's body stands in for the character's mesh.
    Out.bMeshOwnerNoSee = Pawn->BodyMesh && Pawn->BodyMesh->bOwnerNoSee;
    if (const UMorvekSuperMove* Super = Pawn->SuperMove.Get())
    {
        Out.bHasSuperMove = true;
        Out.SuperPhase = SuperPhaseOf(Super->SuperPhase);
        Out.SuperRaiseCount = Super->UseCount;
        Out.SuperShotCount = Super->ShotCount;
        Out.SuperRaiseSeconds = Super->RaiseSeconds;
        Out.SuperShotStart = Super->ShotStart;
        Out.SuperPhaseProgress = Super->GetPhaseProgress();
    }
    // A sprite whose sheet is not loaded is treated like no sprite at all. PlayEffectCard then
    // stays unset, and calling an empty std::function throws, so callers test it first.
    if (UMorvekPlayerSprite* Sprite = Pawn->Sprite.Get(); Sprite && Sprite->IsSheetLoaded())
    {
        Out.bSpriteLoaded = true;
        Out.SpriteSideWeight = Sprite->Fade;
        Out.SpriteSwordTip = Sprite->TipPosition;
        Out.bSlashCardShowing = Sprite->bSlashVisible;
        // The view can be copied and outlive the sprite, so the function holds a weak pointer and
        // does nothing once the sprite is gone.
        TWeakObjectPtr<UMorvekPlayerSprite> WeakSprite(Sprite);
        Out.PlayEffectCard = [WeakSprite](FName Effect, const FVector& Location, float Facing) {
            if (UMorvekPlayerSprite* S = WeakSprite.Get())
                S->PlayEffectCard(Effect, Location, Facing, FVector(0.0, 0.0, 0.0));
        };
    }
    return true;
}

// Appends to Out without clearing it, so a vector reused between frames must be emptied by the
// caller or old views stay in front.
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
        if (const UCapsuleComponent* Capsule = Boss->FindComponentByClass<UCapsuleComponent>())
        {
            View.HalfHeight = Capsule->GetScaledCapsuleHalfHeight();
            View.CollisionRadius = Capsule->GetScaledCapsuleRadius();
        }
        View.FeetZ = Boss->GetFeetZ();
        View.State = EMorvekVfxBossState(Boss->State);   // the two enumerations list the same states
        View.Health = Boss->HP;
        View.MaxHP = Boss->MaxHP;
        View.bDrawHitWarnings = Boss->bDrawHitWarnings;
        View.AttackRange = Boss->AttackRange;
        View.ShieldDistance = Boss->ShieldDistance;
        View.bHasRow = Boss->IsAttacking();
        // Hit centres are gathered for every hit, impacts just for the started ones: with three
        // hits of which the first two have started, HitCenters has three entries and Impacts is
        // {0, 1}.
        if (View.bHasRow)
        {
            View.Row = Boss->CurrentAttack;
            for (size_t I = 0; I < Boss->CurrentAttack.Hits.size(); ++I)
            {
                View.HitCenters.push_back(Boss->GetHitCenter(int32(I)));
                // The length check comes first because HitStates may be shorter than Hits; a hit
                // without a state counts as not started.
                if (I < Boss->HitStates.size() && Boss->HitStates[I].bStarted)
                    View.Impacts.push_back(int32(I));
            }
        }
        View.ImpactGeneration = Boss->AttackSerial;
        View.bShieldUp = Boss->bShieldUp;
        View.bTimeHold = Boss->bHoldActive;
        View.SecondsToFirstHit = Boss->GetSecondsToFirstHit();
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
        // Both sides must be positive, so 1920 by 0 also falls back to 1280 by 720 and later
        // divisions by the size stay defined.
        return Size.X > 0 && Size.Y > 0 ? Size : FIntPoint(1280, 720);
    };
    Sources.ArtPixelSize = [](UWorld& World) {
        const UMorvekPixelLook* Look = UMorvekPixelLook::Get(&World);
        return Look && Look->PixelSize > 0.0f ? Look->PixelSize : 1.0f;
    };
    Sources.ScreenFeedback = [](UWorld& World) -> IMorvekScreenFeedback* { return UMorvekPixelLook::Get(&World); };
    return Sources;
}
