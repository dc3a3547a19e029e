// The hit warnings drawn as effect quads (with the effects field): the umbrella top's guide line,
// then for every hit in its telegraph or active window its floor shape, arc, lines and, in the
// side view, upright bars showing how high it reaches. All quads live for this frame only.

#include "Boss/MorvekBoss.h"

#include "Effects/MorvekVfxConfig.h"
#include "Effects/MorvekVfxField.h"
#include "Effects/MorvekVfxTuning.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include <cmath>

namespace
{
FVector TurnAboutUp(const FVector& V, double Degrees)
{
    return V.RotateAngleAxis(Degrees, FVector(0, 0, 1));
}

// K may go above 1 to make the colour glow, while Alpha replaces the colour's own alpha and is
// clamped, as the callers' products can pass 1.
FLinearColor Scaled(const FLinearColor& C, float K, float Alpha)
{
    return FLinearColor(C.R * K, C.G * K, C.B * K, FMath::Clamp(Alpha, 0.0f, 1.0f));
}

// Start and end values are equal, so the quad has a constant size and colour. For shapes laid
// along an axis, Width is the length along it and Height the thickness.
FMorvekVfxParticle MakeQuad(const FVector& At, EMorvekVfxShape Shape, EMorvekVfxFacing Facing, const FVector& Axis, double Width,
                            double Height, const FLinearColor& Colour, float Softness, float Halo)
{
    FMorvekVfxParticle Q;
    Q.Location = At;
    Q.Shape = Shape;
    Q.Facing = Facing;
    Q.Axis = Axis;
    Q.StartSize = FVector2D(Width, Height);
    Q.EndSize = Q.StartSize;
    Q.StartColor = Colour;
    Q.EndColor = Colour;
    Q.Softness = Softness;
    Q.HaloShare = Halo;
    return Q;
}

// A bar from A to B, turned about its length toward the camera.
void AddLine(AMorvekVfxField& Field, const FVector& A, const FVector& B, double Width, const FLinearColor& Colour, float Softness = 0.6f)
{
    const FVector D = B - A;
    // Ends this close together give no usable direction for the quad's axis, so the line is
    // dropped.
    if (D.Size() < 0.1)
        return;
    Field.AddFrameQuad(MakeQuad((A + B) * 0.5, EMorvekVfxShape::Line, EMorvekVfxFacing::Axis, D, D.Size(), Width, Colour, Softness, 0.5f));
}

// A flat shape on the floor, its width along Axis.
void AddFlat(AMorvekVfxField& Field, const FVector& At, EMorvekVfxShape Shape, const FVector& Axis, double Size, const FLinearColor& Colour,
             float Softness, float Halo = 0.4f)
{
    Field.AddFrameQuad(MakeQuad(At, Shape, EMorvekVfxFacing::Ground, Axis, Size, Size, Colour, Softness, Halo));
}

// An upright rectangle standing on Base, Length along Along (horizontal), Height tall.
void AddUpright(AMorvekVfxField& Field, const FVector& Base, const FVector& Along, double Length, double Height, const FLinearColor& Colour)
{
    // A quad is placed by its centre, so it is raised by half its height to stand on Base.
    Field.AddFrameQuad(MakeQuad(Base + FVector(0.0, 0.0, Height * 0.5), EMorvekVfxShape::Line, EMorvekVfxFacing::Axis, Along, Length,
                                Height, Colour, 0.9f, 0.3f));
}

// How a hit is drawn this frame: its telegraph progress, heat and pulse.
struct FWarningLook
{
    // P runs from 0 at the start of the telegraph to 1 at the blow. bActive means the blow is
    // running; bHot is also set in the parry window just before it.
    float P = 0.0f;
    bool bActive = false;
    bool bHot = false;
    FLinearColor Colour;
    // Steady alpha strengths for a look that is not hot. They equal the peaks of the hot flicker,
    // so flickering only ever dims the marks.
    float Bright = 1.0f, Strong = 0.95f, Mid = 0.5f, Weak = 0.35f;
    // Scale of the closing outer marker, which reaches 1, the true size of the hit, at P = 1.
    float Shrink = 1.0f;
};

// Works out colour, flicker and marker scale once per hit, so all the quads of that hit agree.
FWarningLook MakeLook(const FAttackHit& Hit, float P, bool bActive, bool bHot, const FMorvekVfxTuning& Tuning, float Now)
{
    FWarningLook L;
    L.P = P;
    L.bActive = bActive;
    L.bHot = bHot;
    const FLinearColor Start = Hit.Parryable ? Tuning.TelegraphColor : FLinearColor(1.0f, 0.04f, 0.07f, 1.0f);
    const FLinearColor End = Hit.Parryable ? Tuning.TelegraphHotColor : FLinearColor(1.0f, 0.3f, 0.25f, 1.0f);
    // The cube keeps the colour near its start for most of the telegraph: P = 0.5 gives 0.056 and
    // P = 1 only 0.45. The jump to 1 when hot is therefore easy to see.
    const float K = bHot ? 1.0f : 0.45f * P * P * P;
    L.Colour = FLinearColor(Start.R + (End.R - Start.R) * K, Start.G + (End.G - Start.G) * K, Start.B + (End.B - Start.B) * K, 1.0f);
    if (bHot)
    {
        // About 11 flickers a second. Bright moves between 0.6 and 1.0, and Strong between 0.57
        // and 0.95.
        const float S = std::sin(70.0f * Now);
        L.Bright = 0.8f + 0.2f * S;
        L.Strong = 0.76f + 0.19f * S;
        L.Mid = 0.4f + 0.1f * S;
        L.Weak = 0.28f + 0.07f * S;
    }
    // A start scale below 1 is raised to 1 so the marker can only close in, never grow. From 1.6,
    // half the telegraph gives 1.3.
    const float From = FMath::Max(Tuning.MarkerStartScale, 1.0f);
    L.Shrink = From + (1.0f - From) * P;
    return L;
}
}

// Chooses a heading, measures how far the top can go along it before the edge of its roaming
// circle, and lays a floor line of that length. States 0 and 4 draw nothing.
void AMorvekBoss::DrawTopPath(AMorvekVfxField* Field) const
{
    const FBossTopState& Top = TopState;
    if (!Field || Top.State == 0 || Top.State == 4)
        return;
    const AMorvekPlayerCharacter* Player = FindPlayer();
    FVector Heading;
    // In state 1 the line points at the player, from the top's own position. In the other drawn
    // states it follows the actual movement.
    if (Top.State == 1)
    {
        const FVector To = Player ? Player->GetActorLocation() - Top.Location : FVector::ZeroVector;
        // The side view has only the X direction. Within 1 cm of the player the sign would flip
        // back and forth, so the top's own direction decides.
        if (IsSideView(Player))
            Heading = FVector(std::abs(To.X) > 1.0 ? (To.X > 0.0 ? 1.0 : -1.0) : (Top.Direction.X >= 0.0 ? 1.0 : -1.0), 0.0, 0.0);
        else
            Heading = FVector(To.X, To.Y, 0.0).Size() > 1.0 ? FVector(To.X, To.Y, 0.0).GetSafeNormal() : Top.Direction;
    }
    else
    {
        const FVector Flat(Top.Velocity.X, Top.Velocity.Y, 0.0);
        // At 120 or slower the velocity is too small to give a steady heading, so the stored
        // direction is used.
        Heading = Flat.Size() > 120.0 ? Flat.GetSafeNormal() : Top.Direction;
    }
    // The stored direction may have an upward part, which would upset the flat distance below, so
    // it is flattened and brought back to unit length. A heading with nothing flat left draws no
    // line.
    Heading = FVector(Heading.X, Heading.Y, 0.0).GetSafeNormal();
    if (Heading.IsNearlyZero())
        return;
    // Distance along the heading to the roaming circle (the top is inside it, so the far root).
    const double R = MoveRadius > 0.0f ? FMath::Max(double(MoveRadius) - Top.Top.WallMarginCm, 200.0) : 1400.0;
    const FVector Offset(Top.Location.X - MoveCenter.X, Top.Location.Y - MoveCenter.Y, 0.0);
    // Solves for the distance t where Offset + Heading * t lies on the circle, t = -B + sqrt(B * B
    // - C). With R = 1000 and the top 600 out along its heading, B is 600 and C is -640000, so t =
    // -600 + 1000 = 400. This form needs Heading at unit length.
    const double B = FVector::DotProduct(Offset, Heading);
    const double C = Offset.SizeSquared() - R * R;
    const double Disc = B * B - C;
    // With no crossing the length is 0, which the next test drops. The cap at 1300 limits the line
    // in a large arena.
    const double Length = FMath::Min(Disc > 0.0 ? -B + std::sqrt(Disc) : 0.0, 1300.0);
    if (Length < 60.0)
        return;
    // In state 1 the line strengthens as the top opens, from 0.15 to 0.55 at Open = 1; otherwise
    // it is a steady 0.3.
    const float Alpha = Top.State == 1 ? 0.15f + 0.4f * Top.Open : 0.3f;
    const FVector Start(Top.Location.X, Top.Location.Y, GetFeetZ() + 5.0);
    Field->AddFrameQuad(MakeQuad(Start + Heading * (Length * 0.5), EMorvekVfxShape::Line, EMorvekVfxFacing::Ground, Heading, Length, 120.0,
                                 FLinearColor(1.5f, 0.06f, 0.1f, Alpha), 0.45f, 0.5f));
}

// Draws the top's path, then sends each visible hit down one branch: parry prompt, travelling
// weapon, ring, circle, or fan for what is left. Each branch but the fan ends in continue, so
// their order matters: a thrown hit is drawn as a throw whatever its shape.
void AMorvekBoss::DrawEffectWarnings(const AMorvekPlayerCharacter& Player, AMorvekVfxField& Field)
{
    DrawTopPath(&Field);
    const FMorvekVfxTuning& Tuning = UMorvekVfxConfig::GetTuning(this);
    const float ParryWindow = Player.Combat ? Player.Combat->PerfectParryWindowSeconds : 0.13f;
    // S3 is the share of the 3D view and S2 that of the side view; they add up to 1, so marks
    // meant for one view fade as the other takes over. Without a reality component the 3D marks
    // are used.
    const float S3 = Player.Reality ? Player.Reality->GetShiftBlend() : 1.0f;
    const float S2 = 1.0f - S3;
    const double Feet = GetFeetZ();
    const float Now = GetWorldTime();
    const FVector At = GetActorLocation();
    FVector Forward(GetActorForwardVector().X, GetActorForwardVector().Y, 0.0);
    // Flattened so that floor shapes stay level, with +X as the fallback when the boss has no flat
    // facing.
    Forward = Forward.IsNearlyZero() ? FVector(1, 0, 0) : Forward.GetSafeNormal();
    const int32 Crossing = GetTopCrossing();

    // Bounded by both lists, because each hit is read together with the run state at the same
    // index.
    for (size_t I = 0; I < CurrentAttack.Hits.size() && I < HitStates.size(); ++I)
    {
        const FAttackHit& Hit = CurrentAttack.Hits[I];
        const FBossHitState& Run = HitStates[I];
        const float T = Hit.TimeSeconds;
        const float L = Hit.TelegraphSeconds;
        float P = 0.0f;
        bool bActive = false;
        // These hits ignore the attack clock for their visibility and take their progress from how
        // far the top has opened. A crossing count below 1 is treated as 1, so the hits of the
        // first crossing can show before it is counted.
        if (Str::EqualsIgnoreCase(Hit.Follow, "Umbrella"))
        {
            // Tied to one crossing of the top: shown while that crossing runs and undecided.
            if (TopState.State == 0 || FMath::Max(Crossing, 1) != Hit.TopCrossing || Run.Result != EBossHitResult::Pending)
                continue;
            P = TopState.Open;
            bActive = Run.bStarted;
        }
        else
        {
            // Drawn from the start of the telegraph to the end of the active time. Only a
            // cancelled result hides a hit early; one that has been decided in another way stays
            // until its time is up.
            if (AttackClock < T - L || AttackClock > T + GetHitActiveSeconds(Hit) || Run.Result == EBossHitResult::Cancelled)
                continue;
            P = FMath::Clamp((AttackClock - (T - L)) / FMath::Max(L, 0.0001f), 0.0f, 1.0f);
            bActive = AttackClock >= T;
        }
        // For a parryable blow at 2.0 s and a window of 0.13 s, the hot look begins at 1.87 s,
        // telling the player when to press.
        const bool bHot = bActive || (Hit.Parryable && T - AttackClock <= ParryWindow);
        const FWarningLook W = MakeLook(Hit, P, bActive, bHot, Tuning, Now);
        const FVector Centre(Run.Center.X, Run.Center.Y, Feet);

        // A parryable blow aimed at the player shows only its prompt until it lands.
        if (Hit.Parryable && Hit.TrackPlayer && CurrentAttack.ParryPrompt && !bActive)
        {
            const FVector PlayerAt = Player.GetActorLocation();
            FVector ToBoss(At.X - PlayerAt.X, At.Y - PlayerAt.Y, 0.0);
            // If the boss stands exactly over the player the sideways shift is dropped, and the
            // prompt stays above the player.
            ToBoss = ToBoss.IsNearlyZero() ? FVector::ZeroVector : ToBoss.GetSafeNormal();
            const FVector Prompt = PlayerAt + ToBoss * 75.0 + FVector(0.0, 0.0, 70.0);
            // Closes from 238 to 85, the size of the fixed ring, so the two meet at the moment of
            // the blow; at P = 0.5 it is 161.5.
            const double Closing = 238.0 - (238.0 - 85.0) * P;
            Field.AddFrameQuad(MakeQuad(Prompt, EMorvekVfxShape::Ring, EMorvekVfxFacing::Camera, FVector::ZeroVector, 85.0, 85.0,
                                        Scaled(W.Colour, 1.1f, 0.55f * W.Bright), 0.12f, 0.5f));
            Field.AddFrameQuad(MakeQuad(Prompt, EMorvekVfxShape::Ring, EMorvekVfxFacing::Camera, FVector::ZeroVector, Closing, Closing,
                                        Scaled(W.Colour, 1.9f, 0.95f * W.Bright), bHot ? 0.16f : 0.09f, 0.5f));
            continue;
        }

        if (Hit.TravelCm > 0.0f)
        {
            // Before the throw: the path it would take now. In flight: what is left of a curved
            // path, a ring round the weapon and its shadow.
            FBossHitState Path = Run;
            // Path is a local copy, so previewing the throw does not alter the hit's real state.
            // Once the weapon flies, the stored path is used unchanged.
            if (!bActive)
                InitTravel(int32(I), Path);
            const bool bCurved = std::abs(Path.TravelCurve) > 1e-8f;
            // Share of the flight already done, used to cut off the part of a curved path the
            // weapon has passed.
            const float Elapsed = bActive ? (AttackClock - T) / FMath::Max(Hit.TravelSeconds, 0.0001f) : 0.0f;
            // A straight throw shows its whole line at the hit's height before release, and no
            // line once it is in flight.
            if (!bActive && !bCurved)
            {
                const FVector Start(Path.TravelStart.X, Path.TravelStart.Y, Feet + Hit.HeightCm);
                AddLine(Field, Start, Start + Path.TravelDirection * double(Path.TravelLength), (bHot ? 1.2 : 1.0) * 0.7 * Hit.RadiusCm,
                        Scaled(W.Colour, 1.6f, (0.2f + 0.5f * P) * W.Bright));
            }
            else if (bCurved)
            {
                // The curve is drawn as 18 short floor lines.
                for (int32 K = 0; K < 18; ++K)
                {
                    const float U0 = K / 18.0f, U1 = (K + 1) / 18.0f;
                    // Pieces already passed are skipped, and the one in progress starts at the
                    // weapon: at Elapsed = 0.52 pieces 0 to 8 are gone and piece 9 runs from 0.52
                    // to 0.556.
                    if (bActive && U1 <= Elapsed)
                        continue;
                    FVector A = GetTravelPoint(Hit, Path, FMath::Max(U0, bActive ? Elapsed : 0.0f));
                    FVector B = GetTravelPoint(Hit, Path, U1);
                    A.Z = B.Z = Feet + 6.0;
                    AddLine(Field, A, B, bActive ? 0.45 * Hit.RadiusCm : (bHot ? 1.2 : 1.0) * 0.7 * Hit.RadiusCm,
                            Scaled(W.Colour, 1.6f, (bActive ? 0.3f : 0.2f + 0.5f * P) * W.Bright));
                }
            }
            if (bActive)
            {
                Field.AddFrameQuad(MakeQuad(Centre + FVector(0, 0, Hit.HeightCm), EMorvekVfxShape::Ring, EMorvekVfxFacing::Camera, FVector::ZeroVector,
                                            2.2 * Hit.RadiusCm, 2.2 * Hit.RadiusCm, Scaled(W.Colour, 1.5f, 0.9f * W.Bright), 0.12f, 0.5f));
                // Lies on the floor beneath the weapon, while the ring above is at the hit's
                // height; together they show where it is and how high.
                FMorvekVfxParticle Shadow = MakeQuad(Centre + FVector(0, 0, 3), EMorvekVfxShape::Shadow, EMorvekVfxFacing::Ground, Forward,
                                                     2.0 * Hit.RadiusCm, 2.0 * Hit.RadiusCm, FLinearColor(0.0f, 0.0f, 0.0f, 0.5f), 0.5f, 0.0f);
                Shadow.bSoftOnly = true;
                Field.AddFrameQuad(Shadow);
            }
            continue;
        }
        if (Str::EqualsIgnoreCase(Hit.Shape, "Ring"))
        {
            // A ring has no floor mark during its telegraph; it appears when it starts to spread.
            if (!bActive)
                continue;
            // Grows from the hit's radius at a constant speed up to the maximum: at 600 per second
            // from 100, it is 400 after half a second.
            const double Radius = FMath::Min((AttackClock - T) * Hit.RingSpeedCmPerSec + Hit.RadiusCm, Hit.RingMaxRadiusCm);
            const double Outer = Radius + Hit.RingThicknessCm * 0.5;
            // The quad reaches to the outer edge because the thickness is centred on Radius.
            // Softness carries the band's share of that edge, so the band keeps its real thickness
            // as the ring grows.
            AddFlat(Field, Centre + FVector(0, 0, 5), EMorvekVfxShape::Ring, Forward, 2.0 * Outer, Scaled(W.Colour, 1.5f, 0.95f * W.Bright),
                    float(Hit.RingThicknessCm / FMath::Max(Outer, 1.0)));
            if (S2 > 0.02f)
            {
                // How high to jump, at the ring's near and far x.
                const double Tall = FMath::Max(Hit.JumpClearCm, 30.0f) * 1.4;
                for (double Side : {-1.0, 1.0})
                {
                    const FVector Bar = Centre + FVector(Side * Radius, 0.0, Tall * 0.6);
                    AddLine(Field, Bar - FVector(0, 0, Tall * 0.5), Bar + FVector(0, 0, Tall * 0.5), 26.0, Scaled(W.Colour, 1.6f, S2 * W.Strong));
                }
            }
            continue;
        }
        if (Str::EqualsIgnoreCase(Hit.Shape, "Circle"))
        {
            const double R = Hit.RadiusCm;
            // Used only while the side view has more than half the weight; otherwise a water hit
            // is drawn as an ordinary circle.
            if (Hit.Water && S2 > 0.5f)
            {
                // A water column on the player's lane.
                const double Full = Hit.HeightCm > 0.0f ? Hit.HeightCm : 320.0;
                // Climbs slowly at first, from 12% to full height at the blow (34% at P = 0.5),
                // then sways by up to 12% while active.
                const double Rise = bActive ? 1.0 + 0.12 * std::sin(0.01 * Centre.X + 9.0 * Now) : 0.12 + 0.88 * P * P;
                const FVector Base(Centre.X, Player.GetActorLocation().Y, Feet);
                const double Height = Full * Rise;
                // The axis points up, so the quad's width is the column's height and its height is
                // the hit's full width.
                Field.AddFrameQuad(MakeQuad(Base + FVector(0, 0, Height * 0.5), EMorvekVfxShape::Line, EMorvekVfxFacing::Axis, FVector(0, 0, 1),
                                            Height, 2.0 * R, FLinearColor(0.08f, 0.3f, 0.95f, (bActive ? 0.78f : 0.3f + 0.35f * P) * S2), 0.5f, 0.3f));
                AddLine(Field, Base + FVector(-R, 0, Height), Base + FVector(R, 0, Height), bActive ? 44.0 : 26.0,
                        FLinearColor(0.75f, 1.1f, 1.6f, S2));
                continue;
            }
            // The disc keeps the true size of the hit while the ring above closes in on it, so the
            // gap between them shows the time left.
            AddFlat(Field, Centre + FVector(0, 0, 4), EMorvekVfxShape::Disc, Forward, 2.0 * R, Scaled(W.Colour, 0.35f, 0.85f * W.Bright), 0.3f);
            AddFlat(Field, Centre + FVector(0, 0, 5), EMorvekVfxShape::Ring, Forward, 2.0 * R * W.Shrink, Scaled(W.Colour, 1.1f, 0.95f * W.Bright),
                    0.08f);
            // In the 3D view ten upright sparks mark the rim, 36 degrees apart. Their centres are
            // at 115, half their length of 230, so they rise from the floor.
            if (S3 > 0.02f)
                for (int32 K = 0; K < 10; ++K)
                {
                    const FVector Rim = Centre + TurnAboutUp(FVector(R, 0, 0), 36.0 * K) + FVector(0, 0, 115.0);
                    Field.AddFrameQuad(MakeQuad(Rim, EMorvekVfxShape::Spark, EMorvekVfxFacing::Axis, FVector(0, 0, 1), 230.0, 18.0,
                                                Scaled(W.Colour, 1.4f, (W.Mid * P + W.Weak) * S3), 0.3f, 0.4f));
                }
            if (S2 > 0.02f)
            {
                AddUpright(Field, Centre, FVector(1, 0, 0), 2.0 * R, 200.0, Scaled(W.Colour, 0.6f, 0.25f * S2 * W.Bright));
                // The two bars close in along X with the floor ring and meet the edges of the
                // panel at the blow.
                for (double Side : {-1.0, 1.0})
                {
                    const FVector Bar = Centre + FVector(Side * R * W.Shrink, 0.0, 0.0);
                    AddLine(Field, Bar, Bar + FVector(0, 0, 200.0), 20.0, Scaled(W.Colour, 1.6f, S2 * W.Strong));
                }
            }
            continue;
        }

        // A fan (every other shape): two floor sectors, the reach arc lit as the blow comes, the
        // centre line and, in the side view, how high it sweeps.
        const double Reach = Hit.RangeCm > 0.0f ? Hit.RangeCm : AttackRange;
        // Half of the cone, kept between 15 and 175 degrees: a 20 degree cone is drawn 30 wide, so
        // a narrow blow can still be seen.
        const double Half = FMath::Clamp(Hit.ConeDegrees * 0.5f, 15.0f, 175.0f);
        const FVector Apex(At.X, At.Y, Feet);
        const float Floor = W.Bright * (0.85f + 0.15f * S2) * FloorWarningScale;
        // For a sector the softness slot carries its half angle as a share of 180, so a 90 degree
        // cone passes 0.25.
        AddFlat(Field, Apex + FVector(0, 0, 4), EMorvekVfxShape::Sector, Forward, 2.0 * Reach, Scaled(W.Colour, 0.4f, 0.8f * Floor),
                float(Half / 180.0));
        AddFlat(Field, Apex + FVector(0, 0, 5), EMorvekVfxShape::Sector, Forward, 2.0 * Reach * W.Shrink,
                Scaled(W.Colour, 0.4f, 0.55f * Floor), float(Half / 180.0));
        const double Lift = Feet + Hit.HeightCm;
        const double ArcRadius = 0.92 * Reach;
        // Fourteen straight pieces follow the cone from -Half to +Half at 92% of the reach, at the
        // hit's own height.
        for (int32 K = 0; K < 14; ++K)
        {
            const FVector A = TurnAboutUp(Forward, -Half + 2.0 * Half * K / 14.0) * ArcRadius;
            const FVector B = TurnAboutUp(Forward, -Half + 2.0 * Half * (K + 1) / 14.0) * ArcRadius;
            // The pieces light one after another from one side as P rises. At P = 0.5 the first
            // seven are lit, and the last lights at about 0.96, just before the blow.
            const bool bLit = P >= (K + 0.5f) / 14.0f;
            const float Alpha = (bLit ? 0.8f : 0.25f) * (bHot ? 1.25f : 1.0f) * W.Bright;
            AddLine(Field, FVector(At.X + A.X, At.Y + A.Y, Lift), FVector(At.X + B.X, At.Y + B.Y, Lift), bHot ? 40.0 : 26.0,
                    Scaled(W.Colour, 1.8f, Alpha));
        }
        const FVector Low(At.X, At.Y, Lift);
        AddLine(Field, Low, Low + Forward * Reach, bHot ? 48.0 : 34.0,
                Scaled(W.Colour, 1.6f, (0.45f + 0.5f * P) * (0.75f + 0.25f * S2) * W.Bright));
        // An upright panel along the centre line, 50 taller than the hit's height, shows its reach
        // and height in the side view, where the floor shapes are seen edge on.
        if (S2 > 0.02f)
            AddUpright(Field, Apex + Forward * (Reach * 0.5), Forward, Reach, Hit.HeightCm + 50.0, Scaled(W.Colour, 0.6f, 0.25f * S2 * W.Bright));
    }
}
