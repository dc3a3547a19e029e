// Where each hit of the running row lands, and its warning: effect quads (MorvekBossWarnings.cpp)
// when the effects field is ready, else the shape pool's meshes; the cue rings always.

#include "Boss/MorvekBoss.h"

#include "Boss/MorvekAttackShapes.h"
#include "Effects/MorvekVfxField.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Framework/Controller.h"
#include "Framework/PlayerController.h"
#include "Framework/PlayerCameraManager.h"

#include <algorithm>
#include <cmath>

// The placement rules are tried in a fixed order and the first that applies wins: an earlier hit,
// travel, a move, Follow, the tracked player, then OffsetCm straight ahead. Whatever the rule, Z
// is replaced by the feet height, so callers add any height themselves.
FVector AMorvekBoss::ComputeHitCenter(int32 Hit) const
{
    const FVector At = GetActorLocation();
    const double Feet = GetFeetZ();
    auto OnFeet = [Feet](FVector P) {
        P.Z = Feet;
        return P;
    };
    if (Hit < 0 || Hit >= int32(CurrentAttack.Hits.size()))
        return OnFeet(At);
    const FAttackHit& Row = CurrentAttack.Hits[Hit];
    const FVector Default = At + GetActorForwardVector() * Row.OffsetCm;

    if (!Row.CenterOnHit.empty())
    {
        // Searching backwards finds the nearest earlier hit when a name repeats, and a hit can
        // never centre on itself or on a later one. Without a match the hit falls back to the
        // point ahead of the boss.
        for (int32 I = Hit - 1; I >= 0; --I)
            if (Str::EqualsIgnoreCase(CurrentAttack.Hits[I].Name, Row.CenterOnHit) && I < int32(HitStates.size()))
                return OnFeet(HitStates[I].Center);
        return OnFeet(Default);
    }
    if (Row.TravelCm > 0.0f)
        return OnFeet(At + GetTravelDirection(Row) * ThrowOffsetCm);
    if (!Row.CenterOnMove.empty())
        for (size_t I = 0; I < CurrentAttack.Moves.size(); ++I)
            if (Str::EqualsIgnoreCase(CurrentAttack.Moves[I].Name, Row.CenterOnMove))
            {
                // A started move already holds its target. Before that the landing point is
                // predicted from where the boss stands now, so the centre can still shift until
                // the move begins.
                if (I < MoveStates.size() && MoveStates[I].bStarted)
                    return OnFeet(MoveStates[I].TargetLocation);
                return OnFeet(GetMoveTarget(CurrentAttack.Moves[I], GetGroundLocation(), FindPlayer()));
            }
    // While the top's State is 0 there is no location to follow, so the centre is its launch
    // point, LaunchCm ahead of the boss.
    if (Str::EqualsIgnoreCase(Row.Follow, "Umbrella"))
        return OnFeet(TopState.State != 0 ? TopState.Location : At + GetActorForwardVector() * CurrentAttack.Top.LaunchCm);
    if (Str::EqualsIgnoreCase(Row.Follow, "Boss"))
        return OnFeet(At);
    const AMorvekPlayerCharacter* Player = FindPlayer();
    if (Row.TrackPlayer && Player)
    {
        const FVector Flat(Player->GetActorLocation().X - At.X, Player->GetActorLocation().Y - At.Y, 0.0);
        const double Distance = Flat.Size();
        // Closer than 1 cm the direction to the player is meaningless and the division unstable,
        // so the boss's facing is used.
        const FVector Direction = Distance > 1.0 ? Flat / Distance : GetActorForwardVector();
        // The centre sits on the player up to this limit. With MaxOffsetCm 600, a player 400 cm
        // away is hit exactly, and one 900 cm away gets a centre 600 cm out.
        const double Limit = Row.MaxOffsetCm > 0.0f ? Row.MaxOffsetCm : AttackRange;
        return OnFeet(At + Direction * FMath::Min(Distance, Limit));
    }
    return OnFeet(Default);
}

void AMorvekBoss::DrawHitWarnings()
{
    // Reset ahead of the early return, so a frame that draws nothing reports zero shapes.
    WarningShapesShown = 0;
    UMorvekAttackShapes* Pool = Shapes;
    AMorvekPlayerCharacter* Player = FindPlayer();
    if (!Player || !bDrawHitWarnings || !CurrentAttack.DrawWarningShapes)
        return;
    if (AMorvekVfxField* Field = GetReadyVfxField())
    {
        // The field may already hold quads from others this frame; only those added from this
        // index on are counted.
        const size_t Before = Field->FrameQuads.size();
        DrawEffectWarnings(*Player, *Field);
        WarningShapesShown = Field->CountVisibleFrameQuads(Before);
    }
    else if (Pool)
    {
        // Slots already in use before the call are subtracted below for the same reason.
        const auto Used = [Pool] {
            return int32(std::count_if(Pool->Slots.begin(), Pool->Slots.end(), [](const UMorvekAttackShapes::FSlot& S) { return S.bUsedThisFrame; }));
        };
        const int32 Before = Used();
        DrawMeshWarnings(*Player, *Pool);
        WarningShapesShown = Used() - Before;
    }
}

void AMorvekBoss::DrawMeshWarnings(const AMorvekPlayerCharacter& PlayerRef, UMorvekAttackShapes& PoolRef)
{
    const AMorvekPlayerCharacter* Player = &PlayerRef;
    UMorvekAttackShapes* Pool = &PoolRef;
    const float ParryWindow = Player->Combat ? Player->Combat->PerfectParryWindowSeconds : 0.13f;
    const URealityComponent* Reality = Player->Reality;
    const bool bSteadySide = Reality && Reality->Mode == ERealityMode::Side2D && !Reality->bShifting;
    const double Feet = GetFeetZ();
    const FVector At = GetActorLocation();
    // Without a controller or camera manager the player's location stands in for the camera.
    FVector CameraAt = Player->GetActorLocation();
    if (const APlayerController* Controller = Player->GetController<APlayerController>())
        if (const APlayerCameraManager* Camera = Controller->PlayerCameraManager)
            CameraAt = Camera->GetCameraLocation();

    for (size_t I = 0; I < CurrentAttack.Hits.size() && I < HitStates.size(); ++I)
    {
        const FAttackHit& Hit = CurrentAttack.Hits[I];
        const FBossHitState& Run = HitStates[I];
        const float T = Hit.TimeSeconds;
        const float L = Hit.TelegraphSeconds;
        const float A = GetHitActiveSeconds(Hit);
        // A hit shows from the start of its telegraph to the end of its active time: with T 2.0, L
        // 0.8 and A 0.2, from 1.2 to 2.2 on the attack clock.
        if (AttackClock < T - L || AttackClock > T + A || Run.Result == EBossHitResult::Cancelled || Str::EqualsIgnoreCase(Hit.Follow, "Umbrella"))
            continue;
        const bool bActive = AttackClock >= T;
        // Telegraph progress, 0 to 1; in the example above clock 1.6 gives 0.5. The floor on L
        // avoids dividing by zero when a hit has no telegraph.
        const float P = FMath::Clamp((AttackClock - (T - L)) / FMath::Max(L, 0.0001f), 0.0f, 1.0f);
        // Parryable hits are orange, then white inside the perfect-parry window, then gold; the
        // others stay red. Opacity grows with the square of P, so half way it is only 0.4 and most
        // of the rise comes late.
        FLinearColor Colour;
        if (bActive)
            Colour = Hit.Parryable ? FLinearColor(1.0f, 0.9f, 0.5f, 0.9f) : FLinearColor(1.0f, 0.0f, 0.05f, 0.9f);
        else if (Hit.Parryable && T - AttackClock <= ParryWindow)
            Colour = FLinearColor(1.0f, 1.0f, 1.0f, 0.7f);
        else
            Colour = Hit.Parryable ? FLinearColor(1.0f, 0.55f, 0.0f, 0.3f + 0.4f * P * P) : FLinearColor(0.95f, 0.0f, 0.08f, 0.3f + 0.4f * P * P);
        const float Scale = FloorWarningScale;
        const FVector Centre(Run.Center.X, Run.Center.Y, Feet);

        if (Hit.TravelCm > 0.0f)
        {
            if (bActive)
                Pool->ShowSphere(Run.Center + FVector(0, 0, Hit.HeightCm), Hit.RadiusCm, FLinearColor(Colour.R, Colour.G, Colour.B, 0.8f));
            else
            {
                const FVector Direction = GetTravelDirection(Hit);
                // The lane box is placed by its middle: ThrowOffsetCm 100 and TravelCm 800 put it
                // at 500, covering 100 to 900 cm along the throw.
                const FVector Mid = At + Direction * (ThrowOffsetCm + Hit.TravelCm * 0.5);
                Pool->ShowBox(FVector(Mid.X, Mid.Y, Feet + 3.0), Direction.Rotation().Quaternion(), FVector(Hit.TravelCm, 2.0 * Hit.RadiusCm, 6.0),
                              FLinearColor(Colour.R, Colour.G, Colour.B, 0.6f * Colour.A));
            }
        }
        else if (Str::EqualsIgnoreCase(Hit.Shape, "Ring"))
        {
            // A ring draws nothing during its telegraph.
            if (!bActive)
                continue;
            // The radius follows from the clock, not from stored state: 100 cm at 1000 cm/s is 400
            // cm after 0.3 seconds, and it stops growing at RingMaxRadiusCm.
            const float Radius = FMath::Min((AttackClock - T) * Hit.RingSpeedCmPerSec + Hit.RadiusCm, Hit.RingMaxRadiusCm);
            const float LaneY = float(Player->GetActorLocation().Y);
            Pool->ShowRing(Centre, FVector(0, 0, 1), Radius * Scale, Hit.RingThicknessCm, FMath::Max(0.9f * Hit.JumpClearCm, 25.0f),
                           FLinearColor(Colour.R, Colour.G, Colour.B, 0.8f), 32, false, LaneY, bSteadySide ? 130.0f : 0.0f);
        }
        else if (Str::EqualsIgnoreCase(Hit.Shape, "Circle"))
        {
            Pool->ShowDisc(Centre + FVector(0, 0, 4.0), Hit.RadiusCm * Scale, 8.0f, FLinearColor(Colour.R, Colour.G, Colour.B, FMath::Min(Colour.A + 0.15f, 0.9f)));
            // Outside the steady side view the wall is left out when the camera is within 30 cm of
            // the circle or inside it, where it would surround the view.
            if (bSteadySide || FVector::Dist2D(CameraAt, Centre) >= Hit.RadiusCm + 30.0f)
            {
                // The wall sinks as the blow nears, from 520 cm through 280 at half time to 40 at
                // impact, so its height reads as a countdown.
                const float Wall = bActive ? 40.0f : 520.0f - 480.0f * P;
                Pool->ShowRing(Centre + FVector(0, 0, Wall * 0.5), FVector(0, 0, 1), Hit.RadiusCm * Scale, 6.0f, Wall,
                               FLinearColor(Colour.R, Colour.G, Colour.B, bActive ? 0.5f : 0.1f + 0.15f * P), 24, false);
            }
        }
        else
        {
            // A RangeCm of zero means the boss's AttackRange. The cone starts at her current
            // location and yaw, not at Run.Center, and is drawn twice: at the hit's height and
            // fainter just above the floor.
            const float Reach = (Hit.RangeCm > 0.0f ? Hit.RangeCm : AttackRange) * Scale;
            const float Yaw = float(GetActorRotation().Yaw);
            Pool->ShowFan(FVector(At.X, At.Y, Feet + Hit.HeightCm), Yaw, Reach, Hit.ConeDegrees, 10.0f, Colour, 7);
            Pool->ShowFan(FVector(At.X, At.Y, Feet + 3.0), Yaw, Reach, Hit.ConeDegrees, 4.0f, FLinearColor(Colour.R, Colour.G, Colour.B, Colour.A * 0.5f), 7);
        }
    }
}
