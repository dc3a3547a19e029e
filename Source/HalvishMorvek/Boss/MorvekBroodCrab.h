#pragma once
// AMorvekBroodCrab: a small crab the boss throws from her umbrella top. It flies a short arc,
// skitters toward the player, rears and snaps once (a parryable blow of SnapDamageHP), then dies;
// the sword or a perfect parry kills it at once with a spin. Lengths in cm, times in seconds.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Player/MorvekAttacker.h"
#include "Player/SwordHittable.h"

class UStaticMeshComponent;

enum class EBroodCrabState : int32 { Hop, Skitter, Snap, Dying };
MORVEK_ENUM(EBroodCrabState, Hop, Skitter, Snap, Dying)

class AMorvekBroodCrab : public AActor, public ISwordHittable, public IMorvekAttacker
{
    MORVEK_CLASS(AMorvekBroodCrab, AActor)
public:
    AMorvekBroodCrab();

    float WidthCm = 80.0f;
    float Speed = 340.0f;
    float HopSeconds = 0.45f;
    float HopHeightCm = 170.0f;
    float SnapRangeCm = 95.0f;
    float SnapReachCm = 135.0f;
    float SnapWindupSeconds = 0.45f;
    float SnapDamageHP = 0.5f;
    float LifeSeconds = 9.0f;
    float GoneSeconds = 0.22f;
    FName SkitterCue = FName("crab_small_skitter");
    FName SnapCue = FName("crab_small_snap");
    FName DieCue = FName("crab_small_die");

    TObjectPtr<USceneComponent> Root;
    TObjectPtr<UStaticMeshComponent> Box;
    TObjectPtr<UStaticMeshComponent> Visual;

    EBroodCrabState State = EBroodCrabState::Hop;
    float StateSeconds = 0.0f;
    float AgeSeconds = 0.0f;
    float SkitterCueTimer = 0.0f;
    FVector FromLocation = FVector::ZeroVector;
    FVector ToLocation = FVector::ZeroVector;
    FVector VisualScale = FVector(1.0);
    FVector VisualOffset = FVector::ZeroVector;
    FRotator VisualBaseRotation = FRotator::ZeroRotator;
    bool bVisualReady = false;
    bool bSnapped = false;
    bool bSpinDeath = false;

    void Launch(const FVector& From, const FVector& To);
    // Nothing once dying; a spin death plays DieCue.
    void Die(bool bSpin);
    [[nodiscard]] bool IsDead() const { return State == EBroodCrabState::Dying; }

    void OnSwordHit(AActor* Striker, float Damage) override;
    void OnDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack) override;
    void Tick(float DeltaSeconds) override;

private:
    void SetState(EBroodCrabState NewState);
    void DieQuietly();
    void PlayCue(FName Cue);
};
