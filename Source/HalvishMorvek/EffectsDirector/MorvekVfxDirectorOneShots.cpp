// The one-shot effects: each counts its name, adds a handful of particles (often a spark burst)
// and, in the side view with the tuning's SideWebEffects, stays out of the field where the 2D
// sprite draws its own card. Screen reactions (tints, flashes, kicks) go to the pixel look last,
// muted or not, since they never pass through the field. Also the super shot's per-frame trail.

#include "EffectsDirector/MorvekVfxDirector.h"

#include "Effects/MorvekVfxField.h"
#include "Effects/MorvekVfxMuteScope.h"
#include "Effects/MorvekVfxTuning.h"
#include "OverlayKit/MorvekScreenFeedback.h"
#include "Player/CombatComponent.h"

#include "Core/Math/MathUtility.h"
#include "Framework/Actor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Multiplies red, green and blue by K but replaces alpha outright, so the alpha stored in C is
// ignored. A K above 1 gives over-bright colour: 2.4 turns a channel of 0.5 into 1.2.
FLinearColor Scaled(const FLinearColor& C, float K, float Alpha)
{
    return FLinearColor(C.R * K, C.G * K, C.B * K, Alpha);
}

// Fills the fields the effects share and leaves the rest at the struct's defaults. Sizes are
// square here; callers that need a long or flat quad pass 0.0 for both and must then set StartSize
// and EndSize themselves, or the particle has no extent.
FMorvekVfxParticle Particle(const FVector& Location, EMorvekVfxShape Shape, double StartSize, double EndSize,
                            const FLinearColor& Start, const FLinearColor& End, float Lifetime)
{
    FMorvekVfxParticle P;
    P.Location = Location;
    P.Shape = Shape;
    P.StartSize = FVector2D(StartSize, StartSize);
    P.EndSize = FVector2D(EndSize, EndSize);
    P.StartColor = Start;
    P.EndColor = End;
    P.Lifetime = Lifetime;
    return P;
}

// Returns the zero vector when D is vertical or zero, so a caller has to test the result before
// using it as a direction.
FVector Horizontal(const FVector& D)
{
    return FVector(D.X, D.Y, 0.0).GetSafeNormal();
}

// Rotates about world Z, so the height of V and its length are kept. Degrees are converted because
// FQuat takes radians.
FVector TurnAboutVertical(const FVector& V, double Degrees)
{
    return FQuat(FVector(0.0, 0.0, 1.0), FMath::DegreesToRadians(Degrees)).RotateVector(V);
}

// Puffs of dust alternating left and right; the body of LandDust and JumpDust.
void AddLandDust(AMorvekVfxField& Field, const FMorvekVfxTuning& Tuning, const FVector& P, float Strength)
{
    // The floor of 2 leaves one puff for each side even at a tiny strength or density.
    const int32 N = std::max(FMath::RoundToInt(12.0 * Strength * Tuning.ParticleDensity), 2);
    for (int32 I = 0; I < N; ++I)
    {
        // Odd puffs take 0.5 to 1 and even ones -1 to -0.5, which leaves a gap in the middle. F
        // sets both the offset and the velocity, so a puff starts on the side it flies towards.
        const float F = (I % 2) ? FMath::FRandRange(0.5f, 1.0f) : FMath::FRandRange(-1.0f, -0.5f);
        const float G = FMath::FRandRange(-0.5f, 0.5f);
        const float S = FMath::FRandRange(160.0f, 380.0f);
        // End size grows with the square root of Strength while the sideways speed grows linearly:
        // at 0.6 the puff reaches about 77 units instead of 100 but moves at 60 percent speed.
        // Strength must not be negative, or the root is NaN.
        FMorvekVfxParticle Puff = Particle(P + FVector(16.0 * F, 16.0 * G, 10.0), EMorvekVfxShape::Dot, 26.0,
                                           100.0 * std::sqrt(Strength), Scaled(Tuning.DustColor, 1.0f, Tuning.DustOpacity),
                                           Scaled(Tuning.DustColor, 1.0f, 0.0f), FMath::FRandRange(0.34f, 0.55f));
        Puff.bSoftOnly = true;
        // F is at least 0.5 in magnitude and G at most 0.5, so the spread along X is never slower
        // than along Y. The upward speed does not depend on Strength.
        Puff.Velocity = FVector(S * F * Strength, S * G * Strength, FMath::FRandRange(20.0, 90.0));
        Puff.Drag = 3.5f;
        Puff.FadePower = 1.4f;
        Field.AddParticle(Puff);
    }
}
}

// Opens no mute scope of its own, so the side view does not silence these particles from here.
void UMorvekVfxDirector::PlayBossDeath(const FVector& P, float Size)
{
    // Without a field the effect is dropped whole: no count, no particles and no screen reaction.
    // The other effects start with the same test, which also has to come before the field is
    // dereferenced.
    if (!GetField())
        return;
    CountEffect("BossDeath");
    // A size of 150 is scale 1. A size of 300 gives 2, while 30 would give 0.2 and is raised to
    // 0.4, and 600 would give 4 and is cut to 3. The burst below uses the unclamped Size for its
    // last argument.
    const float S = FMath::Clamp(Size / 150.0f, 0.4f, 3.0f);
    for (int32 K = 0; K < 3; ++K)
    {
        // Each later ring grows larger and lives longer: end sizes 700, 1000 and 1300 times S,
        // over 0.5, 0.7 and 0.9 seconds.
        FMorvekVfxParticle Ring = Particle(P, EMorvekVfxShape::Ring, 80.0 * S, (700.0 + 300.0 * K) * S,
                                           FLinearColor(2.2f, 1.9f, 1.4f, 1.0f), FLinearColor(1.0f, 0.5f, 0.9f, 0.0f),
                                           0.5f + 0.2f * K);
        // A negative age delays the start, so the three rings leave at 0, 0.08 and 0.16 seconds
        // although all are added in the same call.
        Ring.Age = -0.08f * K;
        Ring.FadeIn = 0.02f;
        Ring.Softness = 0.08f;
        Ring.HaloShare = 0.7f;
        AddParticle(Ring);
    }
    SpawnBurst(P, FVector(0.0, 0.0, 1.0), 60, FLinearColor(1.0f, 0.85f, 0.5f), FLinearColor(0.8f, 0.5f, 1.0f), 1300.0f,
               1.4f, P.Z - Size);
    if (IMorvekScreenFeedback* Screen = GetScreenFeedback())
        Screen->Tint(FLinearColor(1.0f, 0.95f, 0.85f, 1.0f), 0.35f, 0.3f);
}

// Blends between a modest side-view hit and a larger 3D one by W3, and varies the slash, the scale
// and the kick with the current player's combo step. Boss is not used.
void UMorvekVfxDirector::PlayBossHit(AActor* Boss, const FVector& P, const FVector& D)
{
    (void)Boss;
    if (!GetField())
        return;
    CountEffect("BossHit");
    // The scope has to be a named local: it then lasts to the end of the function and covers all
    // the particles added below. It takes the raw field pointer, so it comes after the field test.
    FMorvekVfxMuteScope Mute(Field.Get(), ShouldMuteWebEffects());
    const FMorvekVfxTuning& Tuning = GetTuning();
    // The 3D share of the view: 0 when SideWeight is 1 and 1 when it is 0.
    const float W3 = 1.0f - SideWeight;
    // Without a combat component the hit is treated as combo step 0.
    const int32 Combo = CurrentPlayer.Combat ? CurrentPlayer.Combat->ComboIndex : 0;
    // Combo index 2 enlarges the effect by half: sizes, spark count, kick and field-of-view punch
    // are multiplied by E.
    const float E = Combo == 2 ? 1.5f : 1.0f;

    // In the pure side view this dot grows from 50 to 150; in full 3D it grows from 80 to 270, or
    // to 405 at combo index 2.
    AddParticle(Particle(P, EMorvekVfxShape::Dot, 50.0 * (1.0 + 0.6 * W3), 150.0 * (1.0 + 0.8 * W3) * E,
                         FLinearColor(2.6f, 2.4f, 2.0f, 0.5f), FLinearColor(1.0f, 0.85f, 0.5f, 0.0f), 0.12f));
    // The slash and ring appear once SideWeight is below about 0.7, the same limit that
    // PlaySuperImpact uses for its rays.
    if (W3 > 0.3f)
    {
        const FVector Rt = CameraRight();
        const FVector Up = CameraUp();
        // Sideways lean per unit of camera up: -0.8 leans about 39 degrees left, 0.9 about 42
        // degrees right, and 0.12 stands almost upright. Successive combo steps therefore cut in
        // different directions.
        const double Tilt = Combo == 0 ? -0.8 : Combo == 1 ? 0.9 : 0.12;
        FMorvekVfxParticle Slash = Particle(P, EMorvekVfxShape::Spark, 0.0, 0.0, FLinearColor(2.8f, 2.7f, 2.4f, 1.0f),
                                            FLinearColor(1.0f, 0.85f, 0.5f, 0.0f), 0.2f);
        Slash.Facing = EMorvekVfxFacing::Axis;
        Slash.Axis = (Up + Rt * Tilt).GetSafeNormal();
        Slash.StartSize = FVector2D(260.0 * E, 20.0);
        Slash.EndSize = FVector2D(640.0 * E, 4.0);
        Slash.HaloShare = 0.85f;
        AddParticle(Slash);
        FMorvekVfxParticle Ring = Particle(P, EMorvekVfxShape::Ring, 70.0, 360.0 * E, FLinearColor(2.0f, 1.8f, 1.3f, 0.9f),
                                           FLinearColor(1.0f, 0.7f, 0.3f, 0.0f), 0.24f);
        Ring.FadePower = 1.3f;
        Ring.Softness = 0.1f;
        Ring.HaloShare = 0.6f;
        AddParticle(Ring);
    }
    // Runs from 12 sparks in the side view to the tuned count in full 3D. With a tuned count of 40
    // and W3 at 0.5 this is 28 * 0.5 + 12 = 26, and 39 at combo index 2.
    const int32 Base = FMath::RoundToInt(((Tuning.SwordHitSparks3D - 12) * W3 + 12.0f) * E);
    SpawnBurst(P, D + FVector(0.0, 0.0, 0.5), Base, FLinearColor(1.0f, 1.0f, 1.0f), FLinearColor(1.0f, 0.72f, 0.3f),
               800.0f + 350.0f * W3, 0.9f, P.Z - 130.0);
    if (IMorvekScreenFeedback* Screen = GetScreenFeedback())
    {
        const double Lift = Combo == 0 ? -0.5 : 0.5;
        // The kick is the reverse of D with a vertical bias, downwards on combo index 0 and
        // upwards otherwise. The side view keeps 35 percent of the tuned strength.
        Screen->CameraKick(FVector(-D.X, -D.Y, Lift - D.Z), (0.35f + 0.65f * W3) * Tuning.SwordHitKick * E);
        // Reduced effects drop the field-of-view punch but keep the camera kick above.
        if (!IsReducedEffects() && W3 > 0.3f)
            Screen->FovPunch(-(W3 * Tuning.SwordHitFovPunch * E), 0.14f);
    }
}

void UMorvekVfxDirector::PlayEvade(AActor* Player)
{
    // The player actor is needed for both the ghost and the ring's centre, so a null one ends the
    // call before it is counted.
    if (!GetField() || !Player)
        return;
    CountEffect("Evade");
    FMorvekVfxMuteScope Mute(Field.Get(), ShouldMuteWebEffects());
    Field->AddGhost(Player, FLinearColor(0.2f, 1.0f, 0.5f, 1.0f), 0.6f, 2.2f, 1.0f);
    FMorvekVfxParticle Ring = Particle(Player->GetActorLocation(), EMorvekVfxShape::Ring, 80.0, 380.0,
                                       FLinearColor(0.4f, 2.0f, 1.0f, 0.95f), FLinearColor(0.2f, 1.0f, 0.5f, 0.0f), 0.32f);
    Ring.Softness = 0.07f;
    Ring.HaloShare = 0.7f;
    AddParticle(Ring);
}

void UMorvekVfxDirector::PlayFootstep(const FVector& P, const FVector& D)
{
    if (!GetField())
        return;
    CountEffect("Footstep");
    FMorvekVfxMuteScope Mute(Field.Get(), ShouldMuteWebEffects());
    const FMorvekVfxTuning& Tuning = GetTuning();
    for (int32 I = 0; I < 3; ++I)
    {
        // Starts 12 units behind the foot along D and slightly above it. The count stays at three
        // whatever the particle density, and the dust is at 80 percent of its tuned opacity.
        FMorvekVfxParticle Puff = Particle(P - D * 12.0 + FVector(0.0, 0.0, 8.0), EMorvekVfxShape::Dot, 22.0, 76.0,
                                           Scaled(Tuning.DustColor, 1.0f, Tuning.DustOpacity * 0.8f),
                                           Scaled(Tuning.DustColor, 1.0f, 0.0f), FMath::FRandRange(0.3f, 0.45f));
        Puff.bSoftOnly = true;
        // The puffs move against D, so they fall behind the walker while rising a little.
        Puff.Velocity = -D * FMath::FRandRange(40.0, 110.0) + FVector(0.0, 0.0, FMath::FRandRange(30.0, 70.0));
        Puff.Drag = 3.0f;
        Puff.FadePower = 1.4f;
        AddParticle(Puff);
    }
}

void UMorvekVfxDirector::PlayGuard(const FVector& P, const FVector& D)
{
    if (!GetField())
        return;
    CountEffect("Guard");
    FMorvekVfxMuteScope Mute(Field.Get(), ShouldMuteWebEffects());
    // At density 1 this makes 7 puffs; the floor of 1 keeps a low density from removing the cloud.
    const int32 N = std::max(FMath::RoundToInt(7.0 * GetTuning().ParticleDensity), 1);
    for (int32 I = 0; I < N; ++I)
    {
        FMorvekVfxParticle Puff = Particle(P + RandomUnitVector() * 14.0, EMorvekVfxShape::Dot, 40.0, 140.0,
                                           FLinearColor(0.5f, 0.55f, 0.7f, 0.55f), FLinearColor(0.35f, 0.38f, 0.5f, 0.0f),
                                           FMath::FRandRange(0.32f, 0.5f));
        Puff.bSoftOnly = true;
        // The scatter of 80 can outweigh the weakest push of 70, so with a unit D most puffs drift
        // along it but a few may hang or creep back.
        Puff.Velocity = RandomUnitVector() * 80.0 + D * FMath::FRandRange(70.0, 200.0);
        Puff.Drag = 3.0f;
        AddParticle(Puff);
    }
    FMorvekVfxParticle Ring = Particle(P, EMorvekVfxShape::Ring, 50.0, 220.0, FLinearColor(0.45f, 0.6f, 1.1f, 0.8f),
                                       FLinearColor(0.3f, 0.4f, 0.8f, 0.0f), 0.24f);
    Ring.Softness = 0.12f;
    Ring.HaloShare = 0.7f;
    AddParticle(Ring);
    SpawnBurst(P, D + FVector(0.0, 0.0, 0.3), 7, FLinearColor(0.55f, 0.58f, 0.68f), FLinearColor(0.35f, 0.45f, 0.8f), 520.0f,
               0.8f, P.Z - 113.0);
}

void UMorvekVfxDirector::PlayJumpDust(const FVector& P)
{
    if (!GetField())
        return;
    CountEffect("JumpDust");
    // The land-dust routine without its name in the tally.
    FMorvekVfxMuteScope Mute(Field.Get(), ShouldMuteWebEffects());
    // Strength 0.6 at density 1 gives 7.2, rounded to 7 puffs, where a landing of strength 1 gives
    // 12.
    AddLandDust(*Field, GetTuning(), P, 0.6f);
}

void UMorvekVfxDirector::PlayLandDust(const FVector& P, float Strength)
{
    if (!GetField())
        return;
    CountEffect("LandDust");
    FMorvekVfxMuteScope Mute(Field.Get(), ShouldMuteWebEffects());
    AddLandDust(*Field, GetTuning(), P, Strength);
}

// Layers two dots, a star of four rays, two rings, a spark burst and slow motes, so the effect
// fades in stages: the first dot is gone after 0.18 seconds while motes may last 0.9.
void UMorvekVfxDirector::PlayPerfectParry(const FVector& P, const FVector& D)
{
    if (!GetField())
        return;
    CountEffect("PerfectParry");
    FMorvekVfxMuteScope Mute(Field.Get(), ShouldMuteWebEffects());
    const FMorvekVfxTuning& Tuning = GetTuning();
    const FLinearColor& Gold = Tuning.ParryGold;
    const FLinearColor& Silver = Tuning.ParrySilver;
    const FVector Rt = CameraRight();
    const FVector Up = CameraUp();

    AddParticle(Particle(P, EMorvekVfxShape::Dot, 60.0, 150.0, FLinearColor(2.4f, 2.2f, 1.7f, 0.5f), Scaled(Gold, 1.4f, 0.0f), 0.18f));
    AddParticle(Particle(P, EMorvekVfxShape::Dot, 250.0, 450.0, Scaled(Gold, 1.2f, 0.3f), Scaled(Gold, 1.0f, 0.0f), 0.28f));
    struct FRay
    {
        FVector Axis;
        // Points at a colour inside the tuning rather than copying it, which holds because the
        // rays are used up within this call.
        const FLinearColor* Color;
        FVector2D Start;
        FVector2D End;
        float Lifetime;
    };
    // A long silver ray across the view, a shorter gold one upright, and two small diagonals that
    // vanish sooner. The first size component is the length along Axis, the second the thickness,
    // so each ray stretches while it thins.
    const FRay Rays[] = {
        {Rt, &Silver, FVector2D(560.0, 22.0), FVector2D(950.0, 5.0), 0.28f},
        {Up, &Gold, FVector2D(380.0, 18.0), FVector2D(640.0, 4.0), 0.28f},
        {(Rt + Up).GetSafeNormal(), &Gold, FVector2D(220.0, 10.0), FVector2D(350.0, 3.0), 0.2f},
        {(Rt - Up).GetSafeNormal(), &Silver, FVector2D(220.0, 10.0), FVector2D(350.0, 3.0), 0.2f},
    };
    for (const FRay& Ray : Rays)
    {
        FMorvekVfxParticle Star = Particle(P, EMorvekVfxShape::Spark, 0.0, 0.0, Scaled(*Ray.Color, 2.4f, 0.9f),
                                           Scaled(*Ray.Color, 1.2f, 0.0f), Ray.Lifetime);
        Star.Facing = EMorvekVfxFacing::Axis;
        Star.Axis = Ray.Axis;
        Star.StartSize = Ray.Start;
        Star.EndSize = Ray.End;
        Star.HaloShare = 0.6f;
        AddParticle(Star);
    }
    FMorvekVfxParticle GoldRing = Particle(P, EMorvekVfxShape::Ring, 110.0, 640.0, Scaled(Gold, 1.7f, 1.0f), Scaled(Gold, 1.0f, 0.0f), 0.38f);
    GoldRing.FadePower = 1.2f;
    GoldRing.Softness = 0.13f;
    GoldRing.HaloShare = 0.9f;
    AddParticle(GoldRing);
    // Smaller and slower than the gold ring: it ends at 420 rather than 640 but lasts 0.52 seconds
    // instead of 0.38, so it is still visible after the gold one has gone.
    FMorvekVfxParticle SilverRing = Particle(P, EMorvekVfxShape::Ring, 60.0, 420.0, Scaled(Silver, 1.5f, 1.0f),
                                             Scaled(Silver, 1.0f, 0.0f), 0.52f);
    SilverRing.FadePower = 1.2f;
    SilverRing.Softness = 0.08f;
    SilverRing.HaloShare = 0.9f;
    AddParticle(SilverRing);
    SpawnBurst(P, D + FVector(0.0, 0.0, 0.5), Tuning.ParrySparkCount, Gold, Silver, 1250.0f, 1.0f, P.Z - 113.0);
    const int32 Motes = std::max(FMath::RoundToInt(10.0 * Tuning.ParticleDensity), 1);
    for (int32 I = 0; I < Motes; ++I)
    {
        // Even motes start gold and odd ones silver, and both fade towards gold.
        FMorvekVfxParticle Mote = Particle(P + RandomUnitVector() * 40.0, EMorvekVfxShape::Dot, 13.0, 4.0,
                                           Scaled((I % 2) ? Silver : Gold, 2.2f, 1.0f), Scaled(Gold, 1.0f, 0.0f),
                                           FMath::FRandRange(0.5f, 0.9f));
        // The upward 90 nearly cancels the strongest downward scatter of 110, so motes mostly
        // float up and sink at no more than 20 units a second.
        Mote.Velocity = RandomUnitVector() * 110.0 + FVector(0.0, 0.0, 90.0);
        Mote.Drag = 1.5f;
        Mote.HaloShare = 0.9f;
        AddParticle(Mote);
    }
    if (IMorvekScreenFeedback* Screen = GetScreenFeedback())
    {
        Screen->Tint(FLinearColor(1.0f, 0.9f, 0.62f, 1.0f), Tuning.ParryFlash, 0.12f);
        Screen->Flash(0.004f, 0.16f);
        Screen->CameraKick(-D, 1.0f);
    }
}

void UMorvekVfxDirector::PlayPlayerHit(const FVector& P, const FVector& D)
{
    if (!GetField())
        return;
    CountEffect("PlayerHit");
    FMorvekVfxMuteScope Mute(Field.Get(), ShouldMuteWebEffects());
    FMorvekVfxParticle Ring = Particle(P, EMorvekVfxShape::Ring, 70.0, 300.0, FLinearColor(2.0f, 0.25f, 0.2f, 0.95f),
                                       FLinearColor(1.0f, 0.05f, 0.05f, 0.0f), 0.24f);
    Ring.Softness = 0.12f;
    Ring.HaloShare = 0.8f;
    AddParticle(Ring);
    AddParticle(Particle(P, EMorvekVfxShape::Dot, 50.0, 140.0, FLinearColor(2.2f, 0.35f, 0.25f, 0.5f),
                         FLinearColor(1.0f, 0.05f, 0.05f, 0.0f), 0.14f));
    SpawnBurst(P, D + FVector(0.0, 0.0, 0.3), 18, FLinearColor(1.0f, 0.1f, 0.08f), FLinearColor(1.0f, 0.45f, 0.2f), 850.0f,
               1.0f, P.Z - 108.0);
    if (IMorvekScreenFeedback* Screen = GetScreenFeedback())
    {
        const FMorvekVfxTuning& Tuning = GetTuning();
        Screen->HitFlash(Tuning.HitFlash, Tuning.HitFlashSeconds);
        Screen->Flash(0.004f, 0.14f);
    }
}

// Builds flat ground rings for the 3D view and adds upright shapes as SideWeight rises, then a
// ring of dust. It opens no mute scope of its own, so these particles are not silenced here in the
// side view.
void UMorvekVfxDirector::PlayShockwave(const FVector& P, float R)
{
    if (!GetField())
        return;
    CountEffect("Shockwave");
    const FMorvekVfxTuning& Tuning = GetTuning();
    const FLinearColor& Tele = Tuning.TelegraphColor;
    const FLinearColor Warm(1.0f, 0.8f, 0.45f, 1.0f);
    for (int32 K = 0; K < 2; ++K)
    {
        // Sizes are full widths, so 2 * R makes the quad reach R on each side: for R 300 the warm
        // ring ends 600 wide and the telegraph-coloured one 432. The heights of 2 and 3 keep the
        // two out of one plane.
        FMorvekVfxParticle Ring = Particle(P + FVector(0.0, 0.0, 2.0 + K), EMorvekVfxShape::Ring, 120.0, K == 0 ? 2.0 * R : 1.44 * R,
                                           Scaled(K == 0 ? Warm : Tele, 2.4f, 1.0f), Scaled(Tele, 1.0f, 0.0f), K == 0 ? 0.45f : 0.6f);
        Ring.Facing = EMorvekVfxFacing::Ground;
        Ring.Axis = FVector(1.0, 0.0, 0.0);
        Ring.FadePower = 1.1f;
        Ring.Softness = K == 0 ? 0.14f : 0.07f;
        Ring.HaloShare = 0.85f;
        AddParticle(Ring);
    }
    const float W = SideWeight;
    // Seen from the side the ground rings lie almost edge-on, so an upright ring and two sparks
    // stand in for them. Their alpha is W, which fades them in with the side view instead of
    // popping.
    if (W > 0.05f)
    {
        FMorvekVfxParticle Ring = Particle(P + FVector(0.0, 0.0, 30.0), EMorvekVfxShape::Ring, 0.0, 0.0,
                                           FLinearColor(1.6f, 1.28f, 0.72f, W), Scaled(Tele, 1.0f, 0.0f), 0.45f);
        Ring.StartSize = FVector2D(120.0, 60.0);
        // A flattened ellipse: for R 300 it ends 600 wide and 165 high.
        Ring.EndSize = FVector2D(2.0 * R, 0.55 * R);
        Ring.FadePower = 1.1f;
        Ring.Softness = 0.2f;
        Ring.HaloShare = 0.85f;
        AddParticle(Ring);
        for (const double Side : {-1.0, 1.0})
        {
            FMorvekVfxParticle Spark = Particle(P + FVector(60.0 * Side, 0.0, 120.0), EMorvekVfxShape::Spark, 0.0, 0.0,
                                                FLinearColor(1.6f, 1.28f, 0.72f, W), Scaled(Tele, 1.0f, 0.0f), 0.42f);
            Spark.Facing = EMorvekVfxFacing::Axis;
            Spark.Axis = FVector(0.0, 0.0, 1.0);
            // One spark runs each way along world X. The speed scales with R, 1260 units a second
            // for R 300, so the sparks keep in proportion to a larger ring.
            Spark.Velocity = FVector(4.2 * R * Side, 0.0, 0.0);
            Spark.Drag = 4.0f;
            Spark.StartSize = FVector2D(300.0, 46.0);
            Spark.EndSize = FVector2D(170.0, 14.0);
            Spark.Softness = 0.3f;
            Spark.HaloShare = 0.85f;
            AddParticle(Spark);
        }
    }
    for (int32 I = 0; I < 5; ++I)
    {
        FMorvekVfxParticle Rise = Particle(P + FVector(FMath::FRandRange(-70.0, 70.0), FMath::FRandRange(-40.0, 40.0), 90.0),
                                           EMorvekVfxShape::Spark, 0.0, 0.0, FLinearColor(2.2f, 1.76f, 0.99f, 0.95f),
                                           Scaled(Tele, 1.0f, 0.0f), FMath::FRandRange(0.22f, 0.36f));
        Rise.Facing = EMorvekVfxFacing::Axis;
        Rise.Axis = FVector(0.0, 0.0, 1.0);
        Rise.Velocity = FVector(0.0, 0.0, FMath::FRandRange(250.0, 520.0));
        Rise.Drag = 2.5f;
        Rise.StartSize = FVector2D(FMath::FRandRange(180.0, 320.0), 26.0);
        Rise.EndSize = FVector2D(FMath::FRandRange(260.0, 420.0), 6.0);
        Rise.HaloShare = 0.8f;
        AddParticle(Rise);
    }
    AddParticle(Particle(P + FVector(0.0, 0.0, 30.0), EMorvekVfxShape::Dot, 90.0, 220.0, FLinearColor(2.6f, 2.0f, 1.2f, 0.5f),
                         Scaled(Tele, 1.0f, 0.0f), 0.14f));
    const int32 N = std::max(FMath::RoundToInt(18.0 * Tuning.ParticleDensity), 2);
    for (int32 I = 0; I < N; ++I)
    {
        // Each puff gets its own slice of the circle and a random place within it. With N at 18
        // the slices are 20 degrees, so puff 3 lands between 60 and 80; this looks irregular
        // without leaving a large gap. N is at least 2, so the division holds.
        const double Angle = FMath::DegreesToRadians((I + FMath::FRandRange(0.0, 1.0)) * 360.0 / N);
        const FVector Out(std::cos(Angle), std::sin(Angle), 0.0);
        FMorvekVfxParticle Puff = Particle(P + Out * 40.0 + FVector(0.0, 0.0, 16.0), EMorvekVfxShape::Dot, 44.0, 170.0,
                                           Scaled(Tuning.DustColor, 1.0f, Tuning.DustOpacity), Scaled(Tuning.DustColor, 1.0f, 0.0f),
                                           FMath::FRandRange(0.45f, 0.75f));
        Puff.bSoftOnly = true;
        Puff.Velocity = Out * FMath::FRandRange(300.0, 560.0) + FVector(0.0, 0.0, FMath::FRandRange(20.0, 120.0));
        Puff.Drag = 3.2f;
        Puff.FadePower = 1.4f;
        AddParticle(Puff);
    }
    SpawnBurst(P + FVector(0.0, 0.0, 12.0), FVector(0.0, 0.0, 1.0), 20, Warm, Tele, 900.0f, 0.85f, float(P.Z));
}

// Approximates the arc of a fan with short straight quads that light up one after another from one
// edge to the other, then throws sparks from the middle of the arc.
void UMorvekVfxDirector::PlaySweepSlash(const FVector& P, const FVector& D, float R, float ConeDegrees)
{
    if (!GetField())
        return;
    CountEffect("SweepSlash");
    const FLinearColor& Tele = GetTuning().TelegraphColor;
    // Half the cone, kept between 20 and 175 degrees: a cone of 90 gives 45, 30 gives 15 and is
    // raised to 20, and 360 is cut to 175, which leaves a gap of 10 degrees behind.
    const double H = FMath::Clamp(ConeDegrees * 0.5, 20.0, 175.0);
    FVector Flat = Horizontal(D);
    // A safe normal has length 1 or 0, so 0.5 cleanly separates them. A vertical or zero D falls
    // back to world X, otherwise all points would collapse onto P.
    if (Flat.SizeSquared() < 0.5)
        Flat = FVector(1.0, 0.0, 0.0);
    constexpr int32 Steps = 18;
    FVector Points[Steps + 1];
    // Needs one more point than there are segments. For H 45 the angle runs from -45 to 45 in
    // steps of 5 degrees.
    for (int32 K = 0; K <= Steps; ++K)
        Points[K] = P + TurnAboutVertical(Flat, -H + K * (2.0 * H / Steps)) * double(R);
    for (int32 K = 0; K < Steps; ++K)
    {
        const FVector Step = Points[K + 1] - Points[K];
        const double Length = Step.Size();
        FMorvekVfxParticle Line = Particle((Points[K] + Points[K + 1]) * 0.5, EMorvekVfxShape::Line, 0.0, 0.0,
                                           FLinearColor(2.4f, 1.8f, 1.1f, 1.0f), Scaled(Tele, 1.0f, 0.0f), 0.24f);
        Line.Facing = EMorvekVfxFacing::Axis;
        Line.Axis = Step;
        // The extra 6 percent of length makes neighbouring pieces overlap, which closes the
        // wedge-shaped cracks where two straight quads meet at an angle.
        Line.StartSize = FVector2D(1.06 * Length, 80.0);
        Line.EndSize = FVector2D(1.06 * Length, 14.0);
        Line.Age = -float(K) / 300.0f;   // the slash runs across the fan in 0.06 s
        Line.FadeIn = 0.02f;
        Line.Softness = 0.8f;
        Line.HaloShare = 0.8f;
        AddParticle(Line);
    }
    SpawnBurst(P + Flat * double(R), Flat + FVector(0.0, 0.0, 0.5), 10, FLinearColor(1.0f, 0.8f, 0.45f), Tele, 700.0f, 0.9f,
               float(P.Z - 100.0));
}

void UMorvekVfxDirector::PlaySwordHit(const FVector& P, const FVector& D)
{
    if (!GetField())
        return;
    CountEffect("SwordHit");
    // The card is optional and is played before the mute scope opens. Its sign is opposite to D.X
    // here, while ranged_burst in PlaySuperImpact follows D.X; a D.X of 0 gives 1 in both.
    if (CurrentPlayer.PlayEffectCard)
        CurrentPlayer.PlayEffectCard("hit_spark", P, D.X <= 0.0 ? 1.0f : -1.0f);
    FMorvekVfxMuteScope Mute(Field.Get(), ShouldMuteWebEffects());
    AddParticle(Particle(P, EMorvekVfxShape::Dot, 45.0, 130.0, FLinearColor(2.4f, 2.2f, 1.8f, 0.5f),
                         FLinearColor(1.0f, 0.8f, 0.4f, 0.0f), 0.12f));
    FMorvekVfxParticle Slash = Particle(P, EMorvekVfxShape::Spark, 0.0, 0.0, FLinearColor(2.4f, 2.4f, 2.2f, 1.0f),
                                        FLinearColor(1.0f, 0.9f, 0.6f, 0.0f), 0.18f);
    Slash.Facing = EMorvekVfxFacing::Axis;
    // Leans about 31 degrees from camera up, to the side chosen by the sign of D.X.
    Slash.Axis = (CameraUp() + CameraRight() * (D.X >= 0.0 ? 0.6 : -0.6)).GetSafeNormal();
    Slash.StartSize = FVector2D(200.0, 18.0);
    Slash.EndSize = FVector2D(380.0, 4.0);
    Slash.HaloShare = 0.9f;
    AddParticle(Slash);
    SpawnBurst(P, D + FVector(0.0, 0.0, 0.45), 16, FLinearColor(1.0f, 0.95f, 0.8f), FLinearColor(1.0f, 0.66f, 0.2f), 850.0f,
               0.9f, float(P.Z - 130.0));
}

void UMorvekVfxDirector::PlaySuperImpact(AActor* Shooter, AActor* Target, const FVector& P, const FVector& D)
{
    (void)Target;
    if (!GetField())
        return;
    CountEffect("SuperImpact");
    // The card belongs to the current player's own shot. Testing Shooter first keeps a null
    // shooter from matching a null pawn.
    if (Shooter && Shooter == CurrentPlayer.Pawn && CurrentPlayer.PlayEffectCard)
        CurrentPlayer.PlayEffectCard("ranged_burst", P, D.X < 0.0 ? -1.0f : 1.0f);
    FMorvekVfxMuteScope Mute(Field.Get(), ShouldMuteWebEffects());
    const FMorvekVfxTuning& Tuning = GetTuning();
    const FLinearColor& Gold = Tuning.SuperGold;
    const FLinearColor& Pale = Tuning.SuperPale;
    AddParticle(Particle(P, EMorvekVfxShape::Dot, 140.0, 560.0, FLinearColor(3.0f, 2.8f, 2.2f, 0.55f), Scaled(Gold, 1.2f, 0.0f), 0.16f));
    // The large rays and rings are left out once the view is mostly from the side; the dot above
    // and the burst below are added at any SideWeight.
    if (SideWeight < 0.7f)
    {
        const FVector Rt = CameraRight();
        const FVector Up = CameraUp();
        struct FRay
        {
            FVector Axis;
            const FLinearColor* Color;
            FVector2D Start;
            FVector2D End;
            float Lifetime;
        };
        const FRay Rays[] = {
            {(Up + Rt * 0.35).GetSafeNormal(), &Pale, FVector2D(700.0, 26.0), FVector2D(1200.0, 5.0), 0.3f},
            {Rt, &Gold, FVector2D(420.0, 12.0), FVector2D(700.0, 3.0), 0.2f},
            {(Up - Rt * 0.8).GetSafeNormal(), &Gold, FVector2D(420.0, 12.0), FVector2D(700.0, 3.0), 0.2f},
        };
        for (const FRay& Ray : Rays)
        {
            FMorvekVfxParticle Spark = Particle(P, EMorvekVfxShape::Spark, 0.0, 0.0, Scaled(*Ray.Color, 2.6f, 0.95f),
                                                Scaled(Gold, 1.2f, 0.0f), Ray.Lifetime);
            Spark.Facing = EMorvekVfxFacing::Axis;
            Spark.Axis = Ray.Axis;
            Spark.StartSize = Ray.Start;
            Spark.EndSize = Ray.End;
            Spark.HaloShare = 0.7f;
            AddParticle(Spark);
        }
        FMorvekVfxParticle GoldRing = Particle(P, EMorvekVfxShape::Ring, 130.0, 820.0, Scaled(Gold, 1.8f, 1.0f), Scaled(Gold, 1.0f, 0.0f), 0.4f);
        GoldRing.FadePower = 1.2f;
        GoldRing.Softness = 0.12f;
        GoldRing.HaloShare = 0.85f;
        AddParticle(GoldRing);
        FMorvekVfxParticle PaleRing = Particle(P, EMorvekVfxShape::Ring, 70.0, 520.0, Scaled(Pale, 1.8f, 1.0f), Scaled(Gold, 1.0f, 0.0f), 0.55f);
        PaleRing.FadePower = 1.2f;
        PaleRing.Softness = 0.07f;
        PaleRing.HaloShare = 0.85f;
        AddParticle(PaleRing);
    }
    // Reverses D and lifts it, so sparks spray back towards where the shot came from: a D of (1,
    // 0, 0) gives (-1, 0, 0.6).
    const FVector Back(-D.X, -D.Y, 0.6 - D.Z);
    SpawnBurst(P, Back, IsReducedEffects() ? 14 : 44, Gold, Pale, 1500.0f, 1.2f, float(P.Z - 200.0));
    if (IMorvekScreenFeedback* Screen = GetScreenFeedback())
    {
        // Reduced effects remove the tint and the flash but keep the kick, which pushes along D.
        if (!IsReducedEffects())
        {
            Screen->Tint(Pale, 0.3f, 0.2f);
            Screen->Flash(0.006f, 0.22f);
        }
        Screen->CameraKick(D, 1.6f);
    }
}

// Draws one frame's piece of the flying shot: a ribbon over the stretch from A to B, a crescent
// with its glow at B, and loose sparks behind. D is expected to be a unit vector, since the
// crescent's depth and the spark speed scale with it.
void UMorvekVfxDirector::SuperShotTrail(AActor* Shooter, const FVector& A, const FVector& B, const FVector& D, float Size,
                                        float AgeSeconds, bool bEnding)
{
    (void)Shooter;
    // In the side view the player's sprite shows the shot; not counted, never muted.
    const float W3 = 1.0f - SideWeight;
    // Most alphas below are multiplied by W3, so the shot has nearly faded out before this cutoff
    // skips it.
    if (!GetField() || W3 <= 0.05f)
        return;
    const FMorvekVfxTuning& Tuning = GetTuning();
    const FLinearColor& Gold = Tuning.SuperGold;
    const FLinearColor& Pale = Tuning.SuperPale;
    // Half the crescent's height opens from 35 percent of Size to all of it in 0.06 seconds; at
    // 0.03 seconds it is at 50 percent.
    const double Half = FMath::Clamp(16.67 * AgeSeconds, 0.35, 1.0) * Size;

    // The ^ operator is the cross product. For a vertical D it yields zero, hence the fallback to
    // world Y, which keeps the axes below valid.
    FVector Side = (FVector(0.0, 0.0, 1.0) ^ D).GetSafeNormal();
    if (Side.SizeSquared() < 0.5)
        Side = FVector(0.0, 1.0, 0.0);
    const FVector Lift = (D ^ Side).GetSafeNormal();
    // Tips the crescent about 22 degrees from Lift towards Side. The two factors are the cosine
    // and sine of that angle.
    const FVector K = (Lift * 0.927 + Side * 0.375).GetSafeNormal();

    // The ribbon is as wide as the crescent at both ends, so successive calls join up when the
    // next A is this B.
    AddTrailRibbon(A - K * Half, A + K * Half, B - K * Half, B + K * Half, Scaled(Gold, 1.7f, 0.7f * W3), Scaled(Pale, 1.0f, 0.0f),
                   0.24f, 0.0f, 0.45f);

    // Angle 0 is B itself, the leading tip. At 72 degrees either way the point lies 0.95 * Half
    // out along K and about 0.41 * Half back along D, which bends the crescent's horns backwards.
    auto CurvePoint = [&](double ThetaDeg) {
        const double Theta = FMath::DegreesToRadians(ThetaDeg);
        return B + K * (Half * std::sin(Theta)) + D * (0.6 * Half * (std::cos(Theta) - 1.0));
    };
    // Ten steps of 14.4 degrees cover the curve from -72 to 72.
    for (int32 J = 0; J < 10; ++J)
    {
        const double T0 = -72.0 + 14.4 * J;
        const double T1 = T0 + 14.4;
        const FVector P0 = CurvePoint(T0);
        const FVector P1 = CurvePoint(T1);
        const double Length = (P1 - P0).Size();
        const double Mean = FMath::DegreesToRadians(0.5 * (T0 + T1));
        // Tapers towards the horns, with Mean in radians: the middle pieces are about 39.7 wide
        // and the outermost, at 64.8 degrees, about 14.
        const double Width = 40.0 - 20.26 * Mean * Mean;
        FMorvekVfxParticle Core;
        Core.Location = (P0 + P1) * 0.5;
        Core.Shape = EMorvekVfxShape::Spark;
        Core.Facing = EMorvekVfxFacing::Axis;
        Core.Axis = P1 - P0;
        Core.StartSize = FVector2D(1.5 * Length, Width);
        Core.StartColor = FLinearColor(3.0f, 2.8f, 2.2f, W3);
        Core.HaloShare = 1.0f;
        AddFrameQuad(Core);
        // Copied after Core is complete so both share place and axis; the glow is then made wider
        // and fainter, and its halo share is cleared.
        FMorvekVfxParticle Glow = Core;
        Glow.StartSize = FVector2D(1.5 * Length, 3.2 * Width);
        Glow.StartColor = Scaled(Gold, 1.5f, 0.4f * W3);
        Glow.HaloShare = 0.0f;
        AddFrameQuad(Glow);
    }
    FMorvekVfxParticle CoreGlow;
    CoreGlow.Location = B;
    CoreGlow.StartSize = FVector2D(2.6 * Half, 2.6 * Half);
    CoreGlow.StartColor = Scaled(Gold, 1.2f, 0.22f * W3);
    AddFrameQuad(CoreGlow);

    // This count is for each call, so at density 1 a frame adds 4 sparks, or 1 with reduced
    // effects.
    const int32 N = IsReducedEffects() ? std::max(FMath::RoundToInt(Tuning.ParticleDensity), 1)
                                       : std::max(FMath::RoundToInt(4.0 * Tuning.ParticleDensity), 1);
    for (int32 I = 0; I < N; ++I)
    {
        // Picks a random point in the area swept this frame: along A to B, and across by up to
        // Half either way.
        const FVector At = A + (B - A) * FMath::FRandRange(0.0, 1.0) + K * FMath::FRandRange(-Half, Half);
        FMorvekVfxParticle Spark = Particle(At, EMorvekVfxShape::Dot, 11.0, 3.0,
                                            Scaled(FMath::FRand() < 0.5f ? Gold : Pale, 2.4f, W3), Scaled(Gold, 1.2f, 0.0f),
                                            FMath::FRandRange(0.25f, 0.6f));
        Spark.Velocity = RandomUnitVector() * 90.0 + D * 250.0;
        Spark.Gravity = 180.0f;
        Spark.Drag = 2.5f;
        Spark.HaloShare = 0.7f;
        AddParticle(Spark);
    }
    // Each call with bEnding set adds a burst, so the caller should set it for the last frame
    // alone.
    if (bEnding)
        SpawnBurst(B, D, IsReducedEffects() ? 6 : 18, Gold, Pale, 700.0f, 0.8f, float(B.Z - 400.0));
}
