#pragma once
// UCombatComponent: the player's sword and defence.
//
// Sword: a press starts a swing of three timed phases (Startup → Active → Recovery); while
// Active a box in front of the player is swept every frame and each struck actor that implements
// USwordHittable is told once per swing. In the side view a swing in the air while holding down
// is a down attack whose box hangs below the feet; striking something with it bounces the player
// (the pogo). Swings started within ComboResetSeconds of the previous recovery's end count a
// three-step combo. Strikes on the boss freeze player and boss briefly (hit-stop).
//
// Defence: every blow on the player goes through ResolveIncomingBlow, which ignores it (dead or
// invulnerable), evades it (dash under clause II), parries it perfectly (a fresh press at most
// PerfectParryWindowSeconds old), guards it (an older press or a held button), holds a parryable
// blow up to LateParryGraceSeconds for a late press, or takes it as a hit; then tells the listeners
// (OnOutcomeApplied) and the attacker (IMorvekAttacker) how it was answered.
//
// The owner must implement IMorvekCombatOwner (the player character); with any other owner every
// operation does nothing. World times are the world's time in seconds as floats (0 without a
// world); a time long past reads -1000, a missing one -1. Lengths in cm, speeds in cm/s.
// Game thread only.

#include "Player/AttackTiming.h"
#include "CoreMinimal.h"
#include "Player/DefenseOutcome.h"
#include "Framework/ActorComponent.h"
#include "Framework/TimerHandle.h"

#include <functional>
#include <vector>

class AActor;
class IMorvekCombatOwner;

enum class ESwordState : uint8
{
    Idle,
    Startup,
    Active,
    Recovery,
};
MORVEK_ENUM(ESwordState, Idle, Startup, Active, Recovery)

// The sword's box of one sweep, in world space.
struct FSwordSweepBox
{
    FVector Center = FVector::ZeroVector;
    FQuat Rotation = FQuat::Identity;
    FVector HalfExtent = FVector::ZeroVector;
};

DECLARE_MULTICAST_DELEGATE_TwoParams(FCombatOutcomeEvent, EDefenseOutcome /*Outcome*/, const FAttackTiming& /*Attack*/);

class UCombatComponent : public UActorComponent
{
    MORVEK_CLASS(UCombatComponent, UActorComponent)
public:
    UCombatComponent();

    // ---- Sword tuning (reflected) ----
    float AttackStartupSeconds = 0.045f;
    float AttackActiveSeconds = 0.085f;       // the sweep runs
    float AttackRecoverySeconds = 0.13f;
    float AttackCooldownMult = 1.2f;          // next swing after (startup + active + recovery) × max(this, 1)
    float AttackBufferSeconds = 0.14f;        // a press that cannot start a swing is kept this long
    float AttackReach = 230.0f;               // box length along the facing
    float AttackStartOffset = 20.0f;          // actor location to the box's near end
    float AttackHalfWidth = 70.0f;
    float ThrownPogoReach = 50.0f;            // down-attack box margin against thrown weapons
    float SideAttackHalfDepth = 600.0f;       // side view: half depth across the screen plane
    float AttackHalfHeight = 90.0f;
    float AttackCenterUp = 0.0f;
    float WebAttackReach = 168.0f;            // dream level; <= 0 switches the web box off
    float WebAttackStartOffset = 12.0f;
    float WebAttackHalfHeight = 80.0f;
    float WebAttackCenterUp = 8.0f;
    float AttackDamage = 1.0f;                // HP to every struck actor
    float DownAttackHalfWidth = 56.0f;
    float DownAttackTop = 24.0f;              // above the feet
    float DownAttackBottom = 104.0f;          // below the feet
    float PogoSpeed = 1080.0f;
    float SwordHitStopSeconds = 0.055f;
    float ComboEndHitStopSeconds = 0.055f;
    float SwordRecoilSpeed = 392.0f;
    float SwordRecoilSeconds = 0.07f;

    // ---- Defence tuning (reflected) ----
    float PerfectParryWindowSeconds = 0.13f;
    float GuardBandSeconds = 0.1f;            // a press up to window + this old guards
    float LateParryGraceSeconds = 0.04f;      // <= 0: no wait for a late press
    float ParryRepressLockoutSeconds = 0.3f;  // a press is fresh only this long after the previous one
    float GuardedGhostFraction = 0.85f;
    float ParryFacingHalfAngleDegrees = 75.0f;
    float HitStopSeconds = 0.11f;             // the default length (perfect parry, super shot)
    float GuardHitStopSeconds = 0.05f;
    float HurtHitStopSeconds = 0.08f;
    float ParryRecoilSpeed = 328.0f;
    float GuardRecoilSpeed = 392.0f;
    float DefenseRecoilSeconds = 0.08f;
    float ComboResetSeconds = 0.35f;
    float ParryChainWindowSeconds = 1.6f;

    // ---- State (polled by the sprite, figures, HUD, directors and self-tests) ----
    FCombatOutcomeEvent OnOutcomeApplied;     // every outcome, before the attacker hears it
    ESwordState SwordState = ESwordState::Idle;
    float PhaseSeconds = 0.0f;
    float BufferedUntil = -1.0f;
    float NextAttackTime = -1.0f;
    std::vector<TWeakObjectPtr<AActor>> StruckActors;   // this Active phase
    int32 SwordHitCount = 0;
    bool bDownAttack = false;
    bool bPogoUsed = false;
    int32 PogoCount = 0;
    int32 SwingCount = 0;
    int32 ComboIndex = 0;                     // 0..2
    float LastRecoveryEndTime = -1000.0f;
    int32 ParryChainCount = 0;
    float LastPerfectTime = -1000.0f;
    bool bParryHeld = false;
    bool bFreshPress = false;
    float LastParryPressTime = -1000.0f;
    float LastFreshPressTime = -1000.0f;
    // The press before the last one and the last release: what the parry stood at when a blow made
    // contact between two frames and the last press came after that instant.
    float PreviousParryPressTime = -1000.0f;
    float PreviousFreshPressTime = -1000.0f;
    bool bPreviousFreshPress = false;
    float LastParryReleaseTime = -1000.0f;
    bool bLateBlowPending = false;
    FAttackTiming PendingAttack;
    TWeakObjectPtr<AActor> PendingAttacker;
    float PendingDamage = 0.0f;
    double PendingDeadline = 0.0;           // world time, s
    EDefenseOutcome LastOutcome = EDefenseOutcome::None;
    float LastOutcomeTime = -1000.0f;
    float LastOutcomeDamage = 0.0f;
    TWeakObjectPtr<AActor> LastOutcomeAttacker;
    FTimerHandle HitStopTimer;
    std::vector<TWeakObjectPtr<AActor>> StoppedActors;

    // Answers in place of the world's box overlap query (world static, world dynamic and pawn
    // objects, the player ignored) when set: the actors inside one sweep's box, in query order.
    std::function<std::vector<AActor*>(const UCombatComponent& Combat, const FSwordSweepBox& Box)> SweepQuery;

    // ---- Sword ----
    void OnAttackPressed();
    // Ends the swing at once and drops a buffered press; the cooldown stays.
    void CancelAttack();
    void SetSwordState(ESwordState NewState);
    void SweepSword();
    // The box the sweep tests this frame (the web, side-view and down-attack variants applied).
    [[nodiscard]] FSwordSweepBox GetSweepBox() const;
    // 0..1 through the current phase; 0 when Idle or the phase has no length.
    [[nodiscard]] float GetPhaseProgress() const;
    // Freezes the player (and Target when given) at dilation 0.05 for Seconds of world time, or
    // until the running hit-stop ends when that is later. Negative seconds take HitStopSeconds.
    void StartHitStop(AActor* Target, float Seconds);

    // ---- Defence ----
    void OnParryPressed();
    void OnParryReleased();
    // The one entry for a blow on the player; Attacker may be null. The outcome is known when this
    // returns (LastOutcomeTime changed) unless the blow was ignored or waits for a late press.
    // ContactSecondsAgo (s, >= 0, at most the last two frames' steps) is how long before this
    // frame's world time the blow made contact: the evade and the parry are judged at that instant,
    // so a blow between two frames resolves the same at every step size (BlowContact.h computes it
    // for timed blows; the dream's boxes find it on their paths).
    void ResolveIncomingBlow(const FAttackTiming* Attack, AActor* Attacker, float Damage, float ContactSecondsAgo = 0.0f);
    // The blow was avoided by position: Evaded while the player is alive.
    void ReportEvade(const FAttackTiming* Attack, AActor* Attacker);
    // Effects and notifications of an outcome; health damage is applied before.
    void ApplyDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack, AActor* Attacker, float Damage);
    [[nodiscard]] bool IsAttackerInFront(const AActor* Attacker) const;
    [[nodiscard]] float GetTimeSinceParryPress() const { return GetWorldTime() - LastParryPressTime; }

    // ---- Context ----
    [[nodiscard]] float GetWorldTime() const;
    // The owner as the player, or null.
    [[nodiscard]] IMorvekCombatOwner* GetOwnerPlayer() const;
    // The world holds the dream level's scene actor (selects the web box and the recoils).
    [[nodiscard]] bool IsInDreamScene() const;

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    [[nodiscard]] float GetPhaseLength(ESwordState State) const;
    void Pogo(IMorvekCombatOwner* Player, const FVector& HorizontalVelocity);
    void PogoOnThrownWeapons(const FSwordSweepBox& Box);
    void OnHitStopEnd();
    void ResolveLateBlowDeadline();
    [[nodiscard]] std::vector<AActor*> QueryStruckActors(const FSwordSweepBox& Box) const;
    [[nodiscard]] bool WasStruck(const AActor* Actor) const;
};
