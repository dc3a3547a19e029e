// The player's effects, fired on what changed since the last frame: the sword trail and hits, the
// super move, the foot shadow, wall slides and jumps, defence outcomes, the dash, dust of landings,
// jumps and running, and the glow of returning ghost health.

#include "EffectsDirector/MorvekVfxDirector.h"

#include "Effects/MorvekVfxField.h"
#include "Effects/MorvekVfxMuteScope.h"
#include "Effects/MorvekVfxTuning.h"
#include "OverlayKit/MorvekScreenFeedback.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/SwordHittable.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Core/Math/MathUtility.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/World.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/HitResult.h"

#include <algorithm>
#include <cmath>

namespace
{
// Multiplies only the colour channels by K; C's own alpha is dropped and Alpha is used as given.
// Nothing is clamped, so a K above 1 can push channels past 1 for a brighter-than-white look.
FLinearColor Scaled(const FLinearColor& C, float K, float Alpha)
{
    return FLinearColor(C.R * K, C.G * K, C.B * K, Alpha);
}

// Moves Value toward Target by Share of the difference (snapping when the gap is negligible).
void MoveToward(float& Value, float Target, float Share)
{
    // The test is on the squared gap, so values closer than 0.0001 snap. Capping Share at 1 keeps
    // a long frame from overshooting: callers pass rate times Dt, so a rate of 8 moves 0.133 of
    // the gap at 60 frames per second and lands exactly on the target once Dt reaches 0.125.
    const float Diff = Target - Value;
    if (Diff * Diff < 1e-8f)
        Value = Target;
    else
        Value += Diff * std::min(Share, 1.0f);
}

// Returns 0 for any state outside the three swing phases, so callers must check for zero before
// dividing by the result.
float PhaseLength(const UCombatComponent& Combat)
{
    switch (Combat.SwordState)
    {
    case ESwordState::Startup: return Combat.AttackStartupSeconds;
    case ESwordState::Active: return Combat.AttackActiveSeconds;
    case ESwordState::Recovery: return Combat.AttackRecoverySeconds;
    default: return 0.0f;
    }
}
}

// Copies the pawn's current counters and times as the baseline. The update methods fire on
// differences from these values, so without this step a new pawn's existing hit count or last
// defence outcome would look like a fresh event.
void UMorvekVfxDirector::ResetPlayerMemory(const FMorvekVfxPlayerView& Player)
{
    TrackedPlayer = Player.Pawn;
    LastHitCount = Player.Combat ? Player.Combat->SwordHitCount : 0;
    LastDefenseTime = Player.Combat ? Player.Combat->LastOutcomeTime : -1000.0f;
    LastGhostHP = Player.Health ? Player.Health->GhostHP : 0.0f;
    bWasDashing = false;
    // Starting as grounded means a pawn first seen standing on the floor raises no landing dust.
    bWasOnGround = true;
    LastGroundPoint = Player.Location - FVector(0.0, 0.0, Player.HalfHeight);
    LastWallJumpCount = Player.WallJumpCount;
}

void UMorvekVfxDirector::TickPlayerEffects(const FMorvekVfxPlayerView& Player, float Dt)
{
    // Must run before the updates below, which compare against the remembered values.
    if (Player.Pawn != TrackedPlayer.Get())
        ResetPlayerMemory(Player);

    UpdateSwordTrail(Player);

    if (Player.Combat)
    {
        const int32 Hits = Player.Combat->SwordHitCount;
        // Several hits landing within one frame still play a single effect.
        if (Hits > LastHitCount)
        {
            const FVector P = GetSwordHitPoint(Player);
            const FVector ToPlayer = Player.Location - P;
            // A player standing exactly on the hit point has no direction to normalise, so a zero
            // vector is passed instead.
            PlaySwordHit(P, ToPlayer.Size() < 0.0001 ? FVector(0.0, 0.0, 0.0) : ToPlayer.GetSafeNormal());
        }
        // Stored outside the condition so that a counter that drops is followed down; otherwise
        // later hits would stay silent until it passed the old maximum.
        LastHitCount = Hits;
    }

    UpdateSuperMoveEffects(Player, Dt);
    UpdateFootShadow(Player);
    UpdateWalls(Player, Dt);
    UpdateDefenseOutcome(Player);
    UpdateDash(Player, Dt);
    UpdateGround(Player, Dt);
    UpdateGhostGlow(Player, Dt);
}

// Joins the blade's position in the previous frame to its position now with one ribbon piece per
// tick. The first live frame of a swing has no earlier sample, so it only records one.
void UMorvekVfxDirector::UpdateSwordTrail(const FMorvekVfxPlayerView& Player)
{
    const UCombatComponent* Combat = Player.Combat;
    bool bLive = false;
    if (Combat)
    {
        const float Length = PhaseLength(*Combat);
        // P is the fraction of the current phase already played, held to 0 when the phase has no
        // length.
        const float P = Length > 0.0f ? FMath::Clamp(Combat->PhaseSeconds / Length, 0.0f, 1.0f) : 0.0f;
        // The trail starts before the active phase and outlasts it. With a startup of 0.2 s it
        // begins after 0.11 s, and with a recovery of 0.4 s it ends at 0.12 s.
        bLive = Combat->SwordState == ESwordState::Active || (Combat->SwordState == ESwordState::Startup && P > 0.55f) ||
                (Combat->SwordState == ESwordState::Recovery && P < 0.3f);
    }
    FVector Base;
    FVector Tip;
    if (bLive && GetSwordSegment(Player.Pawn, Base, Tip))
    {
        // Counted only on the change from idle to running, so one continuous trail adds one to the
        // tally however many frames it lasts.
        if (!bTrailRunning)
            CountEffect("SwordTrail");
        bTrailRunning = true;
        // A tip that moved 700 units or more in one frame is treated as a jump and gets no ribbon,
        // which would otherwise stretch across the view.
        if (bHasBladeSample && (Tip - LastBladeTip).Size() < 700.0 && !ShouldMuteWebEffects())
        {
            const FMorvekVfxTuning& Tuning = GetTuning();
            AddTrailRibbon(LastBladeBase, LastBladeTip, Base, Tip, Scaled(Tuning.SwordTrailColor, 1.6f, 0.9f),
                           FLinearColor(0.5f, 0.7f, 1.0f, 0.0f), Tuning.SwordTrailSeconds, 0.3f, 0.7f);
        }
        // The sample is refreshed even when no ribbon was added, so drawing resumes from the
        // latest pose and does not bridge the skipped stretch.
        LastBladeBase = Base;
        LastBladeTip = Tip;
        bHasBladeSample = true;
        return;
    }
    // Forgetting the sample stops the next swing from being joined to the end of this one.
    bHasBladeSample = false;
    // While the slash card shows, the trail still counts as running, so passing between blade
    // ribbon and card does not count the same trail twice.
    if (Player.bSlashCardShowing)
    {
        if (!bTrailRunning)
            CountEffect("SwordTrail");
        bTrailRunning = true;
    }
    else
    {
        bTrailRunning = false;
    }
}

// Estimates where the blow landed from actor positions and bounds, as the combat component
// supplies only a count here. It walks the world's actors, a cost paid only on frames where the
// hit count rose.
FVector UMorvekVfxDirector::GetSwordHitPoint(const FMorvekVfxPlayerView& Player) const
{
    const FVector R = Player.Location;
    const float Hh = Player.HalfHeight;
    const UCombatComponent* Combat = Player.Combat;
    UWorld* World = GetWorld();
    std::vector<AActor*> Hittables;
    if (World)
        for (AActor* Actor : TActorRange<AActor>(World))
            if (Actor != Player.Pawn && Actor->Implements<USwordHittable>())
                Hittables.push_back(Actor);

    // For a downward attack the point stays under the player and only its height is searched for,
    // using the highest target top within reach.
    if (Combat && Combat->bDownAttack)
    {
        const double FeetZ = R.Z - Hh;
        // Begins at the lowest reach of the attack, so any target top found above that raises it.
        double E = FeetZ - Combat->DownAttackBottom;
        for (AActor* Actor : Hittables)
        {
            FVector Origin;
            FVector Extent;
            Actor->GetActorBounds(true, Origin, Extent);
            if (std::fabs(Origin.X - R.X) <= Combat->DownAttackHalfWidth + Extent.X && std::fabs(Origin.Y - R.Y) <= Extent.Y + 120.0)
            {
                const double Top = Origin.Z + Extent.Z;
                // Tops higher than DownAttackTop above the feet are ignored, which rules out tall
                // actors standing beside the player.
                if (Top <= FeetZ + Combat->DownAttackTop)
                    E = std::max(E, Top);
            }
        }
        // Keeps the height between the feet and half the downward reach. With feet at 0 and
        // DownAttackBottom 100, a top at -20 gives -20, a top at 10 gives 0, and no target leaves
        // E at -100, which becomes -50.
        return FVector(R.X, R.Y, std::max(std::min(FeetZ, E), FeetZ - 0.5 * Combat->DownAttackBottom));
    }

    const FVector Hip = R + FVector(0.0, 0.0, 20.0);
    const FVector Fa = Player.FacingVector;
    // This point, 140 units ahead at hip height, is the answer when no target qualifies.
    FVector Point = Hip + Fa * 140.0;
    // Best is both the search limit and the nearest distance so far; each accepted target shrinks
    // it, so the closest one wins.
    double Best = (Combat ? Combat->AttackReach : 230.0) + 200.0;
    for (AActor* Actor : Hittables)
    {
        const FVector L = Actor->GetActorLocation();
        const double Dx = L.X - R.X;
        const double Dy = L.Y - R.Y;
        const double T = std::sqrt(Dx * Dx + Dy * Dy);
        // Rejecting zero distance protects the divisions by T below. The facing test lets through
        // targets up to 20 units behind the player, so overlapping ones still count.
        if (T >= Best || T <= 0.0 || Dx * Fa.X + Dy * Fa.Y <= -20.0)
            continue;
        std::vector<UCapsuleComponent*> Capsules;
        Actor->GetComponents(Capsules);
        const double Radius = FMath::Clamp(Capsules.empty() ? 0.0 : double(Capsules.front()->GetScaledCapsuleRadius()), 20.0, 120.0);
        // Pulls the point back from the target's centre to its near surface, but never closer than
        // 40 units to the player. At distance 200 with radius 40 it lies 160 out; at distance 50
        // it would be 10 and becomes 40.
        const double W = std::max(T - Radius, 40.0);
        Point = FVector(R.X + W * Dx / T, R.Y + W * Dy / T, Hip.Z);
        Best = T;
    }
    return Point;
}

void UMorvekVfxDirector::UpdateFootShadow(const FMorvekVfxPlayerView& Player)
{
    const FMorvekVfxTuning& Tuning = GetTuning();
    UWorld* World = GetWorld();
    if (!Field || !World || Tuning.FootShadowOpacity <= 0.0f || Player.bDead)
        return;
    const FVector R = Player.Location;
    const double FeetZ = R.Z - Player.HalfHeight;
    // The lower bound of 10 also keeps the division by H below valid when the tuning value is
    // zero.
    const double H = std::max(Tuning.FootShadowFadeHeight, 10.0f);
    const FCollisionQueryParams Params("MorvekFootShadow", false, Player.Pawn);
    FHitResult Hit;
    // The trace starts 20 units above the feet so that a floor slightly overlapping the capsule's
    // bottom is still found. With no ground within H below the feet, no shadow is drawn.
    if (!World->LineTraceSingleByChannel(Hit, FVector(R.X, R.Y, FeetZ + 20.0), FVector(R.X, R.Y, FeetZ - H), ECC_Pawn, Params))
        return;
    const FVector Ph = Hit.ImpactPoint;
    // S is 1 at ground contact and 0 at the fade height; ground found above the feet counts as
    // contact. With H 200 and feet 100 up, S is 0.5, giving 77.5% of the width and a quarter of
    // the opacity.
    const float S = 1.0f - FMath::Clamp(float(std::max(FeetZ - Ph.Z, 0.0) / H), 0.0f, 1.0f);
    const double Width = Tuning.FootShadowWidth * (0.55 + 0.45 * S);
    FMorvekVfxParticle Shadow;
    // The small lift keeps the quad from lying in the same plane as the ground.
    Shadow.Location = FVector(Ph.X, Ph.Y, Ph.Z + 1.5);
    Shadow.Shape = EMorvekVfxShape::Shadow;
    Shadow.Facing = EMorvekVfxFacing::Ground;
    Shadow.Axis = FVector(1.0, 0.0, 0.0);
    Shadow.bSoftOnly = true;
    Shadow.StartSize = FVector2D(Width, 0.8 * Width);
    Shadow.StartColor = FLinearColor(0.012f, 0.008f, 0.03f, S * S * Tuning.FootShadowOpacity);
    AddFrameQuad(Shadow);
}

void UMorvekVfxDirector::UpdateWalls(const FMorvekVfxPlayerView& Player, float Dt)
{
    if (Player.bWallSliding)
    {
        if (!bWasWallSliding)
        {
            CountEffect("WallSlide");
            // A zero clock makes the first puff appear on the frame the slide begins, then at most
            // one every 0.09 seconds.
            WallSlideClock = 0.0f;
        }
        WallSlideClock -= Dt;
        if (WallSlideClock <= 0.0f)
        {
            WallSlideClock = 0.09f;
            PlayFootstep(Player.WallContactPoint - FVector(0.0, 0.0, 0.8 * Player.HalfHeight), FVector(0.0, 0.0, 1.0));
            // The footstep effect is borrowed for the wall puff, so its tally is lowered again;
            // the slide is counted once under its own name.
            --EffectCounts[FName("Footstep")];
        }
    }
    bWasWallSliding = Player.bWallSliding;

    if (Player.WallJumpCount != LastWallJumpCount)
    {
        LastWallJumpCount = Player.WallJumpCount;
        CountEffect("WallJump");
        PlayJumpDust(Player.WallContactPoint - FVector(0.0, 0.0, 0.6 * Player.HalfHeight));
        --EffectCounts[FName("JumpDust")];
    }
}

void UMorvekVfxDirector::UpdateDefenseOutcome(const FMorvekVfxPlayerView& Player)
{
    const UCombatComponent* Combat = Player.Combat;
    // The outcome's time stamp serves as its identity: an unchanged time means it was already
    // shown.
    if (!Combat || Combat->LastOutcomeTime == LastDefenseTime)
        return;
    LastDefenseTime = Combat->LastOutcomeTime;

    FVector Dir = Player.FacingVector;
    // Points at the attacker while that actor still exists; otherwise the facing direction stands.
    if (const AActor* Attacker = Combat->LastOutcomeAttacker.Get())
        Dir = Attacker->GetActorLocation() - Player.Location;
    Dir.Z = 0.0;
    Dir = Dir.GetSafeNormal();
    // A flattened vector with almost no length normalises to zero, for instance when the attacker
    // is directly overhead. The sign of the facing along X then gives a usable direction.
    if (Dir.SizeSquared() < 0.5)
        Dir = FVector(Player.FacingSign, 0.0, 0.0);
    const FVector R = Player.Location;
    // Puts the effect 70 units out at weight 0 and 130 at weight 1.
    const double Out = 70.0 + 60.0 * FirstPersonWeight;
    const FVector P(R.X + Out * Dir.X, R.Y + Out * Dir.Y, R.Z + 25.0);
    const FVector Away(-Dir.X, -Dir.Y, 0.0);
    switch (Combat->LastOutcome)
    {
    case EDefenseOutcome::Perfect: PlayPerfectParry(P, Away); break;
    case EDefenseOutcome::Guarded: PlayGuard(P, Away); break;
    case EDefenseOutcome::Evaded: PlayEvade(Player.Pawn); break;
    case EDefenseOutcome::Hit:
        // A hit that took no damage shows nothing.
        if (Combat->LastOutcomeDamage > 0.0f)
            PlayPlayerHit(R + FVector(0.0, 0.0, 20.0), Away);
        break;
    default: break;
    }
}

void UMorvekVfxDirector::UpdateDash(const FMorvekVfxPlayerView& Player, float Dt)
{
    if (Player.bDashing)
    {
        const FVector R = Player.Location;
        // One-time start of a dash: clearing both timers gives an afterimage at once and stops
        // leftover streak budget from carrying over.
        if (!bWasDashing)
        {
            CountEffect("Dash");
            AfterimageClock = 0.0f;
            DashStreakBudget = 0.0f;
            if (Player.bOnGround)
            {
                PlayLandDust(R - FVector(0.0, 0.0, Player.HalfHeight), 0.4f);
                --EffectCounts[FName("LandDust")];
            }
            if (IMorvekScreenFeedback* Screen = GetScreenFeedback())
                Screen->FovPunch(4.0f * (1.0f - SideWeight), 0.24f);
        }
        // Lives to the end of the dash block, so it covers the ghosts and streaks but not the
        // start dust or field-of-view punch above.
        FMorvekVfxMuteScope Mute(Field.Get(), ShouldMuteWebEffects());
        const FMorvekVfxTuning& Tuning = GetTuning();
        AfterimageClock -= Dt;
        // The clock keeps running down while the mesh is hidden from its owner, so a ghost is due
        // as soon as it is visible again.
        if (AfterimageClock <= 0.0f && !Player.bMeshOwnerNoSee)
        {
            // Spaces ghosts differently when the sprite is the main view: an interval of 0.05 with
            // spacing 2 gives one every 0.1 seconds.
            const float K = (Player.bSpriteLoaded && Player.SpriteSideWeight > 0.5f) ? std::max(Tuning.SpriteAfterimageSpacing, 0.1f) : 1.0f;
            AfterimageClock = std::max(K * Tuning.AfterimageInterval, 0.01f);
            if (Field)
                Field->AddGhost(Player.Pawn, Tuning.DashColor, Tuning.AfterimageSeconds, 2.4f, 0.9f);
        }
        const FVector Dv = Player.Velocity.GetSafeNormal();
        // Carries fractions between frames so the rate does not depend on frame rate. At
        // SideWeight 0, density 1 and 60 frames per second it gains 1.5 a frame: one streak, then
        // two.
        DashStreakBudget += (90.0f - 55.0f * SideWeight) * Dt * Tuning.ParticleDensity;
        // Without a usable velocity there is no axis to draw along, so no streaks are made.
        while (DashStreakBudget >= 1.0f && Dv.SizeSquared() > 0.5)
        {
            DashStreakBudget -= 1.0f;
            FMorvekVfxParticle Streak;
            Streak.Location = R + FVector(FMath::FRandRange(-20.0, 20.0), FMath::FRandRange(-20.0, 20.0), FMath::FRandRange(-70.0, 70.0)) - Dv * 30.0;
            Streak.Velocity = -Dv * 120.0;
            Streak.Axis = Dv;
            Streak.Shape = EMorvekVfxShape::Spark;
            Streak.Facing = EMorvekVfxFacing::Axis;
            Streak.StartSize = FVector2D(110.0 + FMath::FRandRange(0.0, 90.0), 5.0);
            Streak.EndSize = FVector2D(50.0, 2.0);
            Streak.StartColor = Scaled(Tuning.DashColor, 1.0f, 0.9f);
            Streak.EndColor = Scaled(Tuning.DashColor, 0.8f, 0.0f);
            Streak.Lifetime = 0.22f;
            Streak.HaloShare = 0.8f;
            AddParticle(Streak);
        }
    }
    bWasDashing = Player.bDashing;
}

void UMorvekVfxDirector::UpdateGround(const FMorvekVfxPlayerView& Player, float Dt)
{
    const FMorvekVfxTuning& Tuning = GetTuning();
    const FVector Feet = Player.Location - FVector(0.0, 0.0, Player.HalfHeight);
    const FVector& V = Player.Velocity;
    if (Player.bOnGround)
    {
        // Hops of 0.12 seconds or less, such as small steps in the floor, raise no dust. FallSpeed
        // comes from the last airborne frame, and 900 gives strength 1, 540 or less 0.6, and 1440
        // or more 1.6.
        if (!bWasOnGround && AirSeconds > 0.12f)
            PlayLandDust(Feet, FMath::Clamp(FallSpeed / 900.0f, 0.6f, 1.6f));
        AirSeconds = 0.0f;
        LastGroundPoint = Feet;
        const double Speed = std::sqrt(V.X * V.X + V.Y * V.Y);
        if (Speed > 150.0 && !Player.bDashing)
        {
            StepDistance += float(Speed * Dt);
            if (StepDistance >= std::max(Tuning.FootstepDistance, 20.0f))
            {
                StepDistance = 0.0f;
                PlayFootstep(Feet, FVector(V.X, V.Y, 0.0).GetSafeNormal());
            }
        }
        else
        {
            // Standing, walking slowly or dashing primes the counter at 60%, so the first step
            // comes early: with a distance of 200 it follows after 80 units.
            StepDistance = 0.6f * Tuning.FootstepDistance;
        }
    }
    else
    {
        // The upward speed test separates a jump from walking off a ledge. The dust goes to the
        // last ground point because the feet have already left it.
        if (bWasOnGround && V.Z > 150.0)
            PlayJumpDust(LastGroundPoint);
        AirSeconds += Dt;
        FallSpeed = float(std::max(-V.Z, 0.0));
    }
    bWasOnGround = Player.bOnGround;
}

void UMorvekVfxDirector::UpdateGhostGlow(const FMorvekVfxPlayerView& Player, float Dt)
{
    const FMorvekVfxTuning& Tuning = GetTuning();
    const float G = Player.Health ? Player.Health->GhostHP : 0.0f;
    // Ghost health that is falling but not yet gone counts as returning. The comparison must come
    // before LastGhostHP is overwritten.
    const float Returning = (G > 0.01f && G < LastGhostHP - 0.0001f) ? 1.0f : 0.0f;
    LastGhostHP = G;
    MoveToward(GhostReturnWeight, Returning, 8.0f * Dt);
    // Any ghost health holds the glow at 0.3, rising to 1 while it is returning; death or empty
    // ghost health fades it out.
    const float Target = (G > 0.01f && !Player.bDead) ? 0.3f + 0.7f * GhostReturnWeight : 0.0f;
    MoveToward(GhostGlowWeight, Target, 6.0f * Dt);

    if (GhostGlowWeight > 0.01f)
    {
        // The pulse swings between half and full strength about once every 0.9 seconds.
        const float Q = (0.75f + 0.25f * std::sin(7.0f * Time)) * GhostGlowWeight * Tuning.GhostGlowIntensity;
        FMorvekVfxParticle Glow;
        Glow.Location = Player.Location + FVector(0.0, 0.0, 5.0);
        Glow.StartSize = FVector2D(360.0, 360.0);
        Glow.StartColor = Scaled(Tuning.GhostGlowColor, 1.0f, 0.2f * Q);
        AddFrameQuad(Glow);

        // The overlay material is created once, when first needed, and reused for later glows.
        if (!GhostGlowOverlay && Field && Field->GhostMaterial)
        {
            GhostGlowOverlay = UMaterialInstanceDynamic::Create(Field->GhostMaterial.Get(), this);
            if (GhostGlowOverlay)
            {
                GhostGlowOverlay->SetScalarParameterValue("RimPower", 2.0f);
                GhostGlowOverlay->SetScalarParameterValue("Fill", 0.15f);
                GhostGlowOverlay->SetScalarParameterValue("Intensity", 2.5f);
            }
        }
        if (GhostGlowOverlay)
        {
            GhostGlowOverlay->SetVectorParameterValue("Color", Tuning.GhostGlowColor);
            GhostGlowOverlay->SetScalarParameterValue("Opacity", Q);
            // The overlay is attached once per glow, while its colour and opacity are refreshed
            // every tick above.
            if (!bGhostOverlayOn)
            {
                SetActorOverlay(Player.Pawn, GhostGlowOverlay.Get());
                bGhostOverlayOn = true;
                CountEffect("GhostGlow");
            }
        }

        MoteClock -= Dt;
        if (GhostReturnWeight > 0.3f && MoteClock <= 0.0f)
        {
            // One mote every 0.045 seconds at density 1. The floor of 0.1 caps the wait at 0.45
            // seconds and prevents division by zero.
            MoteClock = 0.045f / std::max(Tuning.ParticleDensity, 0.1f);
            FMorvekVfxParticle Mote;
            Mote.Location = Player.Location + FVector(FMath::FRandRange(-45.0, 45.0), FMath::FRandRange(-45.0, 45.0), FMath::FRandRange(-85.0, 30.0));
            Mote.Velocity = FVector(0.0, 0.0, FMath::FRandRange(70.0, 140.0));
            Mote.Lifetime = 0.75f;
            Mote.FadeIn = 0.08f;
            Mote.StartSize = FVector2D(12.0, 12.0);
            Mote.EndSize = FVector2D(4.0, 4.0);
            Mote.StartColor = Scaled(Tuning.GhostGlowColor, 1.8f, 0.9f * Tuning.GhostGlowIntensity);
            Mote.EndColor = Scaled(Tuning.GhostGlowColor, 1.0f, 0.0f);
            Mote.HaloShare = 0.8f;
            AddParticle(Mote);
        }
    }
    else if (bGhostOverlayOn)
    {
        // Reached only after the weight has eased down to 0.01 or less, so the overlay is nearly
        // invisible when it is removed.
        SetActorOverlay(Player.Pawn, nullptr);
        bGhostOverlayOn = false;
    }
}

void UMorvekVfxDirector::UpdateSuperMoveEffects(const FMorvekVfxPlayerView& Player, float Dt)
{
    if (!Player.bHasSuperMove || !Field)
        return;
    const FMorvekVfxTuning& Tuning = GetTuning();
    // M falls as the side view takes over; the effects tested against 0.4 need a SideWeight below
    // 0.6.
    const float M = 1.0f - SideWeight;
    const bool bReduced = IsReducedEffects();
    const FVector Rt = CameraRight();
    const FVector Up = CameraUp();
    const FLinearColor& Gold = Tuning.SuperGold;
    const FLinearColor& Pale = Tuning.SuperPale;

    if (Player.SuperRaiseCount != LastSuperRaiseCount)
    {
        LastSuperRaiseCount = Player.SuperRaiseCount;
        CountEffect("SuperRaise");
        RaiseSparkBudget = 0.0f;
        if (M > 0.4f)
        {
            FMorvekVfxParticle Ring;
            Ring.Location = GetSwordTip(Player);
            Ring.Shape = EMorvekVfxShape::Ring;
            Ring.StartSize = FVector2D(560.0, 560.0);
            Ring.EndSize = FVector2D(50.0, 50.0);
            // The ring shrinks for as long as the raise lasts, closing on the sword tip as it
            // ends; the minimum covers a missing or tiny duration.
            Ring.Lifetime = Player.SuperRaiseSeconds > 0.05f ? Player.SuperRaiseSeconds : 0.05f;
            Ring.StartColor = Scaled(Gold, 1.2f, 0.5f);
            Ring.EndColor = Scaled(Pale, 2.2f, 1.0f);
            Ring.FadePower = 0.25f;
            Ring.FadeIn = 0.06f;
            Ring.Softness = 0.07f;
            Ring.HaloShare = 0.6f;
            AddParticle(Ring);
        }
    }

    if (Player.SuperPhase == EMorvekVfxSuperPhase::Raise && M > 0.4f)
    {
        const FVector Tip = GetSwordTip(Player);
        const float Progress = Player.SuperPhaseProgress;
        RaiseSparkBudget += (bReduced ? 30.0f : 110.0f) * Dt * Tuning.ParticleDensity;
        while (RaiseSparkBudget >= 1.0f)
        {
            RaiseSparkBudget -= 1.0f;
            const FVector U = RandomUnitVector();
            // Distance and lifetime are drawn separately, so inward speed varies between 400 and
            // 2300 units per second.
            const double H = FMath::FRandRange(80.0, 230.0);
            const float L = FMath::FRandRange(0.1f, 0.2f);
            FMorvekVfxParticle Spark;
            Spark.Location = Tip + U * H;
            Spark.Lifetime = L;
            Spark.Velocity = -U * (H / L);   // reaches the tip as it dies
            Spark.Shape = EMorvekVfxShape::Spark;
            Spark.Facing = EMorvekVfxFacing::Axis;
            Spark.StartSize = FVector2D(30.0, 5.0);
            Spark.EndSize = FVector2D(8.0, 3.0);
            Spark.StretchBySpeed = 0.03f;
            Spark.StartColor = Scaled(FMath::FRand() < 0.5f ? Pale : Gold, 2.2f, 0.9f);
            Spark.EndColor = Scaled(Pale, 2.8f, 1.0f);
            Spark.FadePower = 0.3f;
            Spark.HaloShare = 0.8f;
            AddParticle(Spark);
        }
        FMorvekVfxParticle Glow;
        Glow.Location = Tip;
        Glow.StartSize = FVector2D(70.0 + 190.0 * Progress, 70.0 + 190.0 * Progress);
        Glow.StartColor = Scaled(Gold, Progress + 1.4f, (0.25f + 0.35f * Progress) * M);
        AddFrameQuad(Glow);
        FMorvekVfxParticle Core;
        Core.Location = Tip;
        Core.StartSize = FVector2D(22.0 + 34.0 * Progress, 22.0 + 34.0 * Progress);
        Core.StartColor = FLinearColor(2.8f, 2.7f, 2.3f, 0.85f * M);
        AddFrameQuad(Core);
        for (int32 I = 0; I < 2; ++I)
        {
            FMorvekVfxParticle Ray;
            Ray.Location = Tip;
            Ray.Shape = EMorvekVfxShape::Spark;
            Ray.Facing = EMorvekVfxFacing::Axis;
            Ray.HaloShare = 0.5f;
            Ray.Axis = I == 0 ? Rt : Up;
            const double Length = (I == 0 ? 150.0 : 230.0) * (Progress + 0.4) * (0.85 + 0.15 * std::sin(2.0 * I + 47.0 * Time));
            Ray.StartSize = FVector2D(Length, 7.0);
            Ray.StartColor = Scaled(Pale, 2.4f, 0.9f * M);
            AddFrameQuad(Ray);
        }
    }

    // Fires only on the frame the phase becomes Strike, so LastSuperPhase must be updated after
    // this test.
    if (Player.SuperPhase != LastSuperPhase && Player.SuperPhase == EMorvekVfxSuperPhase::Strike)
    {
        CountEffect("SuperStrike");
        if (M > 0.4f)
        {
            FMorvekVfxParticle Flash;
            Flash.Location = GetSwordTip(Player);
            Flash.StartSize = FVector2D(140.0, 140.0);
            Flash.EndSize = FVector2D(440.0, 440.0);
            Flash.Lifetime = 0.14f;
            Flash.StartColor = FLinearColor(2.8f, 2.6f, 2.0f, 0.6f);
            Flash.EndColor = Scaled(Gold, 1.2f, 0.0f);
            AddParticle(Flash);
        }
    }
    LastSuperPhase = Player.SuperPhase;

    if (Player.SuperShotCount != LastSuperShotCount)
    {
        LastSuperShotCount = Player.SuperShotCount;
        CountEffect("SuperShot");
        const FVector Fa = Player.FacingVector.GetSafeNormal();
        // SuperShotStart.X is a distance along the facing direction and Y a height above the
        // player's location.
        const FVector S = Player.Location + Fa * Player.SuperShotStart.X + FVector(0.0, 0.0, Player.SuperShotStart.Y);
        // Stays in force to the end of this block, covering the flash, ring and burst of the shot.
        FMorvekVfxMuteScope Mute(Field.Get(), ShouldMuteWebEffects());
        FMorvekVfxParticle Flash;
        Flash.Location = S;
        Flash.StartSize = FVector2D(90.0, 90.0);
        Flash.EndSize = FVector2D(360.0, 360.0);
        Flash.Lifetime = 0.14f;
        // Opacity runs from 0.275 at M 0 to 0.55 at M 1, so the side view gets a fainter flash
        // instead of none.
        Flash.StartColor = FLinearColor(2.8f, 2.6f, 2.0f, (M + 1.0f) * 0.275f);
        Flash.EndColor = Scaled(Gold, 1.2f, 0.0f);
        AddParticle(Flash);
        if (M > 0.4f)
        {
            FMorvekVfxParticle Ring;
            Ring.Location = S;
            Ring.Shape = EMorvekVfxShape::Ring;
            Ring.StartSize = FVector2D(90.0, 90.0);
            Ring.EndSize = FVector2D(560.0, 560.0);
            Ring.Softness = 0.1f;
            Ring.Lifetime = 0.3f;
            Ring.StartColor = Scaled(Gold, 1.8f, 1.0f);
            Ring.EndColor = Scaled(Pale, 1.0f, 0.0f);
            Ring.FadePower = 1.2f;
            Ring.HaloShare = 0.8f;
            AddParticle(Ring);
        }
        SpawnBurst(S, Fa + FVector(0.0, 0.0, 0.2), bReduced ? 10 : 28, Gold, Pale, 1500.0f, 0.55f,
                   float(Player.Location.Z - Player.HalfHeight));
        if (IMorvekScreenFeedback* Screen = GetScreenFeedback())
        {
            // Reduced effects drop the tint and field-of-view punch, but the camera kick below
            // still plays.
            if (!bReduced)
            {
                Screen->Tint(Pale, 0.24f, 0.18f);
                Screen->FovPunch(5.0f, 0.26f);
            }
            // Pushes the camera opposite to the shot, with a slight upward lift, as recoil.
            Screen->CameraKick(FVector(-Fa.X, -Fa.Y, 0.35 - Fa.Z), 1.3f);
        }
    }
}
