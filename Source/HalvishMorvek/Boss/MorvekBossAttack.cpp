// The attack clock: one frame of an ordinary row (clock, time hold, snap, cues and line, the legs
// row's flicker, moves, dome, hazard, top, glint, the hits' timeline and the row's end), its
// cancellation, and the path of a travelling hit.

#include "Boss/MorvekBoss.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekAttackTarget.h"
#include "Overlays/MorvekRealityCrack.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/CapsuleComponent.h"

#include <cmath>

namespace
{
// How far ahead of its exact sum the attack clock reads: far under a frame at any rate, and above
// the float rounding of the row times it is compared with.
constexpr double ClockLeadSeconds = 1e-5;

// Where a screen crack lands when no projection serves.
const FVector2D DefaultCrackPoint(0.5, 0.35);

// Turns the horizontal part of V from X toward Y and keeps Z, so (1, 0, 0) turned by 90 degrees
// gives (0, 1, 0). GetTravelPoint relies on this sense for the side the curve swings to.
FVector TurnAboutUp(const FVector& V, double Degrees)
{
    const double R = FMath::DegreesToRadians(Degrees);
    const double C = std::cos(R), S = std::sin(R);
    return FVector(V.X * C - V.Y * S, V.X * S + V.Y * C, V.Z);
}

// A hit's own AimLockSeconds counts back from its impact, and zero is a real value that locks at
// the impact. A negative one falls back to the last part of the telegraph: impact at 2.0,
// telegraph 1.0 and fraction 0.6 lock the aim at 1.6.
float AimLockTime(const FAttackHit& Hit, float FacingLockFraction)
{
    return Hit.AimLockSeconds >= 0.0f ? Hit.TimeSeconds - Hit.AimLockSeconds : Hit.TimeSeconds - Hit.TelegraphSeconds * (1.0f - FacingLockFraction);
}
}

// The clock is summed in double so that small frame steps do not pile up float error. A float that
// differs from the last one written means someone set AttackClock directly, as Defeat does, and
// that value becomes the new exact sum.
double AMorvekBoss::GetExactAttackClock()
{
    if (AttackClock != AttackClockWritten)
        AttackClockExact = double(AttackClock);
    return AttackClockExact;
}

// The two floats must be written together, or the next read would take the difference for an
// outside change and adopt the rounded value. The lead lets a sum of 0.499999 already count as
// having reached a row time of 0.5.
void AMorvekBoss::WriteAttackClock(double Exact)
{
    AttackClockExact = Exact;
    AttackClock = AttackClockWritten = float(Exact + ClockLeadSeconds);
}

void AMorvekBoss::StepAttackClock(float DeltaSeconds)
{
    WriteAttackClock(GetExactAttackClock() + double(DeltaSeconds));
}

// Moves the clock first, then fires whatever its new value has reached, each step guarded by its
// own flag so it happens once. The hits come late because their centres may depend on moves and
// the top. A blow can end the attack from inside this call, so IsAttacking is asked again after
// each hit test.
void AMorvekBoss::AdvanceAttack(AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    FAttackTiming& Row = CurrentAttack;
    if (Row.Only3D && IsSideView(Player))
    {
        CancelAttack();
        State = EBossState::Recovery;
        StateSeconds = 0.0f;
        BreakDome();
        return;
    }

    // Kept from before the clock moves: TryHitPlayer compares it with a hit's time to tell whether
    // the impact fell inside this frame.
    FrameClockShownBefore = AttackClock;
    const double ClockBefore = GetExactAttackClock();
    double T = ClockBefore + double(DeltaSeconds);
    bool bHoldBegins = false;
    if (Str::EqualsIgnoreCase(Row.Kind, "TimeHold") && !Row.Hits.empty() && !bHoldDone)
    {
        // While the hold lasts the clock stands still and nothing below runs. It ends here when
        // the player dies or the longest hold time is reached, or through OnTargetStruck when the
        // fracture is struck.
        if (bHoldActive)
        {
            HoldSeconds += DeltaSeconds;
            if ((Player && Player->IsDead()) || HoldSeconds >= Row.HoldMaxSeconds)
                EndTimeHold(false);
            return;
        }
        // The clock time at which the hold begins: a first hit at 3.0 held 0.2 before impact stops
        // the clock at 2.8.
        const float C = FMath::Max(0.0f, Row.Hits[0].TimeSeconds - Row.HoldBeforeImpactSeconds);
        if (float(T + ClockLeadSeconds) >= C)
        {
            // With no living player to hold, the hold is marked done and the row runs on through
            // the impact.
            if (!Player || Player->IsDead())
                bHoldDone = true;
            else
            {
                bHoldBegins = true;
                // The part of the frame beyond the hold point is dropped, so a long frame cannot
                // carry the clock past the impact it should stop before.
                T = double(C) - ClockLeadSeconds;
            }
        }
    }
    WriteAttackClock(T);
    // Measured after the hold may have shortened T, so contact times are dated by the distance the
    // clock really moved.
    FrameClockStep = T - ClockBefore;
    // Writes the hold time itself instead of the rounded sum. Both floats get the same value, so
    // GetExactAttackClock still returns the exact one.
    if (bHoldBegins)
        AttackClock = AttackClockWritten = FMath::Max(0.0f, Row.Hits[0].TimeSeconds - Row.HoldBeforeImpactSeconds);

    // A snap toward the side view is dropped, crack and all, while the fight keeps the player in 3D.
    const bool bSnapHeldIn3D = Str::EqualsIgnoreCase(Row.SnapReality, "Side2D") && GetWorldTime() < KeepIn3DUntil;
    if (!bSnapCrackDone && bForceReality && Row.SnapCut && !Row.SnapReality.empty() && !bSnapHeldIn3D &&
        AttackClock >= Row.SnapSeconds - SnapCrackLeadSeconds)
    {
        bSnapCrackDone = true;
        UMorvekRealityCrack::CrackSingle(this, DefaultCrackPoint, SnapCrackLeadSeconds, 0.35f, false, true);
    }
    // The snap is marked done even when it is dropped, so it does not fire late once the time to
    // stay in 3D runs out.
    if (!bSnapDone && !Row.SnapReality.empty() && AttackClock >= Row.SnapSeconds)
    {
        bSnapDone = true;
        if (bForceReality && !bSnapHeldIn3D)
        {
            ForceRealityTarget = Str::EqualsIgnoreCase(Row.SnapReality, "Side2D") ? ERealityMode::Side2D : ERealityMode::FirstPerson3D;
            if (Row.SnapCut)
            {
                // The cut line is measured before the mode is switched, while the view being left
                // is still in force.
                MeasureCutLine(Player);
                if (Player && Player->Reality)
                    Player->Reality->SetModeImmediate(ForceRealityTarget);
                PlayDreamShift();
                if (AttackClock >= Row.CameraFromSeconds && AttackClock < Row.CameraToSeconds)
                    ShoulderWeight = 1.0f;
            }
            else
            {
                // Without a cut the change is only requested here, with its timer started from
                // zero. CancelAttack withdraws a request that is still pending.
                bForceRealityPending = true;
                ForceRealitySeconds = 0.0f;
            }
        }
    }

    FireRowCues();
    if (!bAttackLineSaid && !Row.Line.empty() && AttackClock >= Row.LineSeconds)
    {
        bAttackLineSaid = true;
        SayLine(Row.Line, false);
    }

    if (bForceReality && Player && Str::EqualsIgnoreCase(Row.AttackID, LegsOutAttackID))
    {
        const int32 N = int32(LegsFlickerSeconds.size());
        if (!bLegsCrackDone && AttackClock >= LegsCrackSeconds)
        {
            bLegsCrackDone = true;
            // The crack spans the time to the last flicker plus a quarter second: a crack at 0.9
            // and a last flicker at 1.4 give 0.75. With no flickers only the 0.25 remains.
            const float Last = N > 0 ? LegsFlickerSeconds.back() : LegsCrackSeconds;
            UMorvekRealityCrack::CrackScreen(this, 0.35f, FMath::Max(0.0f, Last - LegsCrackSeconds) + 0.25f, false, true);
        }
        // A loop, so that a long frame plays through all the flickers it passed, in order, and
        // still ends on the right view.
        while (NextLegsFlicker < N && LegsFlickerSeconds[NextLegsFlicker] <= AttackClock)
        {
            // K counts the flickers still to come, so the last one has K = 0 and ends in first
            // person whatever the list's length. Four flickers give side, first person, side,
            // first person.
            const int32 K = N - 1 - NextLegsFlicker;
            const ERealityMode View = K % 2 == 0 ? ERealityMode::FirstPerson3D : ERealityMode::Side2D;
            if (URealityComponent* Reality = Player->Reality; Reality && (Reality->Mode != View || Reality->bShifting))
                Reality->SetModeImmediate(View);
            if (K > 0)
            {
                if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
                    Audio->PlayCue(this, FName("breakout_crack_single"));
            }
            else
                PlayDreamShift();
            ++NextLegsFlicker;
        }
    }

    // A negative LegsOutSeconds turns this off for the row.
    if (Row.LegsOutSeconds >= 0.0f && AttackClock >= Row.LegsOutSeconds && !bLegsOut)
    {
        bLegsOut = true;
        LegsOutTime = GetWorldTime();
        EmitFightEvent(TEXT("LegsOut"));
    }

    // Each move needs its own run state at the same index. If the two lists differ in length, no
    // move is advanced.
    if (!Row.Moves.empty() && MoveStates.size() == Row.Moves.size())
        for (size_t I = 0; I < Row.Moves.size(); ++I)
            if (!MoveStates[I].bDone && AttackClock >= Row.Moves[I].TimeSeconds)
                AdvanceMove(Row.Moves[I], MoveStates[I], AttackClock - Row.Moves[I].TimeSeconds, Player, DeltaSeconds);

    UpdateDome(Player);

    if (!bHazardRequested && !Row.Hazard.empty() && AttackClock >= Row.HazardSeconds)
    {
        // Set before the request, so a refused hazard is not asked for again every frame. The cue
        // sounds only if the request succeeds.
        bHazardRequested = true;
        if (RequestHazard(Row.Hazard))
            FireEventCue(TEXT("HazardStart"));
    }

    if (Row.Top.Enabled)
    {
        if (!bTopLaunched && AttackClock >= Row.Top.StartSeconds)
        {
            bTopLaunched = true;
            LaunchTop(Player);
        }
        // The boss keeps turning to the player for as long as the top is out, on top of any
        // turning done for the next hit.
        if (TopState.State != 0)
            TurnTowardPlayer(Player, DeltaSeconds * AimTurnRate);
    }

    if (AMorvekAttackTarget* Glint = GlintTarget)
    {
        // The window includes its start and excludes its end, and a struck glint does not come
        // back during the row.
        const bool bShow = Row.ReflectionLeadSeconds > 0.0f && !bGlintStruck && Row.GlintStartSeconds <= AttackClock && AttackClock < Row.GlintEndSeconds;
        if (bShow)
        {
            FVector At = GetActorLocation() + GetActorForwardVector() * Row.GlintOffsetCm;
            At.Z = GetFeetZ() + 40.0;
            Glint->SetActorLocation(At);
        }
        // Acts only on a change, so the show and hide cues sound once each. The target was already
        // moved above, so it never appears at an old place.
        if (bShow != Glint->bActive)
        {
            Glint->SetActive(bShow);
            FireEventCue(bShow ? TEXT("GlintShow") : TEXT("GlintHide"));
        }
    }

    // The hits.
    bool bBlowUnderWay = false;
    // A blow still in its active time keeps the boss from turning toward the next one. Rings are
    // left out because they spread from their own centre whichever way the boss faces.
    for (size_t I = 0; I < Row.Hits.size() && I < HitStates.size(); ++I)
        if (HitStates[I].bStarted && !Str::EqualsIgnoreCase(Row.Hits[I].Shape, "Ring") && AttackClock < Row.Hits[I].TimeSeconds + Row.Hits[I].ActiveSeconds)
            bBlowUnderWay = true;
    bool bHeldByHit = false;
    bool bFirstAimed = false;
    // Read once, so every hit of this frame is judged against the same crossing.
    const int32 TopQ = GetTopCrossing();
    for (size_t I = 0; I < Row.Hits.size() && I < HitStates.size(); ++I)
    {
        const FAttackHit& Hit = Row.Hits[I];
        FBossHitState& Run = HitStates[I];
        const int32 Index = int32(I);

        if (Str::EqualsIgnoreCase(Hit.Follow, "Umbrella"))
        {
            // Umbrella hits are timed by the top's crossings instead of the clock, so they skip
            // the telegraph and active-time rules further down.
            Run.Center = ComputeHitCenter(Index);
            if (Run.Result != EBossHitResult::Pending || !bTopLaunched)
                continue;
            const int32 Q = TopQ;
            if (!Run.bStarted)
            {
                // The hit opens when its own crossing begins. If the count goes from 0 to 2
                // between frames, a hit waiting for crossing 1 is cancelled instead of striking
                // late.
                if (Q == Hit.TopCrossing)
                {
                    Run.bStarted = Run.bAimLocked = true;
                    if (!Hit.ImpactCue.empty())
                        FireCueAt(Hit.ImpactCue, Run.Center);
                }
                else if (Q < 0 || Q > Hit.TopCrossing)
                    Run.Result = EBossHitResult::Cancelled;
            }
            else if (Q == Hit.TopCrossing)
            {
                if (!Run.bContact)
                    TryHitPlayer(Index, Player);
            }
            else
                SetHitResult(Index, Run.bContact ? EBossHitResult::Suppressed : Run.bJumped ? EBossHitResult::Jumped : EBossHitResult::Missed, Player);
            if (!IsAttacking())
                return;
            continue;
        }

        const float LockTime = AimLockTime(Hit, FacingLockFraction);
        if (!Run.bStarted)
        {
            // Only the earliest hit not yet started steers the boss, and only until its aim locks.
            // Later hits wait their turn.
            if (!bFirstAimed)
            {
                bFirstAimed = true;
                if (AttackClock < LockTime && !bBlowUnderWay)
                    TurnTowardPlayer(Player, DeltaSeconds * AimTurnRate);
            }
            if (!Run.bAimLocked)
            {
                // The centre is taken once more on the very frame the aim locks, then stays, so
                // the player can step out of it.
                Run.Center = ComputeHitCenter(Index);
                if (AttackClock >= LockTime)
                    Run.bAimLocked = true;
            }
        }
        // These hits ride on the boss or on a move, so their centre goes on following past the aim
        // lock until a result is set.
        if ((Str::EqualsIgnoreCase(Hit.Follow, "Boss") || !Hit.CenterOnMove.empty()) && Run.Result == EBossHitResult::Pending)
            Run.Center = ComputeHitCenter(Index);

        if (AttackClock < Hit.TimeSeconds - Hit.TelegraphSeconds)
            continue;
        if (!Run.bTelegraphed)
        {
            Run.bTelegraphed = true;
            if (!Hit.WindupCue.empty())
                FireCueAt(Hit.WindupCue, Run.Center);
        }
        if (AttackClock < Hit.TimeSeconds)
            continue;

        if (!Run.bStarted)
        {
            Run.bStarted = Run.bAimLocked = true;
            if (!Hit.CenterOnHit.empty())
                Run.Center = ComputeHitCenter(Index);
            // The ring test in TryHitPlayer takes this as the radius of the previous frame, so the
            // first band starts at the hit's own radius.
            Run.RingRadius = Hit.RadiusCm;
            if (Hit.TravelCm > 0.0f)
            {
                InitTravel(Index, Run);
                // The previous centre starts at the throw point, so the first sweep does not begin
                // from the aimed centre.
                Run.Center = Run.PreviousCenter = Run.TravelStart;
            }
            if (!Hit.ImpactCue.empty())
                FireCueAt(Hit.ImpactCue, Run.Center);
            if (Hit.Look >= 0)
                SetVfxStyle(Hit.Look);
            // A feint shows its cues and look but is decided at once: it is never tested against
            // the player and never enters DeliveredHits.
            if (Hit.Feint)
            {
                Run.Result = EBossHitResult::Cancelled;
                Run.bCounted = true;
            }
        }
        // Placed before the result check, so the weapon finishes its path even after the blow is
        // decided. The floor on TravelSeconds prevents a division by zero.
        if (Hit.TravelCm > 0.0f)
            Run.Center = GetTravelPoint(Hit, Run, (AttackClock - Hit.TimeSeconds) / FMath::Max(Hit.TravelSeconds, 0.0001f));

        if (Run.Result != EBossHitResult::Pending)
            continue;
        if (!Run.bContact)
        {
            TryHitPlayer(Index, Player);
            if (!IsAttacking())
                return;
        }
        if (!Run.bCounted)
        {
            // Counted once, on the first tested frame that leaves the attack running. A perfect
            // parry on that same frame keeps the hit off the list.
            Run.bCounted = true;
            if (Run.Result != EBossHitResult::Perfect)
                DeliveredHits.push_back(Index);
        }
        if (Run.Result != EBossHitResult::Pending)
            continue;
        const float A = GetHitActiveSeconds(Hit);
        const float Since = AttackClock - Hit.TimeSeconds;
        if (Run.bContact)
        {
            // A contact without an answer may hold the row open for half a second past the active
            // time. An impact at 2.0 active for 0.2 is given up at 2.7.
            if (Since >= A + 0.5f)
                SetHitResult(Index, EBossHitResult::Suppressed, Player);
            else
                bHeldByHit = true;
        }
        else if (Since >= A)
            SetHitResult(Index, Run.bJumped ? EBossHitResult::Jumped : EBossHitResult::Missed, Player);
        if (!IsAttacking())
            return;
    }

    if (bHoldBegins)
    {
        // Started only after this frame's cues, moves and hits have run, so everything due up to
        // the hold point has happened.
        StartTimeHold(Player);
        return;
    }

    if (State == EBossState::Windup)
    {
        const float First = Row.Hits.empty() ? Row.WindupSeconds : Row.Hits[0].TimeSeconds;
        if (AttackClock >= First)
        {
            State = EBossState::Active;
            StateSeconds = 0.0f;
        }
    }

    // The row ends only when its time is up, no contact waits for an answer and the top has come
    // back to state 0.
    if (AttackClock < AttackEndSeconds || bHeldByHit || TopState.State != 0)
        return;
    if (AMorvekAttackTarget* Glint = GlintTarget)
        Glint->SetActive(false);
    // Needs at least one perfect parry and no guarded or landed hit in the row. This stagger takes
    // the place of any follow-up attack.
    if (Row.PunishOnCleanDefense && PerfectParryCount >= 1 && !bDefenseNotClean)
        Stagger(Row.PunishSeconds > 0.0f ? Row.PunishSeconds : CounterWindowSeconds, TEXT("Stagger"));
    else if (!StartThenAttack())
    {
        State = EBossState::Recovery;
        StateSeconds = 0.0f;
        BreakDome();
    }
}

// Stops everything the row has running but leaves State to the caller. The run lists are marked,
// not emptied, because this can be reached from inside AdvanceAttack's loop over the hits through
// a parry's stagger.
void AMorvekBoss::CancelAttack()
{
    bForceRealityPending = false;
    BreakDome();
    // Only a hop that belongs to a turn-in is stopped, so bTurnInRunning must be read here before
    // the next line clears it.
    bHopRunning = bHopRunning && !bTurnInRunning;
    bTurnInRunning = false;
    for (FBossMoveRun& Run : MoveStates)
        Run.bDone = true;
    bFloating = bFloatStarted = false;
    FloatPoseName.clear();
    // A top still out is sent into state 4 from its present opening and spin. One already in that
    // state is left alone, or its timer would start over.
    if (TopState.State != 0 && TopState.State != 4)
    {
        TopState.State = 4;
        TopState.Timer = 0.0f;
        TopState.CatchOpen = TopState.Open;
        TopState.CatchSpin = TopState.SpinShare;
        TopState.bFastCatch = true;
    }
    // Written directly, so cancelled hits send no OnHitResult. Results already decided are kept.
    for (FBossHitState& Run : HitStates)
        if (Run.Result == EBossHitResult::Pending)
            Run.Result = EBossHitResult::Cancelled;
    if (bShieldUp)
        LowerShield();
    if (AMorvekAttackTarget* Seam = SeamTarget)
        Seam->SetActive(false);
    if (bHoldActive)
    {
        // The player must be unfrozen here, since the clock that would end the hold no longer runs
        // after a cancel.
        bHoldActive = false;
        bHoldDone = true;
        if (AMorvekPlayerCharacter* Held = HeldPlayer.Get())
            Held->SetFrozen(false);
        HeldPlayer = nullptr;
    }
    if (AMorvekAttackTarget* Fracture = FractureTarget)
        Fracture->SetActive(false);
    if (AMorvekAttackTarget* Glint = GlintTarget)
        Glint->SetActive(false);
}

FVector AMorvekBoss::GetTravelDirection(const FAttackHit& Hit) const
{
    const AMorvekPlayerCharacter* Player = FindPlayer();
    const FVector Forward = GetActorForwardVector();
    // In the side view the throw goes straight along X by the sign of the facing, and the hit's
    // travel angle is ignored.
    if (IsSideView(Player))
        return FVector(Forward.X < 0.0 ? -1.0 : 1.0, 0.0, 0.0);
    const FVector Flat = FVector(Forward.X, Forward.Y, 0.0).GetSafeNormal();
    return TurnAboutUp(Flat.IsNearlyZero() ? FVector(1, 0, 0) : Flat, Hit.TravelAngleDegrees);
}

// Sets a straight path first, which is the final one for most cases. Only a returning, curved
// throw at a player outside the side view is re-aimed, so that its loop passes through the
// player's bearing.
void AMorvekBoss::InitTravel(int32 Hit, FBossHitState& HitState)
{
    if (Hit < 0 || Hit >= int32(CurrentAttack.Hits.size()))
        return;
    const FAttackHit& Row = CurrentAttack.Hits[Hit];
    const FVector At = GetActorLocation();
    const double Floor = GetFeetZ();
    const FVector D = GetTravelDirection(Row);
    HitState.TravelDirection = D;
    HitState.TravelStart = FVector(At.X + ThrowOffsetCm * D.X, At.Y + ThrowOffsetCm * D.Y, Floor + ThrowOffsetCm * D.Z);
    HitState.TravelLength = Row.TravelCm;
    HitState.TravelCurve = 0.0f;

    const AMorvekPlayerCharacter* Player = FindPlayer();
    if (!Player || IsSideView(Player) || !Row.TravelReturn || std::abs(Row.TravelCurveCm) <= 1e-8f)
        return;
    const FVector PlayerAt = Player->GetActorLocation();
    const FVector Flat(PlayerAt.X - At.X, PlayerAt.Y - At.Y, 0.0);
    const double W = Flat.Size();
    if (W < 1.0)
        return;
    const FVector U = Flat / W;
    HitState.TravelStart = FVector(At.X + ThrowOffsetCm * U.X, At.Y + ThrowOffsetCm * U.Y, Floor);
    HitState.TravelCurve = Row.TravelCurveCm;
    const double P = FMath::Max(W - ThrowOffsetCm, 0.0);
    // Lengthens the throw to pass the player, within 1 to 1.6 times TravelCm. With the player 500
    // past the throw point, TravelPastCm 200 and TravelCm 500, the length is 700.
    if (Row.TravelPastCm > 0.0f)
        HitState.TravelLength = float(FMath::Max(FMath::Min(Row.TravelPastCm + P, 1.6 * Row.TravelCm), double(Row.TravelCm)));
    double S1 = 0.0, S2 = 0.0;
    // Walks the outward half of the loop in 24 steps, with the same sines as GetTravelPoint, to
    // the first point at least as far out as the player. If none reaches him, the last step leaves
    // almost no side offset and the throw goes straight at him.
    for (int32 I = 1; I <= 24; ++I)
    {
        S1 = std::sin(I / 48.0 * UE_PI);
        S2 = std::sin(I / 48.0 * 2.0 * UE_PI);
        const double Reach2 = (S2 * HitState.TravelCurve) * (S2 * HitState.TravelCurve) + (S1 * HitState.TravelLength) * (S1 * HitState.TravelLength);
        if (P * P <= Reach2)
            break;
    }
    // Turns the throw back by the angle at which the curve leaves its axis. A point 300 out and
    // 100 aside lies 18.4 degrees off, so the axis is turned 18.4 degrees the other way and the
    // point falls on the player's line.
    HitState.TravelDirection = TurnAboutUp(U, -FMath::RadiansToDegrees(std::atan2(S2 * HitState.TravelCurve, S1 * HitState.TravelLength)));
}

// A returning weapon is farthest out at share 0.5 and back at its start at 1, swinging to one side
// on the way out and to the other on the way home. At 0.25 it is 0.71 of the length out with the
// full curve aside. The clamp keeps it at its end point afterwards.
FVector AMorvekBoss::GetTravelPoint(const FAttackHit& Hit, const FBossHitState& HitState, float Share) const
{
    const double B = FMath::Clamp(double(Share), 0.0, 1.0);
    const double Out = Hit.TravelReturn ? std::sin(B * UE_PI) : B;
    const FVector Side = TurnAboutUp(HitState.TravelDirection, 90.0);
    return HitState.TravelStart + HitState.TravelDirection * (Out * HitState.TravelLength) + Side * (std::sin(B * 2.0 * UE_PI) * HitState.TravelCurve);
}
