// The boss's move engine (row moves, the turn-in, idle hops and dashes), the target rule of a
// move, and the side view's lane alignment.

#include "Boss/MorvekBoss.h"

#include "Boss/MorvekBossSprite.h"
#include "Effects/MorvekVfxField.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include <cmath>
#include <limits>

namespace
{
float Smooth(float X)
{
    return FMath::SmoothStep(0.0f, 1.0f, X);
}

bool Is(const FString& Keyword, const char* Name)
{
    return Str::EqualsIgnoreCase(Keyword, Name);
}

// A positive angle turns +X towards +Y; Z is kept.
FVector TurnAboutUp(const FVector& V, double Radians)
{
    const double C = std::cos(Radians), S = std::sin(Radians);
    return FVector(V.X * C - V.Y * S, V.X * S + V.Y * C, V.Z);
}
}

// Called each tick with the seconds since the move began, until it returns true. Position and lift
// are worked out from that time and the start values kept in Run; only a tracking move steps on
// from the current location.
bool AMorvekBoss::AdvanceMove(const FAttackMove& Move, FBossMoveRun& Run, float ElapsedSeconds, AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    const float T = ElapsedSeconds;
    // The first call records the start and the target. Moves that do not track keep this target to
    // the end, even if the player walks away.
    if (!Run.bStarted)
    {
        Run.bStarted = true;
        Run.StartLocation = GetGroundLocation();
        Run.StartLiftCm = LiftCm;
        Run.StartYaw = float(GetActorRotation().Yaw);
        Run.TargetLocation = GetMoveTarget(Move, Run.StartLocation, Player);
        bHoverAfterMove = false;
        if (!Move.StartCue.empty())
            FireCue(Move.StartCue);
    }
    const float D = FMath::Max(Move.DurationSeconds, 0.0001f);
    // The crouch may take at most 80% of the move, so some time is left to travel: a 0.6 second
    // crouch in a 0.5 second move becomes 0.4.
    const float K = FMath::Max(FMath::Min(Move.CrouchSeconds, 0.8f * D), 0.0f);
    // P stays 0 through the crouch and then runs to 1 over the rest: with D 1.0 and K 0.2, T 0.6
    // gives 0.5.
    const float P = FMath::Clamp((T - K) / FMath::Max(D - K, 0.0001f), 0.0f, 1.0f);
    // The default ease lies three quarters of the way from linear to smoothstep; P 0.25 gives
    // about 0.18.
    const float E = Is(Move.Ease, "Linear") ? P : P + 0.75f * (Smooth(P) - P);
    if (K > 0.0f && T < K)
        CrouchAmount = Smooth(T / K);

    if (Move.Streak && P > 0.0f && P < 1.0f)
    {
        const UMorvekBossSprite* Sprite = Cast<UMorvekBossSprite>(FindComponentByClass(UMorvekBossSprite::StaticClass()));
        const float Now = GetWorldTime();
        // Ghosts are left only while no sprite is drawing the boss's frame, and at least
        // StreakSeconds apart.
        if ((!Sprite || !Sprite->IsDrawingFrame()) && Now - Run.LastStreakTime >= StreakSeconds)
        {
            Run.LastStreakTime = Now;
            if (AMorvekVfxField* Field = GetReadyVfxField())
                Field->AddGhost(this, StreakColor, StreakFadeSeconds, 1.6f, 0.55f);
        }
    }

    const FVector Ground = GetGroundLocation();
    FVector Flat = Ground;
    // A blink holds its start location and jumps in the tick where P reaches 1.
    if (Move.Blink)
        Flat = P < 1.0f ? Run.StartLocation : Run.TargetLocation;
    else if (T < K)
        Flat = Ground;
    else if (Move.TrackPlayer && Player)
    {
        FVector Target = GetMoveTarget(Move, Ground, Player);
        // GetMoveTarget applies DistanceCm from the current location, which would renew the
        // allowance every tick, so the total is limited here from the start location.
        if (Move.DistanceCm > 0.0f && FVector::Dist2D(Target, Run.StartLocation) > Move.DistanceCm)
        {
            const FVector Offset = FVector(Target.X - Run.StartLocation.X, Target.Y - Run.StartLocation.Y, 0.0).GetSafeNormal() * Move.DistanceCm;
            Target = FVector(Run.StartLocation.X + Offset.X, Run.StartLocation.Y + Offset.Y, Run.StartLocation.Z);
        }
        Run.TargetLocation = Target;
        const double Distance = FVector::Dist2D(Ground, Target);
        double Step;
        if (Move.SpeedCmPerSec > 0.0f)
            Step = Move.SpeedCmPerSec * DeltaSeconds;
        else
        {
            // Without a speed, the remaining distance is spread over the remaining time. At 300 cm
            // with 0.1 second ticks and 0.2 seconds left after this one, the step is 100; the last
            // tick covers whatever remains.
            const float R = FMath::Max(D - T, 0.0f);
            Step = DeltaSeconds < R ? Distance * DeltaSeconds / (R + DeltaSeconds) : Distance;
        }
        if (Distance > 0.0001)
            Flat = Ground + FVector(Target.X - Ground.X, Target.Y - Ground.Y, 0.0) / Distance * FMath::Min(Distance, Step);
    }
    else if (!Is(Move.Target, "Stay"))
        Flat = FMath::Lerp(Run.StartLocation, Run.TargetLocation, double(E));

    const float L0 = Run.StartLiftCm;
    const float H = Move.HeightCm;
    float Lift;
    // Rise slows towards the top and Fall speeds up towards the floor; a rise from 0 to 400 is at
    // 300 when P is 0.5. The default arc is a hop that starts at the current lift and ends at 0,
    // peaking at HeightCm when it starts on the ground.
    if (Is(Move.Arc, "Rise"))
        Lift = L0 + (H - L0) * (1.0f - (1.0f - P) * (1.0f - P));
    else if (Is(Move.Arc, "Fall"))
        Lift = L0 * (1.0f - P * P);
    else if (Is(Move.Arc, "Float"))
        Lift = L0 + (H - L0) * P;
    else if (Is(Move.Arc, "Hold"))
        Lift = L0;
    else
        Lift = (L0 + 4.0f * H * P) * (1.0f - P);

    // In the side view a move leaves Y alone, because AlignToLane steers it.
    if (IsSideView(Player))
        Flat.Y = Ground.Y;
    Lift = FMath::Max(Lift, 0.0f);
    SetActorLocation(FVector(Flat.X, Flat.Y, Ground.Z + Lift));
    LiftCm = Lift;

    if (Player)
    {
        if (!Is(Move.Target, "Stay") && !Move.Blink)
        {
            // The yaw aims from the target location, so the boss faces the player on arrival.
            // Unwinding the difference takes the short way round: from 170 to -170 degrees she
            // turns 20, not 340.
            const FVector From(Run.TargetLocation.X, Run.TargetLocation.Y, GetActorLocation().Z);
            const float Y = GetYawToward(From, Player);
            const float Yaw = Run.StartYaw + FMath::UnwindDegrees(Y - Run.StartYaw) * Smooth(T / D);
            SetActorRotation(FRotator(0.0, Yaw, 0.0));
        }
        else if (Move.Blink && P >= 1.0f)
            SetActorRotation(FRotator(0.0, GetYawToward(GetActorLocation(), Player), 0.0));
    }

    if (P < 1.0f)
        return false;
    Run.bDone = true;
    // Ending above 1 cm counts as hovering. A landing time is recorded only if the move began in
    // the air or had height, so ground dashes do not count as landings.
    bHoverAfterMove = LiftCm > 1.0f;
    if (!bHoverAfterMove && (Run.StartLiftCm > 1.0f || Move.HeightCm > 1.0f))
        LandTime = GetWorldTime();
    if (!Move.EndCue.empty())
        FireCue(Move.EndCue);
    return true;
}

// Changes no state, so ComputeHitCenter can also use it to predict a move that has not started.
// The result keeps the Z of From, and without a player it is From itself.
FVector AMorvekBoss::GetMoveTarget(const FAttackMove& Move, const FVector& From, const AMorvekPlayerCharacter* Player) const
{
    if (!Player)
        return From;
    // Turn keeps the location like Stay, but AdvanceMove still rotates the boss for it.
    if (Is(Move.Target, "Stay") || Is(Move.Target, "Turn"))
        return From;
    const FVector PlayerAt = Player->GetActorLocation();
    const bool bSide = IsSideView(Player);
    FVector Start = From;
    FVector U;
    double Dist;
    const FVector Forward = GetActorForwardVector();
    if (bSide)
    {
        Start.Y = PlayerAt.Y;
        const double Dx = PlayerAt.X - Start.X;
        // Only X counts in the side view; within 1 cm of the player the boss's facing decides the
        // direction.
        U = FVector(Dx > 1.0 ? 1.0 : Dx < -1.0 ? -1.0 : (Forward.X >= 0.0 ? 1.0 : -1.0), 0.0, 0.0);
        Dist = std::abs(Dx);
    }
    else
    {
        const FVector Flat(PlayerAt.X - Start.X, PlayerAt.Y - Start.Y, 0.0);
        Dist = Flat.Size();
        U = Dist > 1.0 ? Flat / Dist : FVector(Forward.X, Forward.Y, 0.0).GetSafeNormal();
    }
    // A DistanceCm of zero means no limit for moves towards the player, but HopDistance for moves
    // away or sideways.
    const double Cap = Move.DistanceCm > 0.0f ? double(Move.DistanceCm) : double(std::numeric_limits<float>::max());
    const double Step = Move.DistanceCm > 0.0f ? double(Move.DistanceCm) : double(HopDistance);
    // Arena-wide targets stop 120 cm inside the move radius, or 1500 cm from the centre when no
    // radius is set.
    const double Wall = MoveRadius > 0.0f ? FMath::Max(MoveRadius - 120.0, 0.0) : 1500.0;
    // LaneThrough uses this sign to pick the arena end in the player's direction, LaneBack the
    // opposite one.
    const double Sx = U.X >= 0.0 ? 1.0 : -1.0;

    FVector Point;
    if (Is(Move.Target, "Player"))
        Point = Start + U * FMath::Min(Cap, Dist);
    else if (Is(Move.Target, "Past"))
        Point = Start + U * FMath::Min(Dist + Move.StopShortCm, Cap);
    else if (Is(Move.Target, "Away"))
        Point = Start - U * Step;
    else if (Is(Move.Target, "Side") || Is(Move.Target, "SideLeft") || Is(Move.Target, "SideRight"))
    {
        // The boss circles the player at an unchanged distance, with Step as the arc length: 300
        // cm at a distance of 600 is 0.5 radians. The floor of 150 limits the angle close up. In
        // the side view, or on top of the player, she backs off half a step instead.
        if (!bSide && Dist >= 1.0)
        {
            const double S = Is(Move.Target, "SideLeft") ? -1.0 : Is(Move.Target, "SideRight") ? 1.0 : double(SideSign);
            const FVector R = TurnAboutUp(U, Step / FMath::Max(Dist, 150.0) * S);
            Point = FVector(PlayerAt.X, PlayerAt.Y, Start.Z) - R * Dist;
        }
        else
            Point = Start - U * (Step * 0.5);
    }
    else if (Is(Move.Target, "Far"))
    {
        // Far lies across the arena centre from the player.
        FVector V;
        if (bSide)
        {
            const double Dx = PlayerAt.X - MoveCenter.X;
            V = FVector(std::abs(Dx) > 1.0 ? (Dx > 0 ? 1.0 : -1.0) : (U.X >= 0 ? 1.0 : -1.0), 0.0, 0.0);
        }
        else
        {
            const FVector Flat(PlayerAt.X - MoveCenter.X, PlayerAt.Y - MoveCenter.Y, 0.0);
            V = Flat.Size() > 1.0 ? Flat.GetSafeNormal() : U;
        }
        Point = FVector(MoveCenter.X, MoveCenter.Y, Start.Z) - V * Wall;
        if (bSide)
            Point.Y = PlayerAt.Y;
    }
    else if (Is(Move.Target, "LaneThrough"))
        Point = FVector(MoveCenter.X + Sx * Wall, Start.Y, Start.Z);
    else if (Is(Move.Target, "LaneBack"))
        Point = FVector(MoveCenter.X - Sx * Wall, Start.Y, Start.Z);
    else if (Is(Move.Target, "Center"))
        Point = FVector(MoveCenter.X, bSide ? PlayerAt.Y : MoveCenter.Y, Start.Z);
    else
        Point = Start + U * FMath::Min(FMath::Max(Dist - Move.StopShortCm, 0.0), Cap);

    // The radial clamp can pull Y off the lane, so the side view restores it afterwards.
    Point = ClampToMoveArea(Point);
    if (bSide)
        Point.Y = PlayerAt.Y;
    Point.Z = From.Z;
    return Point;
}

// A radius of zero or less means no bounds. Otherwise an outside point is pulled straight towards
// the centre: offset (3000, 4000) with radius 1000 becomes (600, 800).
FVector AMorvekBoss::ClampToMoveArea(const FVector& Point) const
{
    if (MoveRadius <= 0.0f)
        return Point;
    const FVector Offset(Point.X - MoveCenter.X, Point.Y - MoveCenter.Y, 0.0);
    if (Offset.Size() <= MoveRadius)
        return Point;
    const FVector Clamped = Offset.GetSafeNormal() * MoveRadius;
    return FVector(MoveCenter.X + Clamped.X, MoveCenter.Y + Clamped.Y, Point.Z);
}

void AMorvekBoss::AlignToLane(AMorvekPlayerCharacter* Player, float Speed, float DeltaSeconds)
{
    if (!Player || !Player->Reality)
        return;
    URealityComponent* Reality = Player->Reality;
    const FVector B = GetActorLocation();
    float LaneY = 0.0f;
    const bool bAnchor = Reality->GetLaneAnchor(LaneY);
    double Y = B.Y;
    // During a shift into the side view the boss closes a share of the gap to the anchored lane
    // each tick, given by the snap blend.
    if (bAnchor && Reality->bShifting && Reality->ToMode == ERealityMode::Side2D)
        Y = B.Y + (LaneY - B.Y) * Reality->GetSnapBlend(DeltaSeconds);
    else
    {
        const bool bSideMode = Reality->Mode == ERealityMode::Side2D;
        const double Lane = bAnchor && bSideMode ? double(LaneY) : Player->GetActorLocation().Y;
        // Once the side view is steady Y is set to the lane outright; otherwise it moves by at
        // most Speed times the tick, 30 cm at 600 cm/s and 0.05 seconds.
        if (bSideMode && !Reality->bShifting)
            Y = Lane;
        else if ((Lane - B.Y) * (Lane - B.Y) >= 1e-8)
            Y = B.Y + FMath::Clamp(Lane - B.Y, -double(Speed) * DeltaSeconds, double(Speed) * DeltaSeconds);
    }
    if (std::abs(Y - B.Y) <= 0.01)
        return;
    SetActorLocation(FVector(B.X, Y, B.Z));
}
