// The defence half of UCombatComponent: parry presses, the resolution of blows and their outcomes.
#include "Player/CombatComponent.h"

#include "Framework/Actor.h"
#include "Framework/World.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekAttacker.h"
#include "Player/MorvekCombatOwner.h"

namespace
{
// The late-parry deadline's edge is widened by this much (s) for the rounding of the float grace.
constexpr double DeadlineSlackSeconds = 1e-6;
// The parry windows' edges are widened by this much (s): world times are floats, and a press on the
// warning's first hot frame must not fall a rounding outside the window the warning promised.
constexpr float WindowSlackSeconds = 1e-4f;

// The parry as it stood at one instant.
struct FParryAt
{
    float PressTime = -1000.0f;
    float FreshTime = -1000.0f;
    bool bFresh = false;
    bool bHeld = false;
};

double WorldSeconds(const UCombatComponent& Combat)
{
    const UWorld* World = Combat.GetWorld();
    return World ? World->GetTimeSeconds() : 0.0;
}

UGhostHealthComponent* FindHealth(const UCombatComponent& Combat)
{
    const AActor* Owner = Combat.GetOwner();
    return Owner ? Owner->FindComponentByClass<UGhostHealthComponent>() : nullptr;
}

void ApplyHealthDamage(const UCombatComponent& Combat, float Amount, float GhostShare, bool bHard)
{
    if (UGhostHealthComponent* Health = FindHealth(Combat))
        Health->ApplyDamage(Amount, GhostShare, bHard);
}
}

void UCombatComponent::OnParryPressed()
{
    const IMorvekCombatOwner* Player = GetOwnerPlayer();
    if (!Player || Player->IsInputBlocked())
        return;

    // A press at or past a waiting blow's deadline comes too late, whatever the frame rate: the
    // blow lands first.
    ResolveLateBlowDeadline();

    const float Now = GetWorldTime();
    bParryHeld = true;
    const float Previous = LastParryPressTime;
    PreviousParryPressTime = Previous;
    PreviousFreshPressTime = LastFreshPressTime;
    bPreviousFreshPress = bFreshPress;
    LastParryPressTime = Now;
    bFreshPress = Now - Previous >= ParryRepressLockoutSeconds;
    if (bFreshPress)
        LastFreshPressTime = Now;

    if (bLateBlowPending && bFreshPress && IsAttackerInFront(PendingAttacker.Get()))
    {
        bLateBlowPending = false;
        ApplyDefenseOutcome(EDefenseOutcome::Perfect, &PendingAttack, PendingAttacker.Get(), 0.0f);
    }
}

void UCombatComponent::OnParryReleased()
{
    if (bParryHeld)
        LastParryReleaseTime = GetWorldTime();
    bParryHeld = false;
}

void UCombatComponent::ResolveIncomingBlow(const FAttackTiming* Attack, AActor* Attacker, float Damage, float ContactSecondsAgo)
{
    const IMorvekCombatOwner* Player = GetOwnerPlayer();
    if (!Player || Player->IsDead() || Player->IsInvulnerable())
        return;  // vanishes without a report; attackers handle the silence themselves

    // A missing strike reads as the default row.
    static const FAttackTiming DefaultStrike;
    const FAttackTiming& Strike = Attack ? *Attack : DefaultStrike;
    const float Now = GetWorldTime();
    const float Contact = Now - FMath::Max(ContactSecondsAgo, 0.0f);

    // The evade, like the parry, is judged at the contact instant, not at the frame that noticed it.
    if (Player->IsDashEvadingAt(WorldSeconds(*this) - double(FMath::Max(ContactSecondsAgo, 0.0f))))
    {
        ApplyDefenseOutcome(EDefenseOutcome::Evaded, Attack, Attacker, 0.0f);
        return;
    }

    if (Strike.Parryable && IsAttackerInFront(Attacker))
    {
        // Judged at the contact instant, not at the frame that noticed it: a press made later in
        // the same frame is a late press, not one made at the blow.
        FParryAt At;
        const bool bPressedSince = LastParryPressTime > Contact;
        if (!bPressedSince)
            At = {LastParryPressTime, LastFreshPressTime, bFreshPress, bParryHeld || LastParryReleaseTime > Contact};
        else
            At = {PreviousParryPressTime, bFreshPress ? PreviousFreshPressTime : LastFreshPressTime, bPreviousFreshPress,
                  LastParryReleaseTime > Contact && LastParryReleaseTime <= LastParryPressTime};

        const float SincePress = Contact - At.PressTime;
        const float SinceFresh = Contact - At.FreshTime;
        const bool bPerfect = (At.bFresh && SincePress >= -WindowSlackSeconds && SincePress <= PerfectParryWindowSeconds + WindowSlackSeconds) ||
                              (Strike.ExtraPerfectWindowSeconds > 0.0f && SinceFresh >= -WindowSlackSeconds &&
                               SinceFresh <= Strike.ExtraPerfectWindowSeconds + WindowSlackSeconds);
        if (bPerfect)
        {
            ApplyDefenseOutcome(EDefenseOutcome::Perfect, Attack, Attacker, 0.0f);
            return;
        }
        if (At.bHeld || (SincePress >= -WindowSlackSeconds && SincePress <= PerfectParryWindowSeconds + GuardBandSeconds + WindowSlackSeconds))
        {
            const float Guarded = Damage * Strike.GuardMultiplier;
            ApplyHealthDamage(*this, Guarded, GuardedGhostFraction, false);
            ApplyDefenseOutcome(EDefenseOutcome::Guarded, Attack, Attacker, Guarded);
            return;
        }
        if (LateParryGraceSeconds > 0.0f && !bLateBlowPending)
        {
            // The wait runs from the contact instant; a fresh press already made inside it answers
            // it now, and one that has run out already lets the blow land.
            const double Deadline = double(Contact) + LateParryGraceSeconds;
            if (bPressedSince && bFreshPress && double(LastParryPressTime) < Deadline - DeadlineSlackSeconds)
            {
                ApplyDefenseOutcome(EDefenseOutcome::Perfect, Attack, Attacker, 0.0f);
                return;
            }
            if (WorldSeconds(*this) < Deadline - DeadlineSlackSeconds)
            {
                bLateBlowPending = true;
                PendingAttack = Strike;
                PendingAttacker = Attacker;
                PendingDamage = Damage;
                PendingDeadline = Deadline;
                return;
            }
        }
    }

    ApplyHealthDamage(*this, Damage, Strike.GhostFraction, true);
    ApplyDefenseOutcome(EDefenseOutcome::Hit, Attack, Attacker, Damage);
}

void UCombatComponent::ResolveLateBlowDeadline()
{
    if (!bLateBlowPending || WorldSeconds(*this) < PendingDeadline - DeadlineSlackSeconds)
        return;
    bLateBlowPending = false;
    // A shift or the super move's raise that began while the blow waited protects the player as
    // it would have at the blow itself.
    const IMorvekCombatOwner* Player = GetOwnerPlayer();
    if (!Player || Player->IsDead() || Player->IsInvulnerable())
        return;
    ApplyHealthDamage(*this, PendingDamage, PendingAttack.GhostFraction, true);
    ApplyDefenseOutcome(EDefenseOutcome::Hit, &PendingAttack, PendingAttacker.Get(), PendingDamage);
}

void UCombatComponent::ReportEvade(const FAttackTiming* Attack, AActor* Attacker)
{
    const IMorvekCombatOwner* Player = GetOwnerPlayer();
    if (!Player || Player->IsDead())
        return;
    ApplyDefenseOutcome(EDefenseOutcome::Evaded, Attack, Attacker, 0.0f);
}

bool UCombatComponent::IsAttackerInFront(const AActor* Attacker) const
{
    const IMorvekCombatOwner* Player = GetOwnerPlayer();
    const AActor* Owner = GetOwner();
    if (!Player || !Owner || !IsValid(Attacker))
        return true;

    FVector D = Attacker->GetActorLocation() - Owner->GetActorLocation();
    D.Z = 0.0;
    const double DistSq = D.SizeSquared();
    if (DistSq < 3600.0)
        return true;  // closer than 60 cm counts from any side
    const FVector Dir = D / FMath::Sqrt(DistSq);

    if (Player->GetRealityMode() == ERealityMode::Side2D)
        return Dir.X * Player->GetFacing() >= -0.1;

    FVector Facing = Player->GetFacingVector();
    Facing.Z = 0.0;
    if (Facing.SizeSquared() > 1e-8)
        Facing = Facing.GetSafeNormal();
    return Dir.Dot(Facing) >= FMath::Cos(FMath::DegreesToRadians(double(ParryFacingHalfAngleDegrees)));
}

void UCombatComponent::ApplyDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack, AActor* Attacker, float Damage)
{
    const float Now = GetWorldTime();
    LastOutcome = Outcome;
    LastOutcomeTime = Now;
    LastOutcomeDamage = Damage;
    LastOutcomeAttacker = Attacker;

    IMorvekCombatOwner* Player = GetOwnerPlayer();
    switch (Outcome)
    {
    case EDefenseOutcome::Perfect:
        ParryChainCount = Now - LastPerfectTime > ParryChainWindowSeconds ? 1 : ParryChainCount + 1;
        LastPerfectTime = Now;
        StartHitStop(Attacker, -1.0f);
        if (Player)
        {
            if (IsInDreamScene())
                Player->StartRecoil(ParryRecoilSpeed, DefenseRecoilSeconds);
            Player->AddSuperParryCharge();
        }
        break;
    case EDefenseOutcome::Guarded:
        StartHitStop(nullptr, GuardHitStopSeconds);
        if (Player && IsInDreamScene())
            Player->StartRecoil(GuardRecoilSpeed, DefenseRecoilSeconds);
        break;
    case EDefenseOutcome::Hit:
        StartHitStop(nullptr, HurtHitStopSeconds);
        break;
    default:
        break;
    }

    static const FAttackTiming DefaultStrike;
    const FAttackTiming& Strike = Attack ? *Attack : DefaultStrike;
    OnOutcomeApplied.Broadcast(Outcome, Strike);
    // Last: the attacker may stagger itself or end its attack inside this call.
    if (IMorvekAttacker* Answered = Cast<IMorvekAttacker>(Attacker))
        Answered->OnDefenseOutcome(Outcome, Attack);
}
