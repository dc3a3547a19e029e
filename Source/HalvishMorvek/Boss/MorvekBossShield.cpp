// The shell shield, the time hold, hazard rows, the water float, the force dome and the brood
// crabs thrown from the umbrella top.

#include "Boss/MorvekBoss.h"

#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekAttackTarget.h"
#include "Boss/MorvekBroodCrab.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekForceDome.h"

#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <cmath>

namespace
{
// Ignores case, so hazard names from the data file match however they are capitalised; an empty
// list matches nothing.
bool ListHas(const std::vector<FString>& List, const FString& Name)
{
    for (const FString& Item : List)
        if (Str::EqualsIgnoreCase(Item, Name))
            return true;
    return false;
}

FVector YawUnit(double Degrees)
{
    const double R = FMath::DegreesToRadians(Degrees);
    return FVector(std::cos(R), std::sin(R), 0.0);
}

// World radius of the player's capsule, using the smaller horizontal scale; 0 without a capsule,
// which leaves the push-out distances in RaiseShield with their fixed clearance alone.
double PlayerRadius(const AMorvekPlayerCharacter& Player)
{
    const UCapsuleComponent* Capsule = Player.GetCapsuleComponent();
    if (!Capsule)
        return 0.0;
    const FVector Scale = Capsule->GetComponentScale();
    return Capsule->GetUnscaledCapsuleRadius() * FMath::Min(Scale.X, Scale.Y);
}
}

// Places the tiles for a front or all-round shell and leaves them hidden. ShellTilesUsed tells
// UpdateShellVisuals and RaiseShield how many to show.
void AMorvekBoss::LayoutShellTiles(bool bAllRound)
{
    if (!bShellSlotApplied)
        return;
    const int32 Rows = FMath::Max(ShellRows, 1);
    // A ring gives up one slot for the seam. With a ShellRingTileCount of 1 or less no tile is
    // placed, so the division by it below is not reached.
    const int32 PerRow = bAllRound ? ShellRingTileCount - 1 : FMath::Max(ShellColumns, 1);
    size_t Next = 0;
    ShellTilesUsed = 0;
    // Next runs on across the rows, so when the tiles run out it is the upper rows that stay
    // short.
    for (int32 Row = 0; Row < Rows; ++Row)
        for (int32 J = 0; J < PerRow && Next < ShellTiles.size(); ++J, ++Next)
        {
            UStaticMeshComponent* Tile = ShellTiles[Next];
            if (!Tile)
                continue;
            if (bAllRound)
            {
                // Slot 0 is the seam and is skipped: with 12 slots the tiles stand 30 to 330
                // degrees round from SeamAngle, in steps of 30.
                const double Yaw = 360.0 / ShellRingTileCount * (J + 1) + SeamAngle;
                const FVector U = YawUnit(Yaw);
                Tile->SetRelativeLocation(FVector(ShieldRadius * U.X, ShieldRadius * U.Y, Row * ShellTileHeight + ShellOrigin.Z));
                Tile->SetRelativeRotation(FRotator(ShellRotation.Pitch, ShellRotation.Yaw + Yaw, ShellRotation.Roll));
            }
            else
            {
                // Columns are centred on ShellOrigin.Y: five tiles 40 cm wide sit at -80, -40, 0,
                // 40 and 80 cm.
                Tile->SetRelativeLocation(
                    FVector(ShellOrigin.X, (J - (PerRow - 1) * 0.5) * ShellTileWidth + ShellOrigin.Y, Row * ShellTileHeight + ShellOrigin.Z));
                Tile->SetRelativeRotation(ShellRotation);
            }
            ++ShellTilesUsed;
        }
    for (UStaticMeshComponent* Tile : ShellTiles)
        if (Tile)
            Tile->SetVisibility(false, true);
    // Matches the hiding above, so UpdateShellVisuals sees a change and shows the new layout when
    // the shell next appears.
    bShellShown = false;
}

// Runs a shield row frame by frame: the windup ends by raising the shield, Active holds it until
// the hazard or the hold time is over, and Recovery begins once it is down.
void AMorvekBoss::AdvanceShieldAttack(AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    StepAttackClock(DeltaSeconds);
    FireRowCues();
    if (!bAttackLineSaid && !CurrentAttack.Line.empty() && AttackClock >= CurrentAttack.LineSeconds)
    {
        bAttackLineSaid = true;
        SayLine(CurrentAttack.Line, false);
    }
    if (State == EBossState::Windup)
    {
        // She follows the player during the first part of the windup, then keeps her heading so
        // the shell comes up where it was announced. With a 2 s windup and a fraction of 0.6 she
        // stops turning at 1.2 s.
        if (AttackClock < FacingLockFraction * CurrentAttack.WindupSeconds)
            TurnTowardPlayer(Player, DeltaSeconds * AimTurnRate);
        if (AttackClock >= CurrentAttack.WindupSeconds)
        {
            RaiseShield();
            State = EBossState::Active;
            StateSeconds = 0.0f;
            bHazardRequested = true;
            // A hazard that is missing or refused leaves this false, and the shield then stands
            // for the plain ShieldHoldSeconds.
            bShieldHazardStarted = !CurrentAttack.Hazard.empty() && RequestHazard(CurrentAttack.Hazard);
            if (bShieldHazardStarted)
                FireEventCue(TEXT("HazardStart"));
        }
        return;
    }
    ShieldSeconds += DeltaSeconds;
    // With a hazard the first second counts as running, which gives it time to report itself;
    // after that the shield stays while any hazard runs, up to HazardMaxSeconds. A hazard ending
    // at 6 s with a limit of 10 lowers it at 6, whatever ShieldHoldSeconds says.
    const bool bStays = bShieldHazardStarted ? (ShieldSeconds <= 1.0f || IsAnyHazardRunning()) && ShieldSeconds < CurrentAttack.HazardMaxSeconds
                                             : ShieldSeconds < CurrentAttack.ShieldHoldSeconds;
    if (bStays)
        return;
    LowerShield();
    FireEventCue(TEXT("ShieldDown"));
    State = EBossState::Recovery;
    StateSeconds = 0.0f;
    // The dome must not outlast its row; without a standing dome this does nothing.
    BreakDome();
}

// Turns on the blocker for the row's kind of shield and moves a living player clear of it, then
// opens the seam target and shows the tiles. The ShieldUp event comes last, so its listeners find
// the shield complete.
void AMorvekBoss::RaiseShield()
{
    bShieldUp = true;
    ShieldSeconds = 0.0f;
    AMorvekPlayerCharacter* Player = FindPlayer();
    const bool bAlive = Player && !Player->IsDead();
    const FVector At = GetActorLocation();
    const FVector Scale = GetActorScale3D();
    // Flattened and made unit length again, so the push directions stay in the floor plane.
    const FVector Forward = FVector(GetActorForwardVector().X, GetActorForwardVector().Y, 0.0).GetSafeNormal();
    if (CurrentAttack.ShieldAllRound)
    {
        const float Reach = ShieldStandOff + ShieldRadius;
        if (UCapsuleComponent* Ring = ShieldRing)
        {
            // A capsule's half height cannot be less than its radius, so a low shield still gets
            // at least Reach.
            Ring->SetCapsuleSize(Reach, FMath::Max(ShieldHeight * 0.5f, Reach));
            Ring->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
        }
        if (bAlive)
        {
            const FVector P = Player->GetActorLocation();
            // Closest allowed distance in world cm. With a reach of 260, scale 1 and a player
            // radius of 34 it is 308: a player at 250 is moved out to 308, one at 320 stays.
            const double T = Reach * Scale.X + PlayerRadius(*Player) + 14.0;
            const FVector Flat(P.X - At.X, P.Y - At.Y, 0.0);
            if (Flat.Size() < T)
            {
                // A player right on her centre has no direction to be pushed in and goes out in
                // front of her.
                const FVector Out = Flat.Size() > 0.0001 ? Flat.GetSafeNormal() : Forward;
                Player->SetActorLocation(FVector(At.X + Out.X * T, At.Y + Out.Y * T, P.Z));
            }
        }
    }
    else
    {
        if (UBoxComponent* Wall = ShieldBlocker)
        {
            // The box spans ShieldDistance to ShieldDistance + ShieldStandOff, with 20 cm added at
            // both ends.
            Wall->SetBoxExtent(FVector(ShieldStandOff * 0.5 + 20.0, ShieldHalfWidth, ShieldHeight * 0.5));
            const double Half = Capsule ? Capsule->GetUnscaledCapsuleHalfHeight() : 150.0;
            // Relative to her capsule's centre, so the half height is taken off to stand the box
            // on the floor.
            Wall->SetRelativeLocation(FVector(ShieldStandOff * 0.5 + ShieldDistance, 0.0, ShieldHeight * 0.5 - Half));
            Wall->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
        }
        if (bAlive)
        {
            const FVector P = Player->GetActorLocation();
            const FVector Flat(P.X - At.X, P.Y - At.Y, 0.0);
            const FVector Side(-Forward.Y, Forward.X, 0.0);
            // F is the player's distance ahead of her and S the distance to the side, both
            // measured in the floor plane.
            const double F = FVector::DotProduct(Flat, Forward);
            const double S = FVector::DotProduct(Flat, Side);
            const double M = PlayerRadius(*Player);
            // Just past the box's outer face: with distance 150, stand-off 60, scale 1 and player
            // radius 34 this is 230 + 34 + 12 = 276.
            const double R = (ShieldStandOff * 0.5 + ShieldDistance + ShieldStandOff * 0.5 + 20.0) * Scale.X + M + 12.0;
            // Reaches 40 cm behind her centre, so a player standing inside her is moved as well.
            if (F > -40.0 && F < R && std::abs(S) < ShieldHalfWidth * Scale.Y + M)
            {
                // The sideways offset is kept, so the player is moved straight ahead and not
                // toward the middle.
                const FVector To = At + Forward * R + Side * S;
                Player->SetActorLocation(FVector(To.X, To.Y, P.Z));
            }
        }
    }
    if (AMorvekAttackTarget* Seam = SeamTarget)
    {
        Seam->SetActorLocationAndRotation(GetSeamLocation(1.0f), FRotator(0.0, SeamAngle + GetActorRotation().Yaw, 14.0));
        Seam->SetActive(true);
    }
    if (bShellSlotApplied)
    {
        // Shown here without waiting for the next UpdateShellVisuals; bShellShown is set to match.
        for (int32 I = 0; I < ShellTilesUsed && I < int32(ShellTiles.size()); ++I)
            if (ShellTiles[I])
                ShellTiles[I]->SetVisibility(true, true);
        bShellShown = true;
    }
    FireEventCue(TEXT("ShieldUp"));
}

// May be called when no shield is up: the blockers and tiles are then left alone, and the seam
// target is switched off all the same.
void AMorvekBoss::LowerShield()
{
    if (bShieldUp)
    {
        bShieldUp = false;
        if (ShieldBlocker)
            ShieldBlocker->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        if (ShieldRing)
            ShieldRing->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        for (UStaticMeshComponent* Tile : ShellTiles)
            if (Tile)
                Tile->SetVisibility(false, true);
        bShellShown = false;
    }
    if (AMorvekAttackTarget* Seam = SeamTarget)
        Seam->SetActive(false);
}

// Runs a hazard row: it asks for the hazard when the windup ends, then waits for it to finish,
// with an optional second hazard and an optional next attack after it.
void AMorvekBoss::AdvanceHazardAttack(AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    StepAttackClock(DeltaSeconds);
    FireRowCues();
    if (State == EBossState::Windup)
    {
        if (AttackClock < CurrentAttack.WindupSeconds)
            return;
        if (RequestHazard(CurrentAttack.Hazard))
        {
            RunningHazardName = CurrentAttack.Hazard;
            HazardSeconds = 0.0f;
            State = EBossState::Active;
            StateSeconds = 0.0f;
            FireEventCue(TEXT("HazardStart"));
            if (!CurrentAttack.Line.empty())
                SayLine(CurrentAttack.Line, false);
            return;
        }
        FireEventCue(TEXT("HazardFallback"));
        FAttackTiming Fallback;
        UMorvekAttackData* Data = UMorvekAttackData::Get(this);
        // A fallback that is itself a hazard row is turned down, since two rows naming each other
        // could keep falling back without end. StartAttack takes over the row, so nothing below
        // may run this frame.
        if (Data && Data->FindAttack(CurrentAttack.FallbackAttackID, Fallback) && !Str::EqualsIgnoreCase(Fallback.Kind, "Hazard"))
            StartAttack(Fallback);
        else
        {
            State = EBossState::Recovery;
            StateSeconds = 0.0f;
            BreakDome();
        }
        return;
    }

    HazardSeconds += DeltaSeconds;
    const bool bRunning = IsAnyHazardRunning();
    // In the first half second a hazard not yet reported as running is not taken for a finished
    // one.
    if (HazardSeconds > 0.5f || bRunning)
    {
        if (!bRunning)
        {
            if (!bHazardThenUsed && !CurrentAttack.HazardThen.empty())
            {
                // Set before asking, so a refused follow-up is not asked for again. An accepted
                // one restarts HazardSeconds, which gives it its own half-second grace and its own
                // time limit.
                bHazardThenUsed = true;
                if (RequestHazard(CurrentAttack.HazardThen))
                {
                    RunningHazardName = CurrentAttack.HazardThen;
                    HazardSeconds = 0.0f;
                    FireEventCue(TEXT("HazardThen"));
                    return;
                }
            }
        }
        else if (ListHas(WaterHazards, RunningHazardName))
            UpdateWaterFloat(Player, DeltaSeconds);
        // The hold times the row's last hazard: the follow-up once it has been asked for (its
        // clock restarted then), else the only one, so a slam whose claws stand long can end her row.
        else if (CurrentAttack.HazardHoldSeconds > 0.0f && (CurrentAttack.HazardThen.empty() || bHazardThenUsed) &&
                 HazardSeconds >= CurrentAttack.HazardHoldSeconds)
        {
            // This way out fires no HazardEnd event and starts no next attack.
            State = EBossState::Recovery;
            StateSeconds = 0.0f;
            BreakDome();
            return;
        }
    }
    // Ends the row when the hazard is over or has run too long. If StartThenAttack has begun
    // another attack, the state belongs to that one and must not be set to Recovery.
    if ((HazardSeconds > 0.5f && !bRunning) || HazardSeconds >= CurrentAttack.HazardMaxSeconds)
    {
        FireEventCue(TEXT("HazardEnd"));
        if (!StartThenAttack())
        {
            State = EBossState::Recovery;
            StateSeconds = 0.0f;
            BreakDome();
        }
    }
}

// True for the whole of a row that uses the divide first or as its follow-up, so the answer
// already holds in the windup, before any water is running.
bool AMorvekBoss::HoldsCalmUnderDivide() const
{
    if (!IsAttacking() || !Str::EqualsIgnoreCase(CurrentAttack.Kind, "Hazard") || !ListHas(WaterHazards, TEXT("TidalDivide")))
        return false;
    return Str::EqualsIgnoreCase(CurrentAttack.Hazard, "TidalDivide") || Str::EqualsIgnoreCase(CurrentAttack.HazardThen, "TidalDivide");
}

void AMorvekBoss::UpdateWaterFloat(AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    // The opening pose and cues come once; later frames just carry the clocks on.
    if (!bFloatStarted)
    {
        bFloatStarted = true;
        FloatPoseName = TEXT("Float");
        FloatClock = 0.0f;
        FloatCueTimer = 0.0f;
        FireCue(TEXT("Morvek.B23.Jump"));
        FireCue(TEXT("Morvek.B23.Open"));
    }
    FloatClock += DeltaSeconds;
    FloatCueTimer -= DeltaSeconds;
    // The timer starts at zero, so the float cue sounds on the first frame and then about every
    // 1.4 s.
    if (FloatCueTimer <= 0.0f)
    {
        FloatCueTimer = 1.4f;
        FireCue(TEXT("Morvek.Tide.Float"));
    }
    bFloating = true;
    const FVector At = GetActorLocation();
    // Offset from MoveCenter plus this frame's drift. The two axes swing at different rates, so
    // she wanders instead of circling; at 100 cm/s a 0.02 s frame moves her at most 2 cm on either
    // axis.
    FVector Offset(At.X - MoveCenter.X + std::cos(0.9 * FloatClock) * DeltaSeconds * WaterDriftCmPerSec,
                   At.Y - MoveCenter.Y + std::sin(1.3 * FloatClock) * DeltaSeconds * WaterDriftCmPerSec, 0.0);
    // Over the divide she does not drift: she settles over the middle, where the channel opens.
    if (Str::EqualsIgnoreCase(RunningHazardName, "TidalDivide"))
        Offset = FVector(At.X - MoveCenter.X, At.Y - MoveCenter.Y, 0.0) * (1.0 - FMath::Min(3.0f * DeltaSeconds, 1.0f));
    // Holds her inside the move area; a MoveRadius of 0 means no limit.
    if (MoveRadius > 0.0f && Offset.Size() > MoveRadius)
        Offset = Offset.GetSafeNormal() * MoveRadius;
    float Lift = WaterFloatHeightCm;
    // Each frame covers a share of the height still missing: rate 2 over 0.05 s takes her from 100
    // to 120 cm on the way to 300. Once the gap is below 0.0001 cm, or without a positive rate,
    // she is put at the full height.
    if (WaterRiseRate > 0.0f && (WaterFloatHeightCm - LiftCm) * (WaterFloatHeightCm - LiftCm) >= 1e-8f)
        Lift = LiftCm + FMath::Min(WaterRiseRate * DeltaSeconds, 1.0f) * (WaterFloatHeightCm - LiftCm);
    SetLift(FVector(MoveCenter.X + Offset.X, MoveCenter.Y + Offset.Y, 0.0), Lift);
    TurnTowardPlayer(Player, DeltaSeconds * AimTurnRate);
}

// Raises the row's dome once its start time is reached and breaks it at its end time; bDomeRaised
// and bDomeBroken keep both from happening twice.
void AMorvekBoss::UpdateDome(AMorvekPlayerCharacter* Player)
{
    const FAttackDome& Row = CurrentAttack.Dome;
    if (!Row.Enabled)
        return;
    if (!bDomeRaised && AttackClock >= Row.StartSeconds)
    {
        bDomeRaised = true;
        UWorld* World = GetWorld();
        // The actor is kept in Dome and raised again by later rows, so it is spawned just when
        // there is none.
        if (!Dome && World)
        {
            FActorSpawnParameters Params;
            Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
            Dome = World->SpawnActor<AMorvekForceDome>(GetActorLocation(), FRotator::ZeroRotator, Params);
        }
        FVector Centre(GetActorLocation().X, GetActorLocation().Y, GetFeetZ());
        if (Player)
        {
            const FVector Flat(Player->GetActorLocation().X - Centre.X, Player->GetActorLocation().Y - Centre.Y, 0.0);
            const double D = Flat.Size();
            // How far from the dome's centre the player may stand before the dome shifts toward
            // them. With radius 800 that is 610: a player 900 cm away moves the centre 290 cm. The
            // shift itself stops at 610, which keeps the boss inside too.
            const double G = FMath::Max(Row.RadiusCm - 190.0, 50.0);
            if (D > G)
                Centre += Flat.GetSafeNormal() * FMath::Min(D - G, G);
        }
        if (AMorvekForceDome* OwnDome = Dome)
            OwnDome->Raise(Centre, Row.RadiusCm, Row.RiseSeconds, Row.Solid);
        if (!Row.RiseCue.empty())
            FireCue(Row.RiseCue);
    }
    // An EndSeconds of 0 sets no time, and the dome then stands until the row's end breaks it.
    if (bDomeRaised && !bDomeBroken && Row.EndSeconds > 0.0f && AttackClock >= Row.EndSeconds)
        BreakDome();
}

void AMorvekBoss::BreakDome()
{
    if (!bDomeRaised || bDomeBroken)
        return;
    // Set before the break cue is fired, because FireCue pulses a dome that is not yet marked
    // broken.
    bDomeBroken = true;
    AMorvekForceDome* OwnDome = Dome;
    if (OwnDome && (OwnDome->State == 1 || OwnDome->State == 2))
    {
        OwnDome->Break();
        if (!CurrentAttack.Dome.BreakCue.empty())
            FireCue(CurrentAttack.Dome.BreakCue);
    }
}

void AMorvekBoss::StartTimeHold(AMorvekPlayerCharacter* Player)
{
    bHoldActive = true;
    HoldSeconds = 0.0f;
    // Remembered so that EndTimeHold releases the same player who was frozen here.
    HeldPlayer = Player;
    if (Player)
    {
        Player->SetFrozen(true);
        if (AMorvekAttackTarget* Fracture = FractureTarget)
        {
            FVector Facing = Player->GetFacingVector();
            Facing.Z = 0.0;
            // Looking straight up or down leaves no flat direction, so the body's forward is used.
            if (Facing.Size() < 0.0001)
                Facing = Player->GetActorForwardVector();
            Facing = Facing.GetSafeNormal();
            // The fracture stands in front of the held player, within their sight, 10 cm above
            // their centre.
            const FVector At = Player->GetActorLocation() + Facing * FractureDistance + FVector(0, 0, 10.0);
            Fracture->SetActorLocationAndRotation(At, FRotator(0.0, Facing.Rotation().Yaw + 45.0, 0.0));
            Fracture->SetActive(true);
        }
    }
    FireEventCue(TEXT("HoldStart"));
}

// Ends the hold by a broken fracture or by running out. The player is released before any event
// fires, and a second call does nothing.
void AMorvekBoss::EndTimeHold(bool bBroken)
{
    if (!bHoldActive)
        return;
    bHoldActive = false;
    bHoldDone = true;
    if (AMorvekPlayerCharacter* Held = HeldPlayer.Get())
        Held->SetFrozen(false);
    HeldPlayer = nullptr;
    if (AMorvekAttackTarget* Fracture = FractureTarget)
        Fracture->SetActive(false);
    if (!bBroken)
    {
        FireEventCue(TEXT("HoldTimeout"));
        return;
    }
    FireEventCue(TEXT("HoldBreak"));
    // A broken hold costs her posture: 0.7 plus a gain of 0.35 passes 1, so posture starts again
    // at 0 and she staggers. The HoldBreak cue is fired first, while the row is still the one that
    // held.
    Posture += CurrentAttack.HoldBreakPostureGain;
    if (Posture >= 1.0f)
    {
        Posture = 0.0f;
        Stagger(PostureBreakSeconds, TEXT("PostureBreak"));
    }
}

void AMorvekBoss::SpawnBroodCrab(bool bAlternate)
{
    UWorld* World = GetWorld();
    if (!World)
        return;
    const int32 N = TopState.BroodThrown;
    // Turn from the top's direction by throw number: alternating throws go 0, 180, 0 degrees, the
    // others 0, 137.5, 275, 412.5, which spreads the crabs round without repeating a heading soon.
    const double Angle = bAlternate ? (N % 2 == 1 ? 180.0 : 0.0) : N * 137.5;
    FVector Direction = FVector(TopState.Direction.X, TopState.Direction.Y, 0.0).GetSafeNormal();
    // A top without a flat direction throws along +X, so the turn below still has a vector to work
    // on.
    if (Direction.IsNearlyZero())
        Direction = FVector(1, 0, 0);
    const double R = FMath::DegreesToRadians(Angle);
    Direction = FVector(Direction.X * std::cos(R) - Direction.Y * std::sin(R), Direction.X * std::sin(R) + Direction.Y * std::cos(R), 0.0);
    // The landing point is pulled into the move area first and then set to her floor height.
    FVector Landing = ClampToMoveArea(TopState.Location + Direction * TopState.Brood.ThrowCm);
    Landing.Z = GetFeetZ();

    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    const FVector From = TopState.Location + FVector(0, 0, 170.0);
    if (AMorvekBroodCrab* Crab = World->SpawnActor<AMorvekBroodCrab>(From, Direction.Rotation(), Params))
    {
        Crab->Launch(From, Landing);
        BroodCrabs.push_back(Crab);
    }
    // Counted even when no crab could be spawned, so the next throw still takes a new angle.
    ++TopState.BroodThrown;
    ++BroodCrabsThrown;
    // Fired at the top's location, so the sound comes from there and not from the boss.
    FireCueAt(TopState.Brood.DropCue, TopState.Location);
}
