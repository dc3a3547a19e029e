#pragma once
// UMorvekSuperMove: the super gauge's filling and the super move. Sword strikes and perfect
// parries fill the player's SuperGauge; with a full gauge the super press empties it and starts
// the move: Raise (the player hangs still in the air, invulnerable) → Strike (still invulnerable;
// the super shot fires at its end) → Recover → None. Death ends it at once without a shot.
// The owner must be the player character; with any other owner nothing happens. Game thread only.

#include "CoreMinimal.h"
#include "Framework/ActorComponent.h"

class AMorvekPlayerCharacter;
class AMorvekSuperShot;

enum class ESuperPhase : uint8
{
    None,
    Raise,
    Strike,
    Recover,
};
MORVEK_ENUM(ESuperPhase, None, Raise, Strike, Recover)

class UMorvekSuperMove : public UActorComponent
{
    MORVEK_CLASS(UMorvekSuperMove, UActorComponent)
public:
    UMorvekSuperMove();

    // ---- Reflected ----
    float ChargePerHit = 0.1f;            // gauge per hittable struck while no phase runs
    float ChargePerPerfectParry = 0.25f;
    float RaiseSeconds = 0.34f;
    float StrikeSeconds = 0.1f;           // the shot fires at its end
    float RecoverSeconds = 0.3f;
    float ShotSpeed = 3600.0f;            // cm/s, at least 100 used
    float ShotRange = 3400.0f;            // cm, at least 100 used
    float ShotDamage = 6.0f;
    FVector ShotHalfSize = FVector(60.0, 90.0, 150.0);   // along the flight, across, up
    FVector2D ShotStart = FVector2D(90.0, 20.0);         // ahead along the aim, up

    // ---- State ----
    ESuperPhase SuperPhase = ESuperPhase::None;
    float PhaseSeconds = 0.0f;
    int32 UseCount = 0;
    int32 ShotCount = 0;
    float LastShotTime = -1000.0f;
    bool bHoldingMovement = false;
    float SavedGravityScale = 1.0f;
    TWeakObjectPtr<AMorvekSuperShot> LastShot;

    // The super press; true when the move started (else the empty cue when the gauge is short).
    bool TryStart();
    void AddGauge(float Amount);
    void AddHitCharge();
    void AddPerfectParryCharge();
    void SetMovementHold(bool bHold);
    void FireShot();
    [[nodiscard]] float GetPhaseProgress() const;
    void PlayCue(FName CueName) const;

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    [[nodiscard]] AMorvekPlayerCharacter* GetPlayer() const;
    [[nodiscard]] float GetPhaseLength() const;
};
