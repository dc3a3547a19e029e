#pragma once
// The player's health, split three ways that always add up to MaxHP: secure health (what the
// player has), ghost health (lost to recent blows, won back after RecoverDelaySeconds without
// damage) and lasting loss (gone until the next full heal). Detects death, can refuse it with a
// full refill (mercy), and carries the health share from one scene into the next while the flow
// tracks a carried value. Health in HP; shares are fractions of MaxHP. Game thread only.

#include "CoreMinimal.h"
#include "Framework/ActorComponent.h"

DECLARE_MULTICAST_DELEGATE(FMorvekHealthEvent);

class UGhostHealthComponent : public UActorComponent
{
    MORVEK_CLASS(UGhostHealthComponent, UActorComponent)
public:
    UGhostHealthComponent();

    // ---- Reflected ----
    float MaxHP = 10.0f;                          // rescaled by the clauses on every reset
    float RecoverDelaySeconds = 2.5f;             // ghost health returns this long after the last damage
    float RecoverSharePerSecond = 1.0f / 15.0f;   // of MaxHP per second
    float GhostFloorShare = 1.0f / 120.0f;        // a blow's ghost part never takes secure health below this
    float SecureHP = 10.0f;
    bool bDamageLocked = false;                   // all damage ignored
    float GhostHP = 0.0f;
    bool bCannotDie = false;                      // refill instead of falling below MercyLowShare
    float MercyLowShare = 0.25f;

    FMorvekHealthEvent OnMercy;                   // each mercy refill
    float LastingLoss = 0.0f;                     // reflected
    FMorvekHealthEvent OnDied;                    // once, at death

    // ---- State ----
    float SecondsSinceDamage = 1000.0f;
    int32 MercyCount = 0;
    float BaseMaxHP = 0.0f;                       // MaxHP at the first reset, before clause bonuses
    bool bDead = false;

    // One blow: GhostShare of Amount may be won back (while clause I is in force). A hard blow
    // first seals earlier ghost health as lasting loss. Ignored when locked, dead or Amount <= 0.
    void ApplyDamage(float Amount, float GhostShare, bool bHard);
    // Full health, no loss, alive. No event.
    void HealFull();
    // MaxHP from the clauses (on the first reset's base), then full health.
    void ResetHealth();
    // Health at a share of MaxHP, the rest lasting loss.
    void SetHealthShare(float Share);
    // SecureHP + GhostHP + LastingLoss is MaxHP within 0.01.
    [[nodiscard]] bool IsConsistent() const;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
};
