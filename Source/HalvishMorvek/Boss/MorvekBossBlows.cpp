// Blows on the player and their outcomes; sword hits on the boss, damage, stagger, defeat and the
// false victory.

#include "Boss/MorvekBoss.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekAttackTarget.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Framework/Components/CapsuleComponent.h"
#include "Framework/World.h"

#include <cmath>

namespace
{
const char* ResultName(EBossHitResult Result)
{
    static const char* const Names[] = {"Pending", "Missed", "Jumped", "Evaded", "Perfect", "Guarded", "Hit", "Suppressed", "Cancelled"};
    return Names[int32(Result)];
}

double DistancePointToSegment2D(const FVector& P, const FVector& A, const FVector& B)
{
    const FVector AB(B.X - A.X, B.Y - A.Y, 0.0);
    const FVector AP(P.X - A.X, P.Y - A.Y, 0.0);
    const double Length2 = AB.SizeSquared();
    const double T = Length2 > 0.0 ? FMath::Clamp(FVector::DotProduct(AP, AB) / Length2, 0.0, 1.0) : 0.0;
    return (AP - AB * T).Size();
}
}

void AMorvekBoss::TryHitPlayer(int32 Hit, AMorvekPlayerCharacter* Player)
{
    if (!Player || Player->IsDead() || Hit < 0 || Hit >= int32(HitStates.size()) || Hit >= int32(CurrentAttack.Hits.size()))
        return;
    const FAttackHit& Row = CurrentAttack.Hits[Hit];
    FBossHitState& Run = HitStates[Hit];
    const FVector P = Player->GetActorLocation();
    const FVector M = Run.Center;

    bool bTouch = false;
    if (Row.TravelCm > 0.0f)
    {
        // Swept from the last test, so a fast weapon cannot skip over the player between frames.
        bTouch = DistancePointToSegment2D(P, Run.PreviousCenter, M) <= Row.RadiusCm;
        Run.PreviousCenter = M;
    }
    else if (Str::EqualsIgnoreCase(Row.Shape, "Ring"))
    {
        const float R = FMath::Min(Row.RadiusCm + FMath::Max(0.0f, AttackClock - Row.TimeSeconds) * Row.RingSpeedCmPerSec, Row.RingMaxRadiusCm);
        const float Half = Row.RingThicknessCm * 0.5f;
        const double D = FVector::Dist2D(P, M);
        // The band since the last frame, so a ring that grows past the player in one step still touches.
        bTouch = Run.RingRadius - Half <= D && D <= R + Half;
        Run.RingRadius = R;
    }
    else if (Str::EqualsIgnoreCase(Row.Shape, "Circle"))
        bTouch = FVector::Dist2D(P, M) <= Row.RadiusCm;
    else
    {
        const double Reach = Row.RangeCm > 0.0f ? Row.RangeCm : AttackRange;
        const FVector At = GetActorLocation();
        const double D = FVector::Dist2D(At, P);
        if (D > Reach)
            return;
        if (D <= 80.0)
            bTouch = true;
        else
        {
            const FVector Forward = FVector(GetActorForwardVector().X, GetActorForwardVector().Y, 0.0).GetSafeNormal();
            const FVector To = FVector(P.X - At.X, P.Y - At.Y, 0.0).GetSafeNormal();
            bTouch = FVector::DotProduct(Forward, To) >= std::cos(FMath::DegreesToRadians(FMath::Max(Row.ConeDegrees * 0.5, 15.0)));
        }
    }
    if (!bTouch)
        return;

    if (Row.JumpClearCm > 0.0f)
    {
        const UCapsuleComponent* PlayerCapsule = Player->GetCapsuleComponent();
        const double Half = PlayerCapsule ? PlayerCapsule->GetScaledCapsuleHalfHeight() : 0.0;
        if (P.Z - Half > GetFeetZ() + Row.JumpClearCm)
        {
            Run.bJumped = true;
            if (Str::EqualsIgnoreCase(Row.Shape, "Ring"))
                SetHitResult(Hit, EBossHitResult::Jumped, Player);
            return;
        }
    }

    Run.bContact = true;
    const float Damage = bHarmless ? 0.0f : Row.DamageHP * FMath::Max(DamageScale, 0.0f);
    FAttackTiming Strike;
    MakeStrike(Strike, Hit);
    if (UCombatComponent* Combat = Player->Combat)
        Combat->ResolveIncomingBlow(&Strike, this, Damage);
    // The defence may have staggered or defeated her inside that call.
    if (Hit < int32(HitStates.size()) && HitStates[Hit].Result == EBossHitResult::Pending && Player->IsInvulnerable())
        SetHitResult(Hit, EBossHitResult::Suppressed, Player);
}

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
    Out.HitIndex = Hit;
    return Out;
}

void AMorvekBoss::SetHitResult(int32 Hit, EBossHitResult Result, AMorvekPlayerCharacter* Player)
{
    if (Hit < 0 || Hit >= int32(HitStates.size()))
        return;
    HitStates[Hit].Result = Result;
    UE_LOG(LogMorvekBoss, Log, "Hit %d of %s: %s", Hit, CurrentAttack.AttackID.c_str(), ResultName(Result));
    OnHitResult.Broadcast(this, CurrentAttack, Hit, Result);
    if (Result == EBossHitResult::Jumped && Player && Player->Combat)
    {
        FAttackTiming Strike;
        MakeStrike(Strike, Hit);
        Player->Combat->ReportEvade(&Strike, this);
    }
}

void AMorvekBoss::OnDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack)
{
    if (!Attack)
        return;
    bool bStaggers = true;
    const bool bOwnRow = Attack->HitIndex >= 0 && Attack->HitIndex < int32(HitStates.size()) &&
                         Str::EqualsIgnoreCase(Attack->AttackID, CurrentAttack.AttackID);
    if (bOwnRow)
    {
        const int32 Hit = Attack->HitIndex;
        bStaggers = Hit < int32(CurrentAttack.Hits.size()) ? CurrentAttack.Hits[Hit].StaggerOnPerfect : true;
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
    Posture += Attack->OnSuccessfulParryPostureGain;
    if (Posture >= 1.0f)
    {
        Posture = 0.0f;
        Stagger(PostureBreakSeconds, TEXT("PostureBreak"));
    }
    else if (bStaggers)
        Stagger(bOwnRow && Attack->ParryStaggerSeconds > 0.0f ? Attack->ParryStaggerSeconds : CounterWindowSeconds, TEXT("Stagger"));
}

void AMorvekBoss::OnAxeClash(int32 Hit)
{
    if (Hit >= 0 && Hit < int32(HitStates.size()) && HitStates[Hit].Result == EBossHitResult::Pending)
        HitStates[Hit].Result = EBossHitResult::Evaded;
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCue(this, FName("boss_axe_clash"));
}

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
        if (U.IsNearlyZero())
            U = GetActorForwardVector();
        const double Yaw = FMath::DegreesToRadians(double(GetActorRotation().Yaw) + SeamAngle);
        const FVector V(std::cos(Yaw), std::sin(Yaw), 0.0);
        if (FVector::DotProduct(U, V) < std::cos(FMath::DegreesToRadians(double(CurrentAttack.SeamHalfAngleDegrees))))
        {
            LastShieldBlockTime = Now;
            FireEventCue(TEXT("ShieldBlock"));
            return;
        }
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

void AMorvekBoss::BreakSeam()
{
    SeamBreakTime = GetWorldTime();
    FireEventCue(TEXT("SeamBreak"));
    Stagger(CurrentAttack.SeamStaggerSeconds, TEXT("Stagger"));
}

void AMorvekBoss::OnTargetStruck(AMorvekAttackTarget* Target, AActor* Striker)
{
    (void)Striker;
    if (!Target)
        return;
    if (Target == GlintTarget.Get())
    {
        if (IsAttacking() && !bGlintStruck)
        {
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
        TakeDamage(Target->LastDamage);
    }
}

void AMorvekBoss::TakeDamage(float Amount)
{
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

void AMorvekBoss::Stagger(float Seconds, const FString& Event)
{
    CancelAttack();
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

    bFalseVictoryRunning = true;
    UE_LOG(LogMorvekBoss, Log, "False victory");
    if (UMorvekAttackData* Data = UMorvekAttackData::Get(this))
    {
        FAttackTiming Row;
        if (Data->FindAttack(Data->GetFightSettings().FalseVictoryAttackID, Row) && Row.Hits.empty())
        {
            CurrentAttack = Row;
            HitStates.clear();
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
    FalseVictoryTimer = FTimerHandle();
}
