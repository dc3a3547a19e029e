// Blows on the player and their outcomes; sword hits on the boss, damage, stagger, defeat and the
// false victory.

#include "Boss/MorvekBoss.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekAttackTarget.h"
#include "Player/BlowContact.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Framework/Components/CapsuleComponent.h"
#include "Framework/World.h"
#include "Framework/CharacterMovementComponent.h"

#include <cmath>

namespace
{
// A still hit shape tests the player's path through the frame at this spacing of the clock (s).
constexpr double PathSampleSeconds = 1.0 / 240.0;

// The names stand in the order of EBossHitResult and the index is not checked, so a new result
// needs its name added at the same place.
const char* ResultName(EBossHitResult Result)
{
    static const char* const Names[] = {"Pending", "Missed", "Jumped", "Evaded", "Perfect", "Guarded", "Hit", "Suppressed", "Cancelled"};
    return Names[int32(Result)];
}

// The first share (0..1) of the way from A to B at which a circle of Radius around the moving point
// covers P, in the horizontal plane; negative when it never does.
double FirstTouchAlongSegment2D(const FVector& P, const FVector& A, const FVector& B, double Radius)
{
    const FVector AB(B.X - A.X, B.Y - A.Y, 0.0);
    const FVector PA(A.X - P.X, A.Y - P.Y, 0.0);
    // Already covered at A, so the touch is at the very start.
    const double C = PA.SizeSquared() - Radius * Radius;
    if (C <= 0.0)
        return 0.0;
    const double Aq = AB.SizeSquared();
    const double Bq = 2.0 * FVector::DotProduct(PA, AB);
    const double Disc = Bq * Bq - 4.0 * Aq * C;
    // No movement at all, or a line that passes wide of P. This must come before the division by
    // Aq.
    if (Aq <= 0.0 || Disc < 0.0)
        return -1.0;
    // The smaller root is the moment of entry. Moving from -300 to 100 past a point at 0 with
    // radius 100 gives 0.5, where the circle's centre is at -100.
    const double S = (-Bq - std::sqrt(Disc)) / (2.0 * Aq);
    return S >= 0.0 && S <= 1.0 ? S : -1.0;
}
}

// Tests one hit against the player for this frame and, on a touch, hands the blow to his combat
// component. It may be called each frame until bContact is set, and the caller must ask
// IsAttacking afterwards, since a parry can stagger the boss inside the call.
void AMorvekBoss::TryHitPlayer(int32 Hit, AMorvekPlayerCharacter* Player)
{
    if (!Player || Player->IsDead() || Hit < 0 || Hit >= int32(HitStates.size()) || Hit >= int32(CurrentAttack.Hits.size()))
        return;
    const FAttackHit& Row = CurrentAttack.Hits[Hit];
    FBossHitState& Run = HitStates[Hit];
    const FVector M = Run.Center;

    // The clock time of the touch: the hit's own time when it fell inside this frame, a thrown
    // weapon's moment of reaching the player on its swept path, else this frame. The player is
    // tested where he stood at that time, not where the frame left him.
    const UWorld* World = GetWorld();
    const float WorldStep = World ? World->GetDeltaSeconds() : 0.0f;
    const double WorldNow = World ? World->GetTimeSeconds() : 0.0;
    const UCharacterMovementComponent* Move = Player->GetCharacterMovement();
    // Turns a time of the attack clock into world seconds ago and asks the movement component
    // where the player was then. Without that component his present place has to serve.
    auto PlayerAt = [&](double Clock) {
        const double Ago = FBlowContact::SecondsAgo(AttackClockExact, FrameClockStep, Clock, WorldStep);
        return Move ? Move->GetLocationAt(WorldNow - Ago) : Player->GetActorLocation();
    };
    const double ClockBefore = AttackClockExact - FrameClockStep;
    // With the clock going from 1.98 to 2.01, a hit at 2.0 is tested as of 2.0. Umbrella hits
    // follow the top's crossings, so their row time says nothing about the impact.
    const bool bImpactThisFrame = Row.TimeSeconds > FrameClockShownBefore && !Str::EqualsIgnoreCase(Row.Follow, "Umbrella");
    double ContactClock = bImpactThisFrame ? double(Row.TimeSeconds) : AttackClockExact;
    FVector P = PlayerAt(ContactClock);
    bool bTouch = false;
    if (Row.TravelCm > 0.0f)
    {
        // Swept from the last test against the player's own motion over the same time, so a fast
        // weapon cannot skip over the player between frames, nor catch him where he no longer is.
        const double From = bImpactThisFrame ? double(Row.TimeSeconds) : ClockBefore;
        const FVector Start = PlayerAt(From);
        P = Player->GetActorLocation();
        // Both motions are reduced to one by putting the player at the origin: the weapon's offset
        // from him at the start of the span and at its end. P must therefore hold his present
        // place here, and is moved back to the touch below.
        const double Share = FirstTouchAlongSegment2D(FVector::ZeroVector, Run.PreviousCenter - Start, M - P, Row.RadiusCm);
        bTouch = Share >= 0.0;
        // The share is turned back into clock time: half of the way from 2.000 to 2.016 is 2.008.
        // A miss gives -1, which is raised to 0 and then dropped by the bTouch check.
        ContactClock = From + FMath::Max(Share, 0.0) * (AttackClockExact - From);
        P = PlayerAt(ContactClock);
        // Stored on a miss as well, so the next sweep starts where this one ended and leaves no
        // gap.
        Run.PreviousCenter = M;
    }
    else if (Str::EqualsIgnoreCase(Row.Shape, "Ring"))
    {
        // The radius grows from the impact on up to its limit: 100 at 600 per second is 400 after
        // half a second.
        const float R = FMath::Min(Row.RadiusCm + FMath::Max(0.0f, AttackClock - Row.TimeSeconds) * Row.RingSpeedCmPerSec, Row.RingMaxRadiusCm);
        const float Half = Row.RingThicknessCm * 0.5f;
        const double D = FVector::Dist2D(P, M);
        // The band since the last frame, so a ring that grows past the player in one step still touches.
        bTouch = Run.RingRadius - Half <= D && D <= R + Half;
        // Saved after the test, as the inner edge of the next frame's band. With 390 saved, 400
        // now and a half thickness of 20, distances from 370 to 420 touch.
        Run.RingRadius = R;
    }
    else
    {
        // A circle or a fan stands still over the frame; the player's path through it is tested,
        // so he cannot cross it between two frames, and the touch dates from where he entered.
        const bool bCircle = Str::EqualsIgnoreCase(Row.Shape, "Circle");
        // A fan without its own range uses the boss's general attack range.
        const double Reach = Row.RangeCm > 0.0f ? Row.RangeCm : AttackRange;
        const FVector At = GetActorLocation();
        const FVector Forward = FVector(GetActorForwardVector().X, GetActorForwardVector().Y, 0.0).GetSafeNormal();
        // Half the cone, but never under 15 degrees to each side: a 20 degree cone is tested as
        // 30.
        const double MinDot = std::cos(FMath::DegreesToRadians(FMath::Max(Row.ConeDegrees * 0.5, 15.0)));
        auto Touches = [&](const FVector& Q) {
            if (bCircle)
                return FVector::Dist2D(Q, M) <= Row.RadiusCm;
            const double D = FVector::Dist2D(At, Q);
            if (D > Reach)
                return false;
            // This close the direction no longer counts, so a player pressed against the boss is
            // hit even from behind. The range check above still applies.
            if (D <= 80.0)
                return true;
            const FVector To = FVector(Q.X - At.X, Q.Y - At.Y, 0.0).GetSafeNormal();
            return FVector::DotProduct(Forward, To) >= MinDot;
        };
        const double From = bImpactThisFrame ? double(Row.TimeSeconds) : ClockBefore;
        const double Span = FMath::Max(AttackClockExact - From, 0.0);
        // A span of 0.02 s gives 5 samples. At least one keeps the division below valid, and past
        // 64 the spacing widens instead of the work growing.
        const int32 Samples = FMath::Clamp(int32(std::ceil(Span / PathSampleSeconds)), 1, 64);
        // A later frame's path starts where the last frame's test left off.
        for (int32 I = bImpactThisFrame ? 0 : 1; I <= Samples && !bTouch; ++I)
        {
            const double Clock = From + Span * double(I) / double(Samples);
            const FVector Q = PlayerAt(Clock);
            if (Touches(Q))
            {
                bTouch = true;
                // The first touching sample wins and ends the loop, so the blow is dated by the
                // player's entry and the jump test uses his height at that moment.
                ContactClock = Clock;
                P = Q;
            }
        }
    }
    if (!bTouch)
        return;

    // Compares the player's feet, centre less half height, with the boss's floor. With a clearance
    // of 60 and a half height of 90, his centre must be more than 150 above it.
    if (Row.JumpClearCm > 0.0f)
    {
        const UCapsuleComponent* PlayerCapsule = Player->GetCapsuleComponent();
        const double Half = PlayerCapsule ? PlayerCapsule->GetScaledCapsuleHalfHeight() : 0.0;
        if (P.Z - Half > GetFeetZ() + Row.JumpClearCm)
        {
            // A ring has gone by once cleared, so its result is final. Other shapes stay pending
            // and can still catch him if he lands during the active time; otherwise AdvanceAttack
            // reports the jump at the end.
            Run.bJumped = true;
            if (Str::EqualsIgnoreCase(Row.Shape, "Ring"))
                SetHitResult(Hit, EBossHitResult::Jumped, Player);
            return;
        }
    }

    // Set before the blow is resolved, so the same hit is not tested again while its answer is
    // outstanding.
    Run.bContact = true;
    // A harmless boss still sends the blow with zero damage, so it can be parried or guarded as
    // usual. A negative scale counts as zero.
    const float Damage = bHarmless ? 0.0f : Row.DamageHP * FMath::Max(DamageScale, 0.0f);
    FAttackTiming Strike;
    MakeStrike(Strike, Hit);
    // The defence is told how long ago the touch happened, so its timing does not depend on where
    // in the frame the blow fell.
    const float Ago = FBlowContact::SecondsAgo(AttackClockExact, FrameClockStep, ContactClock, WorldStep);
    if (UCombatComponent* Combat = Player->Combat)
        Combat->ResolveIncomingBlow(&Strike, this, Damage, Ago);
    // The defence may have staggered or defeated her inside that call.
    if (Hit < int32(HitStates.size()) && HitStates[Hit].Result == EBossHitResult::Pending && Player->IsInvulnerable())
        SetHitResult(Hit, EBossHitResult::Suppressed, Player);
}

// Builds a row that describes a single blow: the current row without its lists, with the hit's own
// parry, damage, guard and posture values laid over it. Out must be a separate object, since its
// lists are cleared before CurrentAttack's hits are read.
FAttackTiming& AMorvekBoss::MakeStrike(FAttackTiming& Out, int32 Hit) const
{
    Out = CurrentAttack;
    Out.Hits.clear();
    Out.Cues.clear();
    Out.EventCues.clear();
    Out.Sequence.clear();
    if (Hit >= 0 && Hit < int32(CurrentAttack.Hits.size()))
    {
        const FAttackHit& Row = CurrentAttack.Hits[Hit];
        Out.Parryable = Row.Parryable;
        Out.BaseDamageHP = Row.DamageHP;
        Out.GhostFraction = Row.GhostFraction;
        Out.GuardMultiplier = Row.GuardMultiplier;
        Out.OnSuccessfulParryPostureGain = Row.PostureGain;
    }
    // OnDefenseOutcome finds the hit again through this index together with the AttackID.
    Out.HitIndex = Hit;
    return Out;
}

// Sets the result and tells the listeners, replacing any earlier result without asking, so callers
// check for Pending where that matters.
void AMorvekBoss::SetHitResult(int32 Hit, EBossHitResult Result, AMorvekPlayerCharacter* Player)
{
    if (Hit < 0 || Hit >= int32(HitStates.size()))
        return;
    HitStates[Hit].Result = Result;
    UE_LOG(LogMorvekBoss, Log, "Hit %d of %s: %s", Hit, CurrentAttack.AttackID.c_str(), ResultName(Result));
    OnHitResult.Broadcast(this, CurrentAttack, Hit, Result);
    // A jump is judged by the boss, so the combat component has to be told of it. Without a player
    // the result is still set and broadcast.
    if (Result == EBossHitResult::Jumped && Player && Player->Combat)
    {
        FAttackTiming Strike;
        MakeStrike(Strike, Hit);
        Player->Combat->ReportEvade(&Strike, this);
    }
}

// Records how the player met a blow and, for a perfect parry, pays out posture and stagger. Attack
// need not belong to the current row: a perfect parry of another one still adds posture and can
// stagger, but touches no hit result.
void AMorvekBoss::OnDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack)
{
    if (!Attack)
        return;
    bool bStaggers = true;
    // The index alone is not enough, since the boss may have gone on to another row with as many
    // hits. The AttackID must match too.
    const bool bOwnRow = Attack->HitIndex >= 0 && Attack->HitIndex < int32(HitStates.size()) &&
                         Str::EqualsIgnoreCase(Attack->AttackID, CurrentAttack.AttackID);
    if (bOwnRow)
    {
        const int32 Hit = Attack->HitIndex;
        bStaggers = Hit < int32(CurrentAttack.Hits.size()) ? CurrentAttack.Hits[Hit].StaggerOnPerfect : true;
        // Must happen before any stagger below, because CancelAttack turns hits that are still
        // pending into Cancelled. A hit already decided keeps its result.
        if (HitStates[Hit].Result == EBossHitResult::Pending)
        {
            EBossHitResult Result = EBossHitResult::Hit;
            switch (Outcome)
            {
            case EDefenseOutcome::Perfect: Result = EBossHitResult::Perfect; break;
            case EDefenseOutcome::Guarded: Result = EBossHitResult::Guarded; break;
            case EDefenseOutcome::Evaded: Result = EBossHitResult::Evaded; break;
            default: Result = EBossHitResult::Hit; break;
            }
            SetHitResult(Hit, Result, nullptr);
            // One guarded or landed blow is enough to lose the punish window at the row's end in
            // AdvanceAttack.
            if (Result == EBossHitResult::Guarded || Result == EBossHitResult::Hit)
                bDefenseNotClean = true;
        }
    }
    if (Outcome != EDefenseOutcome::Perfect || State == EBossState::Dead)
        return;

    ++PerfectParryCount;
    FireEventCue(TEXT("Parried"));
    const float Now = GetWorldTime();
    if (Now - LastParriedLineTime >= ParriedLineSeconds)
    {
        LastParriedLineTime = Now;
        SayLine(TEXT("Boss.Parried"), false);
    }
    // Gains add up over parries: at 0.35 each the third reaches 1.05 and breaks the posture. The
    // surplus is dropped, and the break comes even for a hit whose StaggerOnPerfect is off.
    Posture += Attack->OnSuccessfulParryPostureGain;
    if (Posture >= 1.0f)
    {
        Posture = 0.0f;
        Stagger(PostureBreakSeconds, TEXT("PostureBreak"));
    }
    else if (bStaggers)
        Stagger(bOwnRow && Attack->ParryStaggerSeconds > 0.0f ? Attack->ParryStaggerSeconds : CounterWindowSeconds, TEXT("Stagger"));
}

// Closes the hit as evaded without a broadcast or a report to the combat component. The clash
// sounds even when the index is out of range or the hit is already decided.
void AMorvekBoss::OnAxeClash(int32 Hit)
{
    if (Hit >= 0 && Hit < int32(HitStates.size()) && HitStates[Hit].Result == EBossHitResult::Pending)
        HitStates[Hit].Result = EBossHitResult::Evaded;
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCue(this, FName("boss_axe_clash"));
}

// With the shield up, a blow counts only if it comes from the direction of the seam; any other is
// blocked without damage.
void AMorvekBoss::OnSwordHit(AActor* Striker, float Damage)
{
    if (State == EBossState::Dead || IsUntouchablePose())
        return;
    const float Now = GetWorldTime();
    const FVector At = GetActorLocation();
    if (bShieldUp)
    {
        FVector U = Striker ? FVector(Striker->GetActorLocation().X - At.X, Striker->GetActorLocation().Y - At.Y, 0.0).GetSafeNormal()
                            : FVector(GetActorForwardVector().X, GetActorForwardVector().Y, 0.0).GetSafeNormal();
        // A striker right above or below the boss gives no horizontal direction, so the facing is
        // used.
        if (U.IsNearlyZero())
            U = GetActorForwardVector();
        const double Yaw = FMath::DegreesToRadians(double(GetActorRotation().Yaw) + SeamAngle);
        const FVector V(std::cos(Yaw), std::sin(Yaw), 0.0);
        // Compares cosines, so a smaller value means a wider angle. With a half angle of 30
        // degrees the limit is 0.866: a striker 40 degrees off gives 0.766 and is blocked, one 20
        // degrees off gives 0.940 and breaks the seam.
        if (FVector::DotProduct(U, V) < std::cos(FMath::DegreesToRadians(double(CurrentAttack.SeamHalfAngleDegrees))))
        {
            LastShieldBlockTime = Now;
            FireEventCue(TEXT("ShieldBlock"));
            return;
        }
        // Comes before the damage, so the boss is already staggered and this blow gets the counter
        // multiplier.
        BreakSeam();
    }
    else if (Now - SeamBreakTime < 0.15f)
        return;

    if (Striker)
        StartFlinch(At - Striker->GetActorLocation(), 1.0f);
    else
        StartFlinch(-GetActorForwardVector(), 1.0f);
    TakeDamage(Damage);
}

// The stagger cancels the attack, and that in turn lowers the shield and switches off the seam
// target.
void AMorvekBoss::BreakSeam()
{
    SeamBreakTime = GetWorldTime();
    FireEventCue(TEXT("SeamBreak"));
    Stagger(CurrentAttack.SeamStaggerSeconds, TEXT("Stagger"));
}

void AMorvekBoss::OnTargetStruck(AMorvekAttackTarget* Target, AActor* Striker)
{
    (void)Striker;
    // Also keeps a null target from matching one of the boss's own targets that is not set.
    if (!Target)
        return;
    if (Target == GlintTarget.Get())
    {
        if (IsAttacking() && !bGlintStruck)
        {
            // Set before the stagger, so another strike on the same glint has no effect.
            bGlintStruck = true;
            FireEventCue(TEXT("GlintStruck"));
            Stagger(CurrentAttack.GlintStaggerSeconds, TEXT("Stagger"));
        }
    }
    else if (Target == FractureTarget.Get())
    {
        if (bHoldActive)
            EndTimeHold(true);
    }
    else if (Target == SeamTarget.Get() && bShieldUp && State != EBossState::Dead)
    {
        BreakSeam();
        // After BreakSeam, so the struck target's last damage is multiplied as a counter hit.
        TakeDamage(Target->LastDamage);
    }
}

// Callers check for the dead state first, because any call that leaves HP at zero runs Defeat.
void AMorvekBoss::TakeDamage(float Amount)
{
    // With a multiplier of 2, a blow of 30 on a staggered boss takes 60. HP stops at zero.
    const float M = State == EBossState::Staggered ? CounterDamageMultiplier : 1.0f;
    HP = FMath::Max(0.0f, HP - M * Amount);
    const float Now = GetWorldTime();
    LastHurtTime = Now;
    UE_LOG(LogMorvekBoss, Log, "Hurt %.2f: %.2f of %.2f HP", M * Amount, HP, MaxHP);
    EmitFightEvent(TEXT("BossHurt"));
    if (HP <= 0.0f)
    {
        Defeat();
        return;
    }
    // Said once, on the first hurt at or below the threshold. It also restarts the wait for the
    // ordinary hurt line, so the two do not follow each other closely. A fraction of zero turns it
    // off.
    if (!bLowLineSaid && LowHealthFraction > 0.0f && HP <= LowHealthFraction * MaxHP)
    {
        LastHurtLineTime = Now;
        bLowLineSaid = true;
        SayLine(TEXT("Boss.Low"), true);
    }
    else if (Now - LastHurtLineTime >= HurtLineSeconds)
    {
        LastHurtLineTime = Now;
        SayLine(TEXT("Boss.Hurt"), false);
    }
}

// Takes the boss out of whatever was running and starts the stagger from zero. A new call during a
// stagger replaces the time left and does not add to it.
void AMorvekBoss::Stagger(float Seconds, const FString& Event)
{
    CancelAttack();
    // CancelAttack stops only turn-in hops, so any other hop is ended here along with its move
    // state.
    bHopRunning = false;
    HopMoveSeconds = 0.0f;
    HopMoveState = FBossMoveRun();
    State = EBossState::Staggered;
    StateSeconds = 0.0f;
    StaggerDurationSeconds = Seconds;
    UE_LOG(LogMorvekBoss, Log, "Staggered %.2f s (%s)", Seconds, Event.c_str());
    BreakDome();
    SetVfxStyle(0);
    EmitFightEvent(Event);
}

void AMorvekBoss::Defeat()
{
    CancelAttack();
    bHopRunning = false;
    HopMoveSeconds = 0.0f;
    HopMoveState = FBossMoveRun();
    State = EBossState::Dead;
    StateSeconds = 0.0f;
    BreakDome();
    SetVfxStyle(0);
    UE_LOG(LogMorvekBoss, Log, "Defeated");
    EmitFightEvent(TEXT("Defeated"));
    if (!bFalseVictoryEnding || bFalseVictoryRunning)
        return;

    // Set before the ending starts, so a further defeat stops at the check above and does not play
    // it again.
    bFalseVictoryRunning = true;
    UE_LOG(LogMorvekBoss, Log, "False victory");
    if (UMorvekAttackData* Data = UMorvekAttackData::Get(this))
    {
        FAttackTiming Row;
        // The ending's row may only carry cues. One with hits is refused, and the cancelled row
        // then stays as it was.
        if (Data->FindAttack(Data->GetFightSettings().FalseVictoryAttackID, Row) && Row.Hits.empty())
        {
            CurrentAttack = Row;
            HitStates.clear();
            // A direct write, which GetExactAttackClock notices and takes over. Clock and cue
            // index must both be at the start before the cues are fired.
            AttackClock = 0.0f;
            NextCueIndex = 0;
            // Its cues at clock 0 (the false-victory music) sound with the fatal blow itself.
            FireRowCues();
        }
    }
    EmitFightEvent(TEXT("FalseVictory"));
    SayLine(TEXT("Boss.Fall"), true);

    bFalseVictoryLineSaid = false;
    UWorld* World = GetWorld();
    // With no delay set, or no world to run a timer, the line is said at once. Otherwise a timer
    // that fires once brings it after FallLineSeconds.
    if (FallLineSeconds <= 0.0f || !World)
    {
        ClearFalseVictoryTimer();
        SayFalseVictoryLine();
    }
    else
        World->GetTimerManager().SetTimer(FalseVictoryTimer, this, &AMorvekBoss::OnFalseVictoryTimer, FallLineSeconds, false);
    OnDefeated.Broadcast(this);
}

void AMorvekBoss::OnFalseVictoryTimer()
{
    SayFalseVictoryLine();
}

// Reached from the timer or straight from Defeat. The flag lets the line be said once per ending,
// whichever comes first.
void AMorvekBoss::SayFalseVictoryLine()
{
    ClearFalseVictoryTimer();
    if (bFalseVictoryLineSaid)
        return;
    bFalseVictoryLineSaid = true;
    SayLine(TEXT("Boss.FalseVictory"), true);
}

void AMorvekBoss::ClearFalseVictoryTimer()
{
    if (UWorld* World = GetWorld())
        if (World->GetTimerManager().IsTimerActive(FalseVictoryTimer))
            World->GetTimerManager().ClearTimer(FalseVictoryTimer);
    // The handle is reset even without a world, so no stale timer is kept.
    FalseVictoryTimer = FTimerHandle();
}
