/*
 * Fills the player's super gauge and runs the super move as a small state machine driven by the
 * tick. TryStart spends a full gauge, ends any attack or parry, holds the player still and enters
 * Raise; TickComponent then moves through the phases by elapsed time. FireShot runs at the end of
 * Strike, just before the hold is released. The gauge itself lives on the player, while phase,
 * timer and shot count are kept here, where the player's sprite reads them to draw the glow and
 * glint.
 */
#include "Player/MorvekSuperMove.h"

#include "Player/CombatComponent.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/World.h"
#include "Audio/MorvekAudio.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/MorvekSuperShot.h"

// Tuning values are registered here; the phase, timers and counters of a running move are not.
MORVEK_IMPLEMENT_CLASS(UMorvekSuperMove, CLASS_None)
{
    MORVEK_PROPERTY(ChargePerHit);
    MORVEK_PROPERTY(ChargePerPerfectParry);
    MORVEK_PROPERTY(RaiseSeconds);
    MORVEK_PROPERTY(StrikeSeconds);
    MORVEK_PROPERTY(RecoverSeconds);
    MORVEK_PROPERTY(ShotSpeed);
    MORVEK_PROPERTY(ShotRange);
    MORVEK_PROPERTY(ShotDamage);
    MORVEK_PROPERTY(ShotHalfSize);
    MORVEK_PROPERTY(ShotStart);
}

UMorvekSuperMove::UMorvekSuperMove()
{
    PrimaryComponentTick.bCanEverTick = true;
}

// Null when the owner is some other actor, so each caller checks before use.
AMorvekPlayerCharacter* UMorvekSuperMove::GetPlayer() const
{
    return Cast<AMorvekPlayerCharacter>(GetOwner());
}

void UMorvekSuperMove::PlayCue(FName CueName) const
{
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCue(this, CueName);
}

// The negated test refuses zero, negative and not-a-number amounts. The ready cue sounds only on
// the step that reaches 1: from 0.95, a hit worth 0.1 is capped at 1 and plays it, and further
// charge stays silent.
void UMorvekSuperMove::AddGauge(float Amount)
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (!Player || !(Amount > 0.0f))
        return;
    const float Before = Player->SuperGauge;
    Player->SuperGauge = FMath::Clamp(Before + Amount, 0.0f, 1.0f);
    if (Before < 1.0f && Player->SuperGauge >= 1.0f)
        PlayCue(FName("player_super_ready"));
}

// Strikes during a running move add nothing, whereas AddPerfectParryCharge adds its charge in any
// phase.
void UMorvekSuperMove::AddHitCharge()
{
    if (SuperPhase == ESuperPhase::None)
        AddGauge(ChargePerHit);
}

void UMorvekSuperMove::AddPerfectParryCharge()
{
    AddGauge(ChargePerPerfectParry);
}

// A press during a running move is refused silently, before the gauge is looked at.
bool UMorvekSuperMove::TryStart()
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (!Player || SuperPhase != ESuperPhase::None)
        return false;
    if (Player->SuperGauge >= 1.0f && !Player->IsInputBlocked() && !Player->bFrozen && !Player->IsDashingOrStarting())
    {
        Player->SuperGauge = 0.0f;
        ++UseCount;
        // Both are ended before the hold begins, so that no swing or raised guard carries on into
        // the move.
        if (Player->Combat)
        {
            Player->Combat->CancelAttack();
            Player->Combat->OnParryReleased();
        }
        SetMovementHold(true);
        SuperPhase = ESuperPhase::Raise;
        PhaseSeconds = 0.0f;
        PlayCue(FName("player_super_raise"));
        return true;
    }
    // The empty cue means a short gauge and nothing else; a full gauge refused because of a dash
    // or freeze makes no sound.
    if (Player->SuperGauge < 1.0f && !Player->IsInputBlocked())
        PlayCue(FName("player_super_empty"));
    return false;
}

// Repeating the same request does nothing. This matters for gravity: a second hold would save the
// zero already set, and the release would then leave the player without gravity.
void UMorvekSuperMove::SetMovementHold(bool bHold)
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (!Player || bHold == bHoldingMovement)
        return;
    bHoldingMovement = bHold;
    UCharacterMovementComponent* Move = Player->GetCharacterMovement();
    if (!Move)
        return;
    if (bHold)
    {
        SavedGravityScale = Move->GravityScale;
        Move->GravityScale = 0.0f;
        Move->Velocity = FVector::ZeroVector;
    }
    else
    {
        // Only gravity comes back. The earlier velocity is not kept, so a player held in the air
        // starts to fall from rest.
        Move->GravityScale = SavedGravityScale;
    }
}

float UMorvekSuperMove::GetPhaseLength() const
{
    switch (SuperPhase)
    {
    case ESuperPhase::Raise:
        return RaiseSeconds;
    case ESuperPhase::Strike:
        return StrikeSeconds;
    case ESuperPhase::Recover:
        return RecoverSeconds;
    default:
        return 0.0f;
    }
}

// Gives 1 when no phase runs or the phase has almost no length, so callers see it as complete and
// nothing is divided by zero.
float UMorvekSuperMove::GetPhaseProgress() const
{
    const float Length = GetPhaseLength();
    if (SuperPhase == ESuperPhase::None || Length <= 0.0001f)
        return 1.0f;
    return FMath::Clamp(PhaseSeconds / Length, 0.0f, 1.0f);
}

void UMorvekSuperMove::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (SuperPhase == ESuperPhase::None || !Player)
        return;
    // Tested before time advances, so a player who dies during Strike does not fire. The hold must
    // be released here as well, or gravity would stay at zero.
    if (Player->IsDead())
    {
        SetMovementHold(false);
        SuperPhase = ESuperPhase::None;
        PhaseSeconds = 0.0f;
        return;
    }
    // Cleared on each held tick, because velocity gained since the last one would carry the player
    // away.
    if (bHoldingMovement)
        if (UCharacterMovementComponent* Move = Player->GetCharacterMovement())
            Move->Velocity = FVector::ZeroVector;
    PhaseSeconds += DeltaTime;
    // At most one phase change happens per tick, and surplus time is dropped. A 0.5 s tick in a
    // 0.34 s Raise enters Strike at zero, so Strike is not skipped.
    switch (SuperPhase)
    {
    case ESuperPhase::Raise:
        if (PhaseSeconds >= RaiseSeconds)
        {
            SuperPhase = ESuperPhase::Strike;
            PhaseSeconds = 0.0f;
            PlayCue(FName("player_super_strike"));
        }
        break;
    case ESuperPhase::Strike:
        if (PhaseSeconds >= StrikeSeconds)
        {
            FireShot();
            SetMovementHold(false);
            SuperPhase = ESuperPhase::Recover;
            PhaseSeconds = 0.0f;
        }
        break;
    case ESuperPhase::Recover:
        if (PhaseSeconds >= RecoverSeconds)
        {
            SuperPhase = ESuperPhase::None;
            PhaseSeconds = 0.0f;
        }
        break;
    default:
        break;
    }
}

void UMorvekSuperMove::FireShot()
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    UWorld* World = GetWorld();
    if (!Player || !World)
        return;
    // In the side view the shot flies along the facing; in other modes it follows the control
    // rotation, up or down included.
    FVector Aim = Player->GetRealityMode() == ERealityMode::Side2D ? FVector(Player->Facing, 0.0, 0.0) : Player->GetControlRotation().Vector();
    Aim = Aim.SizeSquared() < 1e-8 ? FVector::ZeroVector : Aim.GetSafeNormal();
    // With the default ShotStart and a level aim, the shot begins 90 cm ahead and 20 cm above the
    // player's location.
    const FVector Start = Player->GetActorLocation() + Aim * ShotStart.X + FVector(0.0, 0.0, ShotStart.Y);

    FActorSpawnParameters Params;
    Params.Owner = Player;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    AMorvekSuperShot* Shot = World->SpawnActor<AMorvekSuperShot>(Start, Aim.Rotation(), Params);
    if (Shot)
    {
        Shot->Shooter = Player;
        // A zero aim, as from a Facing of 0, would leave the shot without a course, so it flies
        // along +X.
        Shot->Direction = Aim.IsNearlyZero(0.0001) ? FVector(1.0, 0.0, 0.0) : Aim;
        Shot->Damage = ShotDamage;
        Shot->Speed = FMath::Max(ShotSpeed, 100.0f);
        Shot->Range = FMath::Max(ShotRange, 100.0f);
        Shot->HalfSize = ShotHalfSize;
        // Set again because Direction may be the fallback rather than the aim used for spawning.
        Shot->SetActorLocationAndRotation(Start, Shot->Direction.Rotation());
        // Activated after its direction, damage, speed and range are filled in, so it does not run
        // on defaults.
        Shot->bActive = true;
        // EffectCard receives 0 when the sprite could not play the effect; the shot itself is not
        // affected.
        if (Player->Sprite)
            Shot->EffectCard = Player->Sprite->PlayEffectCard(FName("ranged_proj"), Start, Shot->Direction.X < 0.0 ? -1.0f : 1.0f,
                                                              FVector::ZeroVector);
        LastShot = Shot;
    }
    // Counted even if the spawn gave no shot, so the glint that follows this count and the cue
    // below still play.
    ++ShotCount;
    LastShotTime = float(World->GetTimeSeconds());
    PlayCue(FName("player_super_shot"));
}
