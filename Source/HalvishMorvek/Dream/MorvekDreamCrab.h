#pragma once
// AMorvekDreamCrab (kind "crab"): patrols its lane, notices the player, walks up, winds up a
// pinch and lunges. Its strike is parryable: a perfect parry stuns it, a guard pushes it back.
// The record's "guard" makes it the guard crab, whose claw turns the sword until it is stunned.
// Px fields in dream pixels, speeds in px per second.

#include "CoreMinimal.h"
#include "Dream/MorvekDreamEnemy.h"

class AMorvekDreamCrab : public AMorvekDreamEnemy
{
    MORVEK_CLASS(AMorvekDreamCrab, AMorvekDreamEnemy)
public:
    AMorvekDreamCrab();

    bool bGuard = false;
    float WalkPx = 26.0f;
    float ChasePx = 42.0f;
    float NoticePx = 120.0f;
    float ReachPx = 27.0f;
    float WindupSeconds = 0.62f;
    float StrikeSeconds = 0.16f;
    float RecoverSeconds = 0.5f;
    float RecoverAnimSeconds = 0.18f;
    float CoolSeconds = 0.55f;
    float LungePx = 70.0f;
    float StrikeDamage = 10.0f;            // damage units (1 health point at DamageScale 0.1)
    float ContactDamage = 6.0f;
    float StunSeconds = 1.6f;
    float HurtSeconds = 0.22f;
    float FaceRangePx = 220.0f;

    bool bAlerted = false;                 // the first notice has played its alert
    float GuardFlash = 0.0f;               // after a guarded sword hit, falls by 3 per second

    // + "guard" ("true", "1", "yes"), "sheet" ("crab_guard"), "hp" (at least 1).
    void ApplyObjectRecord(const FMorvekDreamSpawnInfo& Info) override;
    void BeginPlay() override;
    void TickBehaviour(float DeltaSeconds, AMorvekPlayerCharacter* Player) override;
    EMorvekDreamHit ReceiveSwordHit(AMorvekPlayerCharacter* Player) override;
    void OnParried(EDefenseOutcome Outcome, const FAttackTiming* Attack) override;

private:
    [[nodiscard]] FName GetRestClip() const;
    void UpdateStar();
    void PutOutStar();
};
