// SMorvekUIHUD's Show hitboxes view: the outlines of what fights (the player's capsule, the sword's
// box while it strikes, the bosses' capsules, the zones of the running attack's hits and, in the
// side view, the arena's claws), world geometry projected through the player's controller and
// drawn as thin polylines before the shake. A debugging view: it allocates per outline.

#include "UI/MorvekUIHUD.h"

#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekBoss.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/AttackTiming.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/Math/MathUtility.h"
#include "Core/Strings.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float Thickness = 1.5f;
constexpr double DegToRad = UE_PI / 180.0;
const FVector Up(0.0, 0.0, 1.0);

FLinearColor Hex(int32 Rgb, float A = 1.f)
{
    return FMorvekUIPainter::HexColor(Rgb, A);
}

const APlayerController* ControllerOf(const AMorvekPlayerCharacter* Player)
{
    return Player ? Player->GetController<APlayerController>() : nullptr;
}

// Circle is a disc about a centre, Ring a band between two radii, Fan a sector in front of the
// boss. PaintBossZones picks one per hit.
enum class EZoneShape
{
    Circle,
    Ring,
    Fan
};
}

// The projection gives screen pixels; dividing by PaintScale turns them into the local units the
// painter uses. On false OutLocal is left unset, so callers must test the result.
bool SMorvekUIHUD::ProjectToLocal(const FVector& World, FVector2f& OutLocal) const
{
    const APlayerController* PC = ControllerOf(TrackedPlayer.Get());
    FVector2D Screen;
    if (!PC || !PC->ProjectWorldLocationToScreen(World, FIntPoint(int32(ScreenSize.X), int32(ScreenSize.Y)), Screen))
        return false;
    const float S = std::max(PaintScale, 0.0001f);
    OutLocal = FVector2f(float(Screen.X) / S, float(Screen.Y) / S);
    return true;
}

// All or nothing: if one point can't be projected, nothing is drawn, because leaving points out
// would give a wrong outline. HitboxOutlines counts what was drawn.
bool SMorvekUIHUD::DrawWorldPolyline(FMorvekUIPainter& Painter, const std::vector<FVector>& Points, const FLinearColor& Colour,
                                     bool bClosed) const
{
    std::vector<FVector2f> Local;
    Local.reserve(Points.size() + 1);
    for (const FVector& P : Points)
    {
        FVector2f L;
        if (!ProjectToLocal(P, L))
            return false;
        Local.push_back(L);
    }
    // A line of two points is not closed, as that would only draw it twice.
    if (bClosed && Local.size() > 2)
        Local.push_back(Local.front());
    Painter.DrawPolyline(Local, Colour, Thickness);
    ++HitboxOutlines;
    return true;
}

// Two half circles of 13 points, 15 degrees apart, the upper raised and the lower dropped by K;
// joining them makes the straight sides. The outline lies in the plane of HitboxRight and world
// up, so PaintHitboxes has to set HitboxRight first.
bool SMorvekUIHUD::DrawCapsuleOutline(FMorvekUIPainter& Painter, const FVector& Centre, float Radius, float HalfHeight,
                                      const FLinearColor& Colour) const
{
    // Half the length of the straight part: radius 34 and half height 88 give 54. A capsule
    // shorter than its radius becomes a plain circle.
    const double K = std::max(double(HalfHeight) - Radius, 0.0);
    std::vector<FVector> Points;
    Points.reserve(26);
    for (int32 I = 0; I <= 12; ++I)
    {
        const double T = DegToRad * 15.0 * I;
        Points.push_back(Centre + HitboxRight * (Radius * std::cos(T)) + Up * (Radius * std::sin(T) + K));
    }
    for (int32 J = 0; J <= 12; ++J)
    {
        const double T = DegToRad * (180.0 + 15.0 * J);
        Points.push_back(Centre + HitboxRight * (Radius * std::cos(T)) + Up * (Radius * std::sin(T) - K));
    }
    return DrawWorldPolyline(Painter, Points, Colour, true);
}

// A level circle at height Z; Centre's own height is ignored. Steps of 9 degrees bring the 41st
// point back to the first.
bool SMorvekUIHUD::DrawWorldCircle(FMorvekUIPainter& Painter, const FVector& Centre, float Radius, float Z, const FLinearColor& Colour) const
{
    std::vector<FVector> Points;
    Points.reserve(41);
    for (int32 I = 0; I < 41; ++I)
    {
        const double T = DegToRad * 9.0 * I;
        Points.emplace_back(Centre.X + Radius * std::cos(T), Centre.Y + Radius * std::sin(T), Z);
    }
    return DrawWorldPolyline(Painter, Points, Colour, true);
}

// The three counters are cleared before the early return, so they read zero while the view is off.
// A camera exists only if the player and its controller do, which is why Player is used without a
// test further down.
void SMorvekUIHUD::PaintHitboxes(FMorvekUIPainter& Painter) const
{
    HitboxOutlines = 0;
    HitboxZones = 0;
    HitboxBodies = 0;
    const UMorvekFlowSubsystem* Flow = FlowService.Get();
    const AMorvekPlayerCharacter* Player = TrackedPlayer.Get();
    const APlayerController* PC = ControllerOf(Player);
    const APlayerCameraManager* Camera = PC ? PC->GetPlayerCameraManager() : nullptr;
    if (!Flow || !Flow->IsShowHitboxes() || !Camera)
        return;
    // The camera's right in world space. The capsule outlines and the player's cross are laid
    // along it, so they face the viewer in both views.
    HitboxRight = Camera->GetCameraRotation().RotateVector(FVector(0.0, 1.0, 0.0)).GetSafeNormal(0.0001);
    const URealityComponent* Reality = Player->Reality.Get();
    const bool bSideView = !Reality || Reality->GetShiftBlend() < 0.5f;
    const UCombatComponent* Combat = Player->Combat.Get();
    const FVector At = Player->GetActorLocation();

    // The player.
    const FLinearColor PlayerColour = Player->IsDashEvading()       ? Hex(0x66CCFF)
                                      : Combat && Combat->bParryHeld ? Hex(0xFFF27A)
                                                                     : Hex(0x33FF33);
    if (const UCapsuleComponent* Capsule = Player->GetCapsuleComponent())
    {
        const FVector Scale = Player->GetActorScale3D();
        // The capsule is measured with the smaller level scale for its radius and Z for its
        // height. The result is a bool, so it adds 1 when the outline was drawn.
        HitboxBodies += DrawCapsuleOutline(Painter, At, Capsule->GetUnscaledCapsuleRadius() * float(std::min(Scale.X, Scale.Y)),
                                           Capsule->GetUnscaledCapsuleHalfHeight() * float(Scale.Z), PlayerColour);
    }
    const FLinearColor CrossColour(1.f, 1.f, 1.f, 0.9f);
    HitboxBodies += DrawWorldPolyline(Painter, {At - HitboxRight * 12.0, At + HitboxRight * 12.0}, CrossColour, false);
    HitboxBodies += DrawWorldPolyline(Painter, {At - Up * 12.0, At + Up * 12.0}, CrossColour, false);

    UWorld* World = Player->GetWorld();
    if (bSideView)
        for (TActorIterator<AMorvekArenaHazards> It(World); It; ++It)
        {
            std::vector<std::vector<FVector>> Outlines;
            It->GetClawOutlines(Outlines);
            for (std::vector<FVector>& Outline : Outlines)
            {
                // Moves the claws to the player's depth, so that in perspective they line up with
                // the player's own outline. The outlines are a local copy, so the hazards are not
                // changed.
                for (FVector& P : Outline)
                    P.Y = At.Y;
                DrawWorldPolyline(Painter, Outline, Hex(0xFF9F1A), false);
            }
        }

    // The sword's box while it strikes.
    if (Combat && Combat->SwordState == ESwordState::Active)
    {
        // The web measures apply only in the dream scene and with a reach set. The width has no
        // such second value: AttackHalfWidth serves both.
        const bool bWeb = Combat->WebAttackReach > 0.f && Combat->IsInDreamScene();
        const float Reach = bWeb ? Combat->WebAttackReach : Combat->AttackReach;
        const float Start = bWeb ? Combat->WebAttackStartOffset : Combat->AttackStartOffset;
        const float HalfHeight = bWeb ? Combat->WebAttackHalfHeight : Combat->AttackHalfHeight;
        const float CentreUp = bWeb ? Combat->WebAttackCenterUp : Combat->AttackCenterUp;
        const FVector F = Player->GetFacingVector().GetSafeNormal(0.0001);
        const FVector Side = FVector::CrossProduct(Up, F).GetSafeNormal(0.0001);
        // The box begins Start in front of the player and is Reach long, so its middle is half the
        // reach further: Start 20 and Reach 100 give a centre at 70 and a box from 20 to 120.
        const FVector Centre = At + F * (Reach * 0.5 + Start) + FVector(0.0, 0.0, CentreUp);
        // The corners of an upright rectangle, shifted sideways by Across. They run round the edge
        // in the same order each time, so a corner of one face pairs with the same index of the
        // other.
        const auto Rect = [&](double Across) {
            const FVector Mid = Centre + Side * Across;
            return std::vector<FVector>{Mid + F * (Reach * 0.5) + Up * HalfHeight, Mid + F * (Reach * 0.5) - Up * HalfHeight,
                                        Mid - F * (Reach * 0.5) - Up * HalfHeight, Mid - F * (Reach * 0.5) + Up * HalfHeight};
        };
        const FLinearColor Red = Hex(0xFF3333);
        // From the side one section through the middle is enough; otherwise the two faces and the
        // four edges between them make a box.
        if (bSideView)
            DrawWorldPolyline(Painter, Rect(0.0), Red, true);
        else
        {
            const std::vector<FVector> Near = Rect(-Combat->AttackHalfWidth), Far = Rect(Combat->AttackHalfWidth);
            DrawWorldPolyline(Painter, Near, Red, true);
            DrawWorldPolyline(Painter, Far, Red, true);
            for (size_t I = 0; I < 4; ++I)
                DrawWorldPolyline(Painter, {Near[I], Far[I]}, Red, false);
        }
        // Not cleared at the top of this method like the other three, so it keeps counting from
        // paint to paint.
        ++HitboxSwordBoxes;
    }

    // Harmless bosses are outlined too, unlike in FindBossActor; only dead ones are passed over.
    for (TActorIterator<AMorvekBoss> It(World); It; ++It)
    {
        const AMorvekBoss& Boss = **It;
        if (Boss.GetState() == EBossState::Dead)
            continue;
        if (const UCapsuleComponent* Capsule = Boss.Capsule.Get())
        {
            const FVector Scale = Capsule->GetComponentScale();
            HitboxBodies += DrawCapsuleOutline(Painter, Capsule->GetComponentLocation(),
                                               Capsule->GetUnscaledCapsuleRadius() * float(std::min(Scale.X, Scale.Y)),
                                               Capsule->GetUnscaledCapsuleHalfHeight() * float(Scale.Z),
                                               Boss.bShieldUp ? Hex(0x88CCFF) : Hex(0x33FF66));
        }
        if (Boss.IsAttacking())
            PaintBossZones(Painter, Boss, bSideView);
    }
}

// For every hit still pending it works out whether the hit is live or announced, its centre, shape
// and reach, then outlines it: in the side view as a section at the player's depth, otherwise flat
// on the floor. It uses the player without a test, which PaintHitboxes has made before calling.
void SMorvekUIHUD::PaintBossZones(FMorvekUIPainter& Painter, const AMorvekBoss& Boss, bool bSideView) const
{
    const AMorvekPlayerCharacter* Player = TrackedPlayer.Get();
    const double PlayerY = Player->GetActorLocation().Y;
    const float T = Boss.AttackClock;
    const double FeetZ = Boss.GetFeetZ();
    const FVector B = Boss.GetActorLocation();
    FVector Phi = Boss.GetActorForwardVector();
    Phi.Z = 0.0;
    // Flattened before it is normalised, so a tilted boss still gives a level direction for Yaw
    // and the cone test.
    Phi = Phi.GetSafeNormal(0.0001);
    const double Yaw = std::atan2(Phi.Y, Phi.X);
    const std::vector<FAttackHit>& Hits = Boss.CurrentAttack.Hits;
    for (int32 I = 0; I < int32(Hits.size()); ++I)
    {
        const FAttackHit& Hit = Hits[size_t(I)];
        if (Boss.GetHitResult(I) != EBossHitResult::Pending)
            continue;
        const bool bUmbrella = Str::EqualsIgnoreCase(Hit.Follow, "Umbrella");
        bool bLive = false;
        FVector Centre;
        if (bUmbrella)
        {
            // Umbrella hits go by the top's crossings, not by the attack's clock. With Crossings
            // at 1, a hit for crossing 0 is over and skipped, one for 1 is live and one for 2 is
            // shown as coming. A State of 0 shows none of them.
            const int32 Crossing = Boss.TopState.State != 0 ? Boss.TopState.Crossings : -1;
            if (Crossing < 0 || Hit.TopCrossing < Crossing)
                continue;
            bLive = Hit.TopCrossing == Crossing;
            Centre = Boss.TopState.Location;
        }
        else
        {
            // Shown from TelegraphSeconds before the hit until its active time is over. A hit at
            // 1.2 with a telegraph of 0.5 and 0.2 active seconds is pale from 0.7, and live from
            // 1.2 to 1.4.
            if (T < Hit.TimeSeconds - Hit.TelegraphSeconds || T - Hit.TimeSeconds > GetHitActiveSeconds(Hit))
                continue;
            bLive = T >= Hit.TimeSeconds;
            Centre = Boss.GetHitCenter(I);
        }
        // Pale white announces a hit; once live, red can be parried and magenta can't.
        const FLinearColor Colour = !bLive ? FLinearColor(1.f, 1.f, 1.f, 0.45f) : Hit.Parryable ? Hex(0xFF4444) : Hex(0xFF33FF);
        const double RangeF = Hit.RangeCm > 0.f ? Hit.RangeCm : Boss.AttackRange;
        // Half the cone, but at least 15 degrees: a cone of 20 is shown 30 degrees wide.
        const double Alpha = DegToRad * std::max(double(Hit.ConeDegrees) * 0.5, 15.0);
        // A travelling hit or an umbrella is a circle whatever its Shape says, and a shape that is
        // not recognised becomes a fan.
        const EZoneShape Shape = (Hit.TravelCm > 0.f || bUmbrella || Str::EqualsIgnoreCase(Hit.Shape, "Circle")) ? EZoneShape::Circle
                                 : Str::EqualsIgnoreCase(Hit.Shape, "Ring")                                       ? EZoneShape::Ring
                                                                                                                   : EZoneShape::Fan;
        double Outer = Hit.RadiusCm, Inner = 0.0;
        if (Shape == EZoneShape::Ring)
        {
            // The ring's middle line grows from RadiusCm up to its largest radius. With 100 cm,
            // 600 cm per second and 0.5 seconds it is at 400; a thickness of 80 makes the band 360
            // to 440. Before the hit the time is held at zero, so the ring waits at its starting
            // size.
            const double Rho = std::min(std::max(double(T - Hit.TimeSeconds), 0.0) * Hit.RingSpeedCmPerSec + Hit.RadiusCm,
                                        double(Hit.RingMaxRadiusCm));
            Outer = Rho + Hit.RingThicknessCm * 0.5;
            Inner = std::max(Rho - Hit.RingThicknessCm * 0.5, 0.0);
        }
        else if (Shape == EZoneShape::Fan)
        {
            Outer = RangeF;
            // A fan opens from the boss itself, so the centre chosen above is replaced.
            Centre = B;
        }
        bool bDrawn = false;
        if (bSideView)
        {
            // A hit that can be jumped is a closed box up to its clearing height. Any other is
            // drawn 420 cm high and left open at the top.
            const double Zt = FeetZ + (Hit.JumpClearCm > 0.f ? Hit.JumpClearCm : 420.0);
            const double CosAlpha = std::cos(Alpha);
            // Tells whether the hit covers the point at X on the player's depth line, measured on
            // the level only. A ring is cut twice by that line when it passes through the hole.
            const auto Inside = [&](double X) {
                const FVector P(X, PlayerY, Centre.Z);
                const double D = FVector(P.X - Centre.X, P.Y - Centre.Y, 0.0).Size();
                switch (Shape)
                {
                case EZoneShape::Circle:
                    return D <= Outer;
                case EZoneShape::Ring:
                    return Inner <= D && D <= Outer;
                default:
                {
                    if (D > RangeF)
                        return false;
                    // Close to the boss a fan covers all directions. This also keeps a distance of
                    // zero out of the division below.
                    if (D <= 80.0)
                        return true;
                    const FVector Dir(P.X - Centre.X, P.Y - Centre.Y, 0.0);
                    return FVector::DotProduct(Dir / D, Phi) >= CosAlpha;
                }
                }
            };
            const auto DrawRun = [&](double X1, double X2) {
                std::vector<FVector> Points;
                if (Hit.JumpClearCm > 0.f)
                    Points = {FVector(X1, PlayerY, FeetZ), FVector(X2, PlayerY, FeetZ), FVector(X2, PlayerY, Zt), FVector(X1, PlayerY, Zt)};
                else
                    Points = {FVector(X1, PlayerY, Zt), FVector(X1, PlayerY, FeetZ), FVector(X2, PlayerY, FeetZ), FVector(X2, PlayerY, Zt)};
                bDrawn |= DrawWorldPolyline(Painter, Points, Colour, Hit.JumpClearCm > 0.f);
            };
            bool bIn = false;
            double RunStart = 0.0, Last = 0.0;
            // Walks the line in steps of 4 cm from just outside the zone to just past it, and
            // draws each unbroken stretch on its own. Edges are therefore true to about one step.
            for (double X = Centre.X - Outer - 4.0; X <= Centre.X + Outer + 6.0; X += 4.0)
            {
                const bool bNow = Inside(X);
                if (bNow && !bIn)
                    RunStart = X;
                if (!bNow && bIn)
                    DrawRun(RunStart, Last);
                bIn = bNow;
                Last = X;
            }
            if (bIn)
                DrawRun(RunStart, Last);
        }
        else
        {
            // Lifted 2 cm off the floor level of the boss's feet.
            const float Z = float(FeetZ + 2.0);
            if (Shape == EZoneShape::Fan)
            {
                // Starts and ends at the boss, with an arc of 17 points from -Alpha to +Alpha
                // between them; that is why it isn't closed by the polyline call.
                std::vector<FVector> Points{FVector(B.X, B.Y, Z)};
                for (int32 J = 0; J <= 16; ++J)
                {
                    const double A = Yaw - Alpha + (Alpha / 8.0) * J;
                    Points.emplace_back(B.X + RangeF * std::cos(A), B.Y + RangeF * std::sin(A), Z);
                }
                Points.emplace_back(B.X, B.Y, Z);
                bDrawn |= DrawWorldPolyline(Painter, Points, Colour, false);
                // Shows the near area of up to 80 cm where the fan covers every direction, as in
                // the side view's test.
                bDrawn |= DrawWorldCircle(Painter, B, float(std::min(RangeF, 80.0)), Z, Colour);
            }
            else
            {
                bDrawn |= DrawWorldCircle(Painter, Centre, float(Outer), Z, Colour);
                // While the ring is still nearly a full disc there is no hole worth drawing.
                if (Shape == EZoneShape::Ring && Inner > 1.0)
                    bDrawn |= DrawWorldCircle(Painter, Centre, float(Inner), Z, Colour);
            }
        }
        // Counts the hit once, however many outlines it took.
        if (bDrawn)
            ++HitboxZones;
    }
}
