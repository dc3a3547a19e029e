// The boss's brain: the per-frame state machine, the choice and start of attacks, follow-ups, the
// idle hop and dash, facing and flinches.

#include "Boss/MorvekBoss.h"

#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBossGiant.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Framework/World.h"

#include <cmath>

namespace
{
// AllowsMode compares this text with the entries in a row's AllowedRealityModes, so the data must
// use these two spellings, in any letter case. Every mode other than Side2D reads as
// FirstPerson3D.
const char* ModeName(ERealityMode Mode)
{
    return Mode == ERealityMode::Side2D ? "Side2D" : "FirstPerson3D";
}

bool ListHas(const std::vector<FString>& List, const FString& Name)
{
    for (const FString& Item : List)
        if (Str::EqualsIgnoreCase(Item, Name))
            return true;
    return false;
}

// An empty mode list means no restriction, so such a row passes in both realities.
bool AllowsMode(const FAttackTiming& Row, ERealityMode Mode)
{
    return Row.AllowedRealityModes.empty() || ListHas(Row.AllowedRealityModes, ModeName(Mode));
}

// With no player or no reality component the mode falls back to Side2D, so callers get a usable
// mode without a null check of their own.
ERealityMode PlayerMode(const AMorvekPlayerCharacter* Player)
{
    return Player && Player->Reality ? Player->Reality->Mode : ERealityMode::Side2D;
}

bool IsPlayerAlive(const AMorvekPlayerCharacter* Player)
{
    return Player && !Player->IsDead();
}

double Horizontal(const FVector& A, const FVector& B)
{
    return FVector::Dist2D(A, B);
}
}

// Resetting StateSeconds restarts the idle wait that UpdateBrain measures before the next attack.
// Recovery and stagger both end here.
void AMorvekBoss::SetIdle()
{
    State = EBossState::Idle;
    StateSeconds = 0.0f;
    BreakDome();
    SetVfxStyle(0);
}

// Runs one frame of the boss. The blend and mode bookkeeping happen in every state; after that,
// only Idle leaves the switch by break and reaches the movement and attack choice below it. The
// other handled states return from inside the switch, so idle movement cannot run during an
// attack, recovery, stagger or death.
void AMorvekBoss::UpdateBrain(AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    // The side-on share the player's sprite may take: rows that turn her side-on in the side view.
    float Target = 0.0f;
    if (State != EBossState::Idle && State != EBossState::Staggered && State != EBossState::Dead && CurrentAttack.SideOn3D &&
        IsSideView(Player))
        Target = 1.0f;
    const UWorld* World = GetWorld();
    // The step uses the world's frame time when there is a world, not the DeltaSeconds passed in.
    // At 2.5 per second a full swing from 0 to 1 takes 0.4 seconds.
    const float Step = 2.5f * (World ? World->GetDeltaSeconds() : DeltaSeconds);
    // The squared test ignores gaps under 0.0001. The clamp limits the change to one step, and to
    // the remaining gap when that is smaller, so the blend lands on its target without
    // overshooting.
    if ((SideOnBlend - Target) * (SideOnBlend - Target) >= 1e-8f)
        SideOnBlend += FMath::Clamp(Target - SideOnBlend, -Step, Step);

    const ERealityMode Mode = PlayerMode(Player);
    // A mode change counts only once the shift has finished. LastModeChangeTime therefore dates
    // from the settled view, and StartAttack measures FlipEverySeconds from it.
    if (Player && Player->Reality && Mode != LastSettledMode && !Player->Reality->bShifting)
    {
        LastSettledMode = Mode;
        LastModeChangeTime = GetWorldTime();
    }

    switch (State)
    {
    case EBossState::Idle:
        break;
    case EBossState::Windup:
    case EBossState::Active:
        if (Str::EqualsIgnoreCase(CurrentAttack.Kind, "ShellShield"))
            AdvanceShieldAttack(Player, DeltaSeconds);
        else if (Str::EqualsIgnoreCase(CurrentAttack.Kind, "Hazard"))
            AdvanceHazardAttack(Player, DeltaSeconds);
        else
            AdvanceAttack(Player, DeltaSeconds);
        return;
    case EBossState::Recovery:
        if (StateSeconds >= CurrentAttack.RecoverySeconds)
            SetIdle();
        return;
    case EBossState::Staggered:
        if (StateSeconds >= StaggerDurationSeconds)
            SetIdle();
        return;
    case EBossState::Dead:
        // During the false victory the attack clock and row cues keep running although the state
        // is Dead. The respawn timer is considered only when that sequence is neither running nor
        // ending.
        if (bFalseVictoryRunning)
        {
            StepAttackClock(DeltaSeconds);
            FireRowCues();
        }
        else if (!bFalseVictoryEnding && StateSeconds >= RespawnSeconds)
            ResetFight();
        return;
    }

    // Idle: move, then perhaps attack.
    const bool bAlive = IsPlayerAlive(Player);
    if (bAlive)
    {
        // bHopRunning is tested as well, so a hop already under way is carried to its landing even
        // if bHopAround has been switched off.
        if (bHopAround || bHopRunning)
            UpdateIdleHop(Player, DeltaSeconds);
        else if (bChasePlayer)
        {
            const FVector At = GetActorLocation();
            const FVector PlayerAt = Player->GetActorLocation();
            const double D = Horizontal(At, PlayerAt);
            if (PreferredRange < D && D <= AggroRange)
            {
                // The move is capped by the distance left to PreferredRange. With 10 units left, a
                // speed of 300 and a 0.1 second frame, she moves 10 and not 30.
                const double Move = FMath::Min(double(DeltaSeconds) * ChaseSpeed, D - PreferredRange);
                FVector Direction;
                if (IsSideView(Player))
                    Direction = FVector(PlayerAt.X - At.X >= 0.0 ? 1.0 : -1.0, 0.0, 0.0);
                else
                    Direction = FVector(PlayerAt.X - At.X, PlayerAt.Y - At.Y, 0.0).GetSafeNormal();
                SetActorLocation(At + Direction * Move);
            }
        }
    }
    // No attack is picked in the middle of a hop or while she is above the floor; the choice waits
    // for a later frame.
    if (!bAutoAttack || !bAlive || bHopRunning || LiftCm > 0.0f)
        return;

    // With a fraction of 0.5 and MaxHP 1000 this triggers at 500 HP or less. It comes before the
    // idle wait and range test, so neither delays it. If the named row exists, it is started and
    // bLegsOut is left unset here; without a row the flag, time and event are set at once and the
    // normal choice goes on in the same frame.
    if (!bLegsOut && LegsOutHealthFraction > 0.0f && HP <= LegsOutHealthFraction * MaxHP)
    {
        FAttackTiming LegsRow;
        if (UMorvekAttackData* Data = UMorvekAttackData::Get(this); Data && Data->FindAttack(LegsOutAttackID, LegsRow))
        {
            StartAttack(LegsRow);
            return;
        }
        bLegsOut = true;
        LegsOutTime = GetWorldTime();
        EmitFightEvent(TEXT("LegsOut"));
    }

    // A positive idle time from the current phase overrides the general IdleSeconds; zero or less
    // means the phase does not set one.
    const float Wait = PhaseIdleSeconds > 0.0f ? PhaseIdleSeconds : IdleSeconds;
    if (StateSeconds < Wait || Horizontal(GetActorLocation(), Player->GetActorLocation()) > AggroRange)
        return;
    FAttackTiming Chosen;
    if (ChooseAttack(Player, Chosen))
        StartAttack(Chosen);
}

// Picks the next row in stages: find the permitted list, try a phase's entry attack, filter the
// rows, drop a staged repeat, honour guaranteed attacks, then roll by weight. Out is written only
// when the result is true. Nothing is started here, but phase state can change and a phase cue can
// fire.
bool AMorvekBoss::ChooseAttack(AMorvekPlayerCharacter* Player, FAttackTiming& Out)
{
    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    if (!Data)
        return false;
    Data->EnsureLoaded();
    const float H = GetHealthFraction();
    const ERealityMode Mode = PlayerMode(Player);

    std::vector<FString> List = AttackIDs;
    // When bListed is true, only named rows qualify, even those marked DirectorOnly. Without a
    // list every row is considered except the DirectorOnly ones. A non-empty AttackIDs takes
    // precedence over the phase director.
    bool bListed = !AttackIDs.empty();
    float F = 0.0f, G = 1.0f;
    if (bUsePhaseDirector && AttackIDs.empty())
    {
        const std::vector<FBossPhase>& Phases = Data->Phases;
        for (size_t I = 0; I < Phases.size(); ++I)
        {
            const FBossPhase& Phase = Phases[I];
            // The first phase whose minimum is at or below the current health wins, so phases must
            // be ordered from high minimum to low. With minimums 0.66, 0.33 and 0, health 0.5
            // selects the second, giving the band F = 0.33 to G = 0.66.
            if (H < Phase.MinHealthPercent)
                continue;
            bListed = true;
            List = Phase.Attacks;
            F = Phase.MinHealthPercent;
            G = I > 0 ? Phases[I - 1].MinHealthPercent : 1.0f;
            // Phase entry is detected by name, so the cue, idle time and entry attack are set up
            // once per change and not on each choice.
            if (!Str::EqualsIgnoreCase(Phase.Name, CurrentPhaseName))
            {
                CurrentPhaseName = Phase.Name;
                PendingEntryAttackID = Phase.EntryAttack;
                PhaseIdleSeconds = Phase.IdleSeconds;
                UE_LOG(LogMorvekBoss, Log, "Phase %s begins", Phase.Name.c_str());
                if (!Phase.Cue.empty())
                    FireCue(Phase.Cue);
            }
            if (!PendingEntryAttackID.empty())
            {
                const FString Entry = PendingEntryAttackID;
                // Cleared before the lookup, so an entry attack that is not found or not allowed
                // now is dropped and the choice falls through to the phase's list.
                PendingEntryAttackID.clear();
                FAttackTiming Row;
                if (Data->FindAttack(Entry, Row) && AllowsMode(Row, Mode) && !(Row.Only3D && IsSideView(Player)) &&
                    !(!Row.Stage.empty() && Str::EqualsIgnoreCase(Row.AttackID, LastAttackID)))
                {
                    Out = Row;
                    return true;
                }
            }
            break;
        }
    }

    bool bHazardFree = false;
    // The arena's hazard service is asked only when a row needs it.
    bool bHazardAsked = false;
    // These point into Data->Attacks, so that vector must not be changed or reloaded until the
    // choice is finished.
    std::vector<const FAttackTiming*> Candidates;
    double W = 0.0;
    for (const FAttackTiming& Row : Data->Attacks)
    {
        if (bListed ? !ListHas(List, Row.AttackID) : Row.DirectorOnly)
            continue;
        // Rows with no positive weight are dropped here, which keeps W above zero whenever there
        // is a candidate. It also means a guaranteed attack needs a positive weight.
        if (!AllowsMode(Row, Mode) || Row.RequiresWeakpoint || H < Row.MinBossHealthPercent || Row.Weight <= 0.0f)
            continue;
        if (Row.RequiresLegs && !bLegsOut)
            continue;
        // The attack clock cancels a 3D-only row on its first frame in the side view, forced
        // reality or not: such a pick would stand her idle for a turn.
        if (Row.Only3D && IsSideView(Player))
            continue;
        if (Str::EqualsIgnoreCase(Row.Kind, "Hazard") || Row.RequiresHazard)
        {
            if (!bHazardAsked)
            {
                bHazardAsked = true;
                bHazardFree = CanStartHazard();
            }
            if (!bHazardFree)
                continue;
        }
        Candidates.push_back(&Row);
        W += Row.Weight;
    }

    // A row with a Stage is not played twice in a row if there is an alternative. Its weight
    // leaves W too, so the roll still matches the remaining rows. A sole candidate may repeat.
    if (Candidates.size() >= 2)
        for (size_t I = 0; I < Candidates.size(); ++I)
            if (!Candidates[I]->Stage.empty() && Str::EqualsIgnoreCase(Candidates[I]->AttackID, LastAttackID))
            {
                W -= Candidates[I]->Weight;
                Candidates.erase(Candidates.begin() + std::ptrdiff_t(I));
                break;
            }
    if (Candidates.empty())
        return false;

    // In the lower half of the health band, a guaranteed attack not yet used goes ahead of the
    // roll, in list order. For the band 0.33 to 0.66 this begins at 0.495. Without a phase the
    // band is 0 to 1, so it begins at half health.
    if (!GuaranteedAttackIDs.empty() && H <= (F + G) * 0.5f)
        for (const FString& Id : GuaranteedAttackIDs)
        {
            if (UsedAttackIDs.count(Id))
                continue;
            for (const FAttackTiming* Row : Candidates)
                if (Str::EqualsIgnoreCase(Row->AttackID, Id))
                {
                    Out = *Row;
                    return true;
                }
        }

    // Weighted roll: with weights 1 and 3, a draw of 0.5 gives 2.0; subtracting 1 leaves 1.0,
    // subtracting 3 goes below zero, so the second row is taken.
    double Pick = double(DrawRandom()) * W;
    for (const FAttackTiming* Row : Candidates)
    {
        Pick -= Row->Weight;
        if (Pick <= 0.0)
        {
            Out = *Row;
            return true;
        }
    }
    // Rounding can leave a tiny positive remainder after the last subtraction; the last candidate
    // then takes it.
    Out = *Candidates.back();
    return true;
}

// Replaces whatever attack is current and resets the per-attack state before entering Windup. It
// does not check state, range or mode; callers such as ChooseAttack and StartAttackByID decide
// whether the row may start.
void AMorvekBoss::StartAttack(const FAttackTiming& Row)
{
    // This must come before the assignment below, while CurrentAttack still holds the outgoing
    // row.
    CancelAttack();

    CurrentAttack = Row;
    // One state per hit, in the same order as the row's Hits. MoveStates is matched to Moves the
    // same way, so both are rebuilt for each attack.
    HitStates.assign(CurrentAttack.Hits.size(), FBossHitState());
    DeliveredHits.clear();
    ++AttackSerial;
    LastAttackID = CurrentAttack.AttackID;
    // ChooseAttack reads this set to tell which guaranteed attacks are still owed, and attacks
    // started by ID or as follow-ups count as well.
    UsedAttackIDs.insert(CurrentAttack.AttackID);

    AttackClock = 0.0f;
    AttackEndSeconds = GetAttackEndSeconds(CurrentAttack);
    NextCueIndex = 0;
    PerfectParryCount = 0;
    bDefenseNotClean = bHoldDone = bGlintStruck = bHopRunning = false;
    HopMoveState = FBossMoveRun();
    HopMoveSeconds = 0.0f;
    MoveStates.assign(CurrentAttack.Moves.size(), FBossMoveRun());

    bSnapDone = bSnapCrackDone = bLegsCrackDone = bTopLaunched = false;
    bCutLineStart = bCutLineEnd = false;
    bHazardRequested = bShieldHazardStarted = bHazardThenUsed = bDomeRaised = bDomeBroken = false;
    NextLegsFlicker = 0;
    UE_LOG(LogMorvekBoss, Log, "Attack %s started", CurrentAttack.AttackID.c_str());

    UWorld* World = GetWorld();
    if (!CurrentAttack.Giant.empty() && World)
    {
        // The giant is spawned once and reused by later attacks, while its form is set up again
        // for each row that names one.
        if (!Giant)
        {
            FActorSpawnParameters Params;
            Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
            Giant = World->SpawnActor<AMorvekBossGiant>(GetActorLocation(), GetActorRotation(), Params);
        }
        if (AMorvekBossGiant* Form = Giant)
            Form->SetupForm(this, CurrentAttack.Giant);
    }
    if (Str::EqualsIgnoreCase(CurrentAttack.Kind, "ShellShield"))
    {
        // The random seam stays at least SeamMinAngle away from zero on both sides. With a minimum
        // of 60, draws from 0 to 1 give angles from 60 to 300. A shield that is not all round puts
        // it at 180.
        SeamAngle = CurrentAttack.ShieldAllRound ? SeamMinAngle + DrawRandom() * (360.0f - 2.0f * SeamMinAngle) : 180.0f;
        LayoutShellTiles(CurrentAttack.ShieldAllRound);
    }
    if (Str::EqualsIgnoreCase(CurrentAttack.Kind, "Beat"))
        StartFlinch(-GetActorForwardVector(), 1.6f);

    bAttackLineSaid = false;
    State = EBossState::Windup;
    StateSeconds = 0.0f;
    bTurnInRunning = false;

    AMorvekPlayerCharacter* Player = FindPlayer();
    if (Player)
    {
        // Unwinding gives the short way round: a yaw of 170 and a target of -170 differ by -340,
        // which becomes 20, so no needless turn is started.
        const float Bearing = FMath::UnwindDegrees(GetYawToward(GetActorLocation(), Player) - float(GetActorRotation().Yaw));
        if (std::abs(Bearing) > TurnInDegrees && TurnInSeconds > 0.0f && LiftCm <= 0.0f)
        {
            // The turn borrows the idle hop's move fields, which is why they were reset above and
            // are filled only now. A quarter of its time is the crouch, so 0.4 seconds includes
            // 0.1 of crouching.
            HopMove = FAttackMove();
            HopMove.Name = TEXT("turn");
            HopMove.Target = TEXT("Turn");
            HopMove.DurationSeconds = TurnInSeconds;
            HopMove.CrouchSeconds = 0.25f * TurnInSeconds;
            HopMove.HeightCm = bHarmless ? 0.0f : TurnInHeight;
            HopMoveState = FBossMoveRun();
            HopMoveSeconds = 0.0f;
            bHopRunning = bTurnInRunning = true;
        }
    }

    const ERealityMode Mode = PlayerMode(Player);
    // A row that names a reality asks for it only if bForceReality is on. Any name other than
    // Side2D or Either leads to FirstPerson3D, and Either means the opposite of the player's
    // present mode.
    bForceRealityPending = bForceReality && !CurrentAttack.ForceReality.empty();
    ForceRealitySeconds = 0.0f;
    ForceRealityTarget = Str::EqualsIgnoreCase(CurrentAttack.ForceReality, "Side2D") ? ERealityMode::Side2D : ERealityMode::FirstPerson3D;
    if (Str::EqualsIgnoreCase(CurrentAttack.ForceReality, "Either"))
        ForceRealityTarget = Player && Mode == ERealityMode::Side2D ? ERealityMode::FirstPerson3D : ERealityMode::Side2D;
    // Rows that name no reality can still cause a flip once the player has stayed in one mode for
    // FlipEverySeconds, but only to a mode the row allows.
    if (bForceReality && CurrentAttack.ForceReality.empty() && FlipEverySeconds > 0.0f && Player &&
        GetWorldTime() - LastModeChangeTime >= FlipEverySeconds)
    {
        ForceRealityTarget = Mode == ERealityMode::Side2D ? ERealityMode::FirstPerson3D : ERealityMode::Side2D;
        bForceRealityPending = AllowsMode(CurrentAttack, ForceRealityTarget);
    }
    // Until KeepIn3DUntil passes, a pending switch to the side view is dropped, not postponed.
    // Switches to 3D are unaffected.
    if (bForceRealityPending && ForceRealityTarget == ERealityMode::Side2D && GetWorldTime() < KeepIn3DUntil)
        bForceRealityPending = false;
}

// Starts a named row without the mode, health, weight and range filters of the normal choice. It
// is refused outside Idle and Recovery, for unknown ids and for rows of kind Ending.
bool AMorvekBoss::StartAttackByID(const FString& AttackID)
{
    if (State != EBossState::Idle && State != EBossState::Recovery)
        return false;
    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    FAttackTiming Row;
    if (!Data || !Data->FindAttack(AttackID, Row) || Str::EqualsIgnoreCase(Row.Kind, "Ending"))
        return false;
    StartAttack(Row);
    return true;
}

// Chains a random follow-up from the current row's list. False means nothing was started and the
// current attack is untouched.
bool AMorvekBoss::StartThenAttack()
{
    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    if (CurrentAttack.ThenAttackIDs.empty() || !Data || State == EBossState::Dead)
        return false;
    // A copy, because the filters below erase from it and StartAttack later overwrites
    // CurrentAttack.
    std::vector<FString> Ids = CurrentAttack.ThenAttackIDs;
    // The previous follow-up is excluded only when the list has at least two entries, so a single
    // follow-up can repeat each time.
    if (Ids.size() >= 2)
        std::erase_if(Ids, [this](const FString& Id) { return Str::EqualsIgnoreCase(Id, LastThenAttackID); });
    // Nor a follow-up the side view would cancel on its first frame.
    const bool bSide = IsSideView(FindPlayer());
    std::erase_if(Ids, [&](const FString& Id) {
        FAttackTiming Row;
        return bSide && Data->FindAttack(Id, Row) && Row.Only3D;
    });
    // Every id was the last follow-up: no follow-up this time.
    if (Ids.empty())
        return false;
    const int32 N = int32(Ids.size());
    // Draws an even index: with three ids a draw of 0.5 gives 1. The upper limit covers a draw of
    // exactly 1, which would otherwise index past the end.
    const int32 Index = FMath::Min(int32(std::floor(DrawRandom() * 32767.0f * N / 32767.0f)), N - 1);
    FAttackTiming Row;
    if (!Data->FindAttack(Ids[Index], Row))
        return false;
    LastThenAttackID = Ids[Index];
    StartAttack(Row);
    return true;
}

void AMorvekBoss::UpdateIdleHop(AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    // Pace factor once the legs are out. At 0.5 a hop lasts twice as long and covers half the
    // distance. The floor of 0.1 keeps the divisions below from blowing up.
    const float A = bLegsOut ? FMath::Max(LegsSpeedScale, 0.1f) : 1.0f;
    if (bHopRunning)
    {
        HopMoveSeconds += DeltaSeconds;
        if (AdvanceMove(HopMove, HopMoveState, HopMoveSeconds, Player, DeltaSeconds))
        {
            bHopRunning = false;
            HopPauseLeft = HopPauseSeconds / A;
            EmitFightEvent(TEXT("Land"));
        }
        return;
    }
    // The pause counts down only between hops, since a running hop returns above.
    HopPauseLeft -= DeltaSeconds;
    if (!bHopAround || HopPauseLeft > 0.0f || LiftCm > 0.0f || !Player)
        return;

    const bool bSide = IsSideView(Player);
    const FVector Floor = GetGroundLocation();
    const FVector PlayerAt = Player->GetActorLocation();
    // In the side view only the gap along X counts, so a depth offset cannot change which move is
    // chosen.
    const double D = bSide ? std::abs(PlayerAt.X - Floor.X) : Horizontal(Floor, PlayerAt);
    if (D > AggroRange)
        return;

    FAttackMove Move;
    Move.Name = TEXT("hop");
    Move.DurationSeconds = (HopSeconds + HopCrouchSeconds) / A;
    Move.CrouchSeconds = HopCrouchSeconds / A;
    Move.HeightCm = HopHeight;
    Move.DistanceCm = A * HopDistance;
    const double P = PreferredRange;
    bool bDash = false;
    // The gap to the player picks the move. With P = 400 and DashMinGap = 300, she dashes in
    // beyond 700, hops in from 420 to 700, leaps, sidesteps or adjusts from 240 to 420, and backs
    // off below 240.
    if (D > P + DashMinGap)
    {
        Move.Target = TEXT("Toward");
        Move.DistanceCm = DashDistance;
        Move.StopShortCm = float(P);
        bDash = true;
    }
    else if (D > P + 20.0)
    {
        Move.Target = TEXT("Toward");
        Move.StopShortCm = float(P);
    }
    else if (D >= 0.6 * P)
    {
        if (DrawRandom() < LeapChance)
        {
            Move.Target = TEXT("Past");
            Move.DistanceCm = 0.0f;
            Move.StopShortCm = float(P);
            Move.DurationSeconds = LeapSeconds / A;
            Move.HeightCm = LeapHeight;
        }
        else if (!bSide)
        {
            Move.Target = TEXT("Side");
            // The sidestep direction is kept between hops and reverses on about three in ten, so
            // she tends to circle one way.
            if (DrawRandom() < 0.3f)
                SideSign = -SideSign;
            if (DrawRandom() < DashChance)
            {
                Move.DistanceCm = 1.5f * HopDistance;
                bDash = true;
            }
        }
        else
        {
            // The side view has no room to sidestep, so she makes small corrections. With P = 400,
            // a gap of 380 gives a short step in, stopping at 280; a gap of 300 gives a step back
            // of 100. The minimum of 30 applies when she is nearly at range or beyond it.
            const bool bFar = D > 0.8 * P;
            Move.Target = bFar ? TEXT("Toward") : TEXT("Away");
            Move.StopShortCm = float(0.7 * P);
            Move.DistanceCm = bFar ? 0.45f * HopDistance : float(FMath::Max(P - D, 30.0));
            Move.HeightCm = 0.7f * HopHeight;
        }
    }
    else
    {
        Move.Target = TEXT("Away");
        Move.DistanceCm = float(FMath::Min(P - D, double(A * HopDistance)));
    }
    if (bDash)
    {
        // The target is worked out from the direction and distances chosen above, because the dash
        // time depends on the real length. For 600 units at speed 2000 and full pace, travel takes
        // 0.3 seconds, with the crouch added on top. The clamp keeps very short and very long
        // dashes readable.
        const FVector To = GetMoveTarget(Move, Floor, Player);
        Move.Name = TEXT("dash");
        Move.Streak = true;
        Move.HeightCm = 0.0f;
        Move.CrouchSeconds = 0.6f * HopCrouchSeconds;
        Move.DurationSeconds = FMath::Clamp(float(FVector::Dist(Floor, To)) / FMath::Max(A * DashSpeed, 1.0f), 0.16f, 0.45f) +
                               0.6f * HopCrouchSeconds;
    }
    if (Str::EqualsIgnoreCase(Move.Target, "Past"))
    {
        const FVector To = GetMoveTarget(Move, Floor, Player);
        // A leap past the player is given up if it would land within 0.6 of the preferred range of
        // her. It becomes an ordinary hop away, with the leap's time and height replaced as well.
        if (Horizontal(To, PlayerAt) < 0.6 * P)
        {
            Move.Target = TEXT("Away");
            Move.DurationSeconds = HopSeconds / A;
            Move.DistanceCm = float(FMath::Max(P - D, 30.0));
            Move.HeightCm = HopHeight;
        }
    }

    HopMove = Move;
    HopMoveState = FBossMoveRun();
    HopMoveSeconds = 0.0f;
    bHopRunning = true;
    if (bDash)
        ++DashCount;
    else
        ++HopCount;
    EmitFightEvent(bDash ? TEXT("Dash") : TEXT("Hop"));
}

// In the side view the result is only 0 or 180. Within one unit of the player along X, the present
// side is kept, so she does not flicker between the two when they overlap. In 3D a flat distance
// under one unit keeps the current yaw, since the direction would be meaningless.
float AMorvekBoss::GetYawToward(const FVector& From, const AMorvekPlayerCharacter* Player) const
{
    const float Current = float(GetActorRotation().Yaw);
    if (!Player)
        return Current;
    const FVector To = Player->GetActorLocation();
    if (IsSideView(Player))
    {
        if (To.X - From.X >= 1.0)
            return 0.0f;
        if (To.X - From.X <= -1.0)
            return 180.0f;
        return GetActorForwardVector().X < 0.0 ? 180.0f : 0.0f;
    }
    const FVector Flat(To.X - From.X, To.Y - From.Y, 0.0);
    if (Flat.Size() < 1.0)
        return Current;
    return float(FMath::RadiansToDegrees(std::atan2(Flat.Y, Flat.X)));
}

// A negative limit snaps straight to the player. Otherwise the limit caps the turn along the
// shorter way: from 170 toward -170 with a limit of 5, she goes to 175. In the side view a limited
// turn leaves the yaw as it is, so only a snap can change sides there.
void AMorvekBoss::TurnTowardPlayer(AMorvekPlayerCharacter* Player, float MaxDegrees)
{
    if (!Player)
        return;
    const float Desired = GetYawToward(GetActorLocation(), Player);
    float Yaw = float(GetActorRotation().Yaw);
    if (MaxDegrees < 0.0f)
        Yaw = Desired;
    else if (!IsSideView(Player))
        Yaw += FMath::Clamp(FMath::UnwindDegrees(Desired - Yaw), -MaxDegrees, MaxDegrees);
    SetActorRotation(FRotator(0.0, Yaw, 0.0));
}

// Stores the strength, start time and a flat unit direction for the flinch. A direction shorter
// than 0.01 on the ground plane, such as a purely vertical one, is replaced by straight backward.
void AMorvekBoss::StartFlinch(const FVector& Direction, float Strength)
{
    FlinchStrength = Strength;
    FlinchStartTime = GetWorldTime();
    FVector Flat(Direction.X, Direction.Y, 0.0);
    const double Length2 = Flat.SizeSquared();
    if (Length2 < 1e-4)
        Flat = -GetActorForwardVector();
    else if (Length2 != 1.0)
        Flat = Flat / std::sqrt(Length2);
    FlinchDirection = FVector(Flat.X, Flat.Y, 0.0);
}
