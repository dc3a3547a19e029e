// The wave ("The Tide"): three parallel water strips cross the deck from the boss's side, one
// after another. Shelter claws come down first as steps (unless a stair's steps already stand);
// only a claw top is safe. A collapsing stair's steps sink one by one while the deck floods.

#include "Arena/MorvekArenaHazards.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/DynamicMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include "Arena/MorvekArenaDirector.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Core/Math/MathUtility.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double Rad(double Degrees) { return Degrees * UE_PI / 180.0; }

// Eases between 0 and 1 with no slope at either end; 0.25 gives about 0.156. Input outside the
// range is clamped.
float Smooth01(float X)
{
    X = std::clamp(X, 0.0f, 1.0f);
    return (3.0f - 2.0f * X) * X * X;
}

bool IsWater(EMorvekArenaHazard H) { return H == EMorvekArenaHazard::Wave || H == EMorvekArenaHazard::TidalDivide; }
}

// Sets the whole timetable at the start: shelter claws first, then the warning, then the strips
// one after another. Returns false and changes nothing if BuildWater has not made the strips.
bool AMorvekArenaHazards::StartWave()
{
    if (Strips.size() < 3)
        return false;
    const FMorvekArenaWaveTuning& W = Tuning.Wave;
    const float T = Now();
    float Down = 0.0f;
    // Shelter claws aim to be down half a second before the warning starts, but get at least 0.3
    // s. A ClawDownSeconds of 2 gives 1.5. The branch that recalls lifting claws uses the same
    // value.
    const float ShelterDown = std::max(W.ClawDownSeconds - 0.5f, 0.3f);
    if (SlamClaws.empty())
    {
        PlaceSlamClaws(false, ShelterDown, 0.25f, 0.7f);
        bHoldThenLift = false;
        LiftSeconds = W.LiftSeconds;
        Down = W.ClawDownSeconds;
        if (!SlamClaws.empty())
            PlayHazardCue("arena_claw_rise", FVector(0.0, -2000.0, 400.0));
    }
    else
    {
        if (bLifting)
        {
            // Call the lift off: the claws come down again as shelter steps.
            bLifting = false;
            int32 K = 0;
            for (FMorvekSlamClaw& Claw : SlamClaws)
            {
                if (Claw.bDone)
                    continue;
                Claw.StartSeconds = T;
                Claw.bFalling = Claw.bLanded = Claw.bShielded = Claw.bBounced = false;
                Claw.bStrikes = false;
                Claw.FallSeconds = 0.7f;
                // K counts only claws that are not done, so finished ones leave no gaps in the
                // stagger. The third recalled claw lands 0.5 s after the first.
                Claw.ImpactSeconds = T + ShelterDown + 0.25f * float(K++);
                BlendClawPose(Claw.ArmIndex, RaisedPose(Claw.ArmIndex, Claw.TargetPose.Yaw), 0.5f, 0.0f, EMorvekClawState::Held);
            }
        }
        // Claws that stand already add no wait. One still in the air pushes the wave back to 0.3 s
        // after its impact, so an impact 2 s from now makes Down 2.3. The cleared mask lets each
        // strip splash on the claw again.
        for (FMorvekSlamClaw& Claw : SlamClaws)
        {
            Claw.WaveSprayMask = 0;
            if (!Claw.bDone && !Claw.bLanded)
                Down = std::max(Down, Claw.ImpactSeconds - T + 0.3f);
        }
    }
    bLiftNow = false;
    bHoldForWave = !SlamClaws.empty();
    // The collapse request is read and then cleared, so it applies to this wave alone. Without
    // claws there is nothing to sink, and the wave runs as an ordinary one.
    bCollapsingWave = bCollapsingStair && !SlamClaws.empty();
    bCollapsingStair = false;
    bFlooding = false;
    FloodDrainAt = 0.0f;
    // FloodLevel itself is left alone. Water remaining from an earlier hazard drains at FloodRate
    // in UpdateWaterMaterial instead of vanishing.
    FloodTarget = 0.0f;
    FloodRate = 60.0f;
    CollapsedSteps = 0;

    const AActor* From = HazardInstigator.Get();
    const AMorvekPlayerCharacter* Player = GetPlayer();
    // The water runs away from the instigator's side along X: -1 if it stands at a larger X than
    // the player, otherwise 1. With either of them missing the direction is 1.
    WaveDirection = (From && Player && From->GetActorLocation().X > Player->GetActorLocation().X) ? -1.0f : 1.0f;
    for (size_t I = 0; I < Strips.size(); ++I)
    {
        FMorvekWaterStrip& S = Strips[I];
        const float Delay = I < W.StripDelaysSeconds.size() ? W.StripDelaysSeconds[I] : 1.1f * float(I);
        // With Down 2, a warning of 1.2 and the fallback delay, strip 1 starts 2 + 1.2 + 1.1 = 4.3
        // s from now.
        S.StartSeconds = T + Down + W.WarnSeconds + Delay;
        S.bResolved = S.bRisePlayed = S.bCrashed = S.bFarCrashed = false;
        S.RimSprayMask = 0;
    }
    WaveStartSeconds = T;
    bWavePassed = false;
    bWaveRunning = true;
    return true;
}

// Handles each strip's look, warning, cues and contact first, then the state shared by the strips:
// flood, sinking steps, release and end. The later part relies on bAnyAlpha and bAnyCrashed
// gathered in the strip loop.
void AMorvekArenaHazards::UpdateWave(float T, float DeltaSeconds)
{
    (void)DeltaSeconds;
    const FMorvekArenaWaveTuning& W = Tuning.Wave;
    const float R = GetDeckRadius();
    // Clamped for the look only; StartWave schedules with the raw value. A tuning of 3 s therefore
    // leaves 1.4 s before the strip begins to fade in.
    const float Warn = std::clamp(W.WarnSeconds, 0.3f, 1.6f);
    // The floor also keeps Crest from being zero where Alpha divides by it.
    const float Crest = std::max(W.CrestHeightCm, 50.0f);
    const float Shift = GetPlayerShiftBlend();
    // Highest Y for the cards: -40 at shift 0, where the main water sheet also ends, and 2R at
    // shift 1.
    const float YMax = (2.0f * R + 40.0f) * Shift - 40.0f;
    const float Dir = WaveDirection;
    AMorvekPlayerCharacter* Player = GetPlayer();
    const bool bAlive = Player && !Player->IsDead();
    bool bAnyAlpha = false;
    bool bAnyCrashed = false;

    for (int32 I = 0; I < int32(Strips.size()); ++I)
    {
        FMorvekWaterStrip& S = Strips[size_t(I)];
        const float F = GetWaveFrontX(I);
        // Front position measured along the direction of travel. It goes from -R - 60 to the far
        // rim at R whichever way the wave runs, so the tests below need no sign cases.
        const float G = F * Dir;
        // Fades in over the warning, reaching 0.5 halfway through, and fades out beyond the far
        // rim over five crest heights. With a crest of 300 the strip is gone 1500 cm past the rim.
        S.Alpha = (1.0f - std::clamp((G - R) * 0.2f / Crest, 0.0f, 1.0f)) * Smooth01((T - (S.StartSeconds - Warn)) / Warn);
        bAnyAlpha |= S.Alpha > 0.01f;
        if (size_t(I) < Fronts.size())
            Fronts[size_t(I)] = {S.StartSeconds, Crest, S.CentreY, S.HalfWidth};

        // The strip's spray cards.
        const float TopY = std::min(S.CentreY + S.HalfWidth, YMax);
        // Can be negative, which hides the strip. With R = 1000 and shift 0, the middle strip
        // keeps Y -330 to -40, a width of 290, while strip 2 begins at 330 and gets -370.
        const float Width = TopY - (S.CentreY - S.HalfWidth);
        const float Y0 = (S.CentreY - S.HalfWidth + TopY) / 2.0f;
        const bool bShown = S.Alpha > 0.25f && Width > 60.0f && !bFlatMode;
        const float X0 = F - Dir * (0.25f * Crest + 40.0f);
        // Rows are before and after the crash, columns the three card layers. The first two wind
        // columns are fractions of the wave speed; the third is multiplied by the direction alone.
        const float Winds[2][3] = {{-0.04f, 0.0f, 0.0f}, {-0.4f, 0.18f, 160.0f}};
        const float Counts[2][3] = {{0.3f, 0.3f, 0.2f}, {0.7f, 0.9f, 1.0f}};
        const int32 Look = S.bCrashed ? 1 : 0;
        const float Speed = W.SpeedCmPerSecond;
        const FVector Places[3] = {FVector(X0 + 0.05f * Crest * Dir, Y0, 0.95f * Crest * S.Alpha), FVector(X0 + 0.1f * Crest * Dir, Y0, 0.9f * Crest * S.Alpha),
                                   FVector(X0 + 60.0f * Dir, Y0, 40.0f * S.Alpha)};
        const FLinearColor Extents[3] = {FLinearColor(300.0f, Width, 70.0f, 1.0f), FLinearColor(240.0f, Width, 80.0f, 1.0f), FLinearColor(260.0f, Width, 50.0f, 1.0f)};
        const float WindX[3] = {Speed * Dir * Winds[Look][0], Speed * Dir * Winds[Look][1], Dir * Winds[Look][2]};
        const float Bursts[3] = {0.14f * S.Alpha, S.Alpha, S.Alpha};
        for (int32 K = 0; K < 3; ++K)
        {
            UStaticMeshComponent* Mesh = S.Meshes[size_t(K)];
            if (!Mesh)
                continue;
            if (Mesh->IsVisible() != bShown)
                Mesh->SetVisibility(bShown);
            if (!bShown)
                continue;
            Mesh->SetRelativeLocation(Places[K]);
            if (UMaterialInstanceDynamic* M = S.Materials[size_t(K)])
            {
                M->SetVectorParameterValue("Extent", Extents[K]);
                M->SetVectorParameterValue("Wind", FLinearColor(WindX[K], 0.0f, 0.0f, 1.0f));
                M->SetScalarParameterValue("Burst", Bursts[K]);
                M->SetScalarParameterValue("Count", Counts[Look][K]);
            }
        }

        // Warning bands ahead of the front.
        if (S.Alpha > 0.01f && G < R)
        {
            const float Q = std::sin(11.0f * T);
            const float Y1 = S.CentreY - S.HalfWidth;
            // The bands may reach farther than the cards: up to Y 170 at shift 0, against -40 for
            // YMax.
            const float Y2 = std::min((2.0f * R - 170.0f) * Shift + 170.0f, S.CentreY + S.HalfWidth);
            const float Band = (Y2 - Y1) / 5.0f;
            for (int32 B = 0; B < 5 && Band > 0.0f; ++B)
            {
                const float A = Y1 + Band * float(B);
                const float Bb = A + Band;
                // The band's smallest distance from the X axis, 0 if it straddles the axis. The
                // chord is taken there, at its longest. With R = 1000, a band from 330 to 472
                // gives C = 330 and Qx of about 912.
                const float C = (A <= 0.0f && Bb >= 0.0f) ? 0.0f : std::min(std::abs(A), std::abs(Bb));
                // A band wholly beyond the circle would need the root of a negative number. The
                // zero makes both ends equal, so the length test drops the band.
                const float Qx = std::sqrt(std::max((R - 30.0f) * (R - 30.0f) - C * C, 0.0f));
                const float Z0 = std::clamp(G, -Qx, Qx);
                // The bands show 1300 cm ahead of the front at shift 0 and 600 cm at shift 1. Both
                // ends are in travel direction and get their sign when the box is placed.
                const float Z1 = std::clamp(G + 1300.0f - 700.0f * Shift, -Qx, Qx);
                if (Z1 - Z0 > 40.0f && Band > 20.0f)
                    ShowShapeBox(FVector((Z0 + Z1) * 0.5f * Dir, (A + Bb) * 0.5f, 4.0), FRotator::ZeroRotator, FVector(Z1 - Z0, Band, 6.0),
                                 FLinearColor(1.0f, 0.16f, 0.1f, (0.14f - 0.09f * Shift) * (0.3f * Q + 0.7f) * S.Alpha));
            }
        }

        if (!S.bRisePlayed && T >= S.StartSeconds - Warn)
        {
            S.bRisePlayed = true;
            // Each strip sets its flag, but one rise cue from the first strip serves the whole
            // wave.
            if (I == 0)
                PlayHazardCue("arena_wave_rise", FVector(-R * Dir, 0.0, 200.0));
        }
        if (!S.bCrashed && T >= S.StartSeconds)
        {
            S.bCrashed = true;
            PlayHazardCue("arena_wave_crash", FVector(-0.8f * R * Dir, S.CentreY, 200.0));
            SpawnSpray(FVector((220.0f - R) * Dir, std::clamp(S.CentreY, -1500.0f, 1500.0f), 90.0), 2.2f, int32(EMorvekSprayKind::Water));
        }
        if (!S.bFarCrashed && G >= R - 160.0f)
        {
            S.bFarCrashed = true;
            PlayHazardCue("world_wave_crash", FVector(R * Dir, S.CentreY, 100.0));
            SpawnSpray(FVector((R - 200.0f) * Dir, std::clamp(S.CentreY, -1500.0f, 1500.0f), 120.0), 2.6f, int32(EMorvekSprayKind::Water));
        }
        bAnyCrashed |= S.bCrashed;
        if (S.bCrashed && G < R && Director)
        {
            float K = 0.0f;
            // Wetness eases from 0 at -0.7R to 0.8 at 0.2R, where Wv reaches 1 and the curve meets
            // the constant. Halfway, at -0.25R, it is 0.4. Taking the maximum means a later strip
            // cannot lower what an earlier one set.
            if (G >= 0.2f * R)
                K = 0.8f;
            else if (G >= -0.7f * R)
            {
                const float Wv = (G + 0.7f * R) / (0.9f * R);
                K = (2.4f - 1.6f * Wv) * Wv * Wv;
            }
            Director->WetPulse = std::max(Director->WetPulse, K);
        }
        // Eight points from 200 to 340 degrees line the negative Y side of the rim, the side of
        // strip 1. Each one splashes as the front passes its X, and its mask bit stops a repeat.
        if (I == 1 && S.bCrashed)
            for (int32 Rim = 0; Rim < 8; ++Rim)
            {
                if (S.RimSprayMask & (1 << Rim))
                    continue;
                const double A = Rad(200.0 + 20.0 * Rim);
                const FVector Point((R - 90.0f) * std::cos(A), (R - 90.0f) * std::sin(A), 240.0);
                if ((F - Point.X) * Dir >= 0.0)
                {
                    S.RimSprayMask |= 1 << Rim;
                    SpawnSpray(Point, 1.25f, int32(EMorvekSprayKind::Water));
                }
            }
        for (FMorvekSlamClaw& Claw : SlamClaws)
        {
            if (!Claw.bLanded || Claw.bDone || (Claw.WaveSprayMask & (1 << I)))
                continue;
            FVector2D At = Claw.Target;
            if (I != 0)
            {
                const FMorvekClawArm& Arm = Arms[size_t(Claw.ArmIndex)];
                const double Dy = Claw.PlacePoint.Y - Arm.BaseY;
                // Finds where the line from arm base to PlacePoint crosses the strip's centre
                // line, as a fraction of its length. With BaseY -1600, PlacePoint.Y 0 and the
                // strip at -685, Tc is about 0.57. An arm parallel to the strip gets -1 and fails
                // the range test.
                const double Tc = std::abs(Dy) > 1e-9 ? (S.CentreY - Arm.BaseY) / Dy : -1.0;
                At = FVector2D(Arm.BaseX + Tc * (Claw.PlacePoint.X - Arm.BaseX), S.CentreY);
                if (!(Tc > 0.0 && Tc < 1.0) || At.Size() > R - 150.0)
                {
                    // Setting the bit without a splash marks this arm as settled for the strip, so
                    // the crossing is not worked out again each frame.
                    Claw.WaveSprayMask |= uint8(1 << I);
                    continue;
                }
            }
            if (T >= S.StartSeconds && (F - At.X) * Dir >= 0.0)
            {
                Claw.WaveSprayMask |= uint8(1 << I);
                SpawnSpray(FVector(At.X, At.Y, Claw.HoldHeight + 60.0f), 1.5f, int32(EMorvekSprayKind::Water));
            }
        }

        // Contact, once per strip.
        if (!S.bResolved && bAlive && T >= S.StartSeconds)
        {
            const FVector P = Player->GetActorLocation();
            const double D = (F - P.X) * Dir;
            // The front's whole travel this frame counts, so a coarse step cannot carry the water
            // past the player untouched.
            const double Travel = double(W.SpeedCmPerSecond) * DeltaSeconds;
            if (std::abs(P.Y - S.CentreY) > S.HalfWidth || D < 0.0 || D - Travel > W.ThicknessCm)
            {
                // Out of reach is not final at once: the player may still step sideways into the
                // water. The strip is dropped only when it is 200 cm beyond its thickness.
                if (D > W.ThicknessCm + 200.0)
                    S.bResolved = true;
            }
            else
            {
                S.bResolved = true;
                // Height is tested 88 cm below the actor's location, as in the flood test. At or
                // above the water height the strike is reported as evaded.
                if (P.Z - 88.0 >= W.HeightCm)
                    ReportEvade(W.Strike, W.WarnSeconds);
                else
                {
                    // Works back to the moment the front met the player, not this frame's time. At
                    // 1500 cm/s and D = 150 that is 0.1 s ago. It is held at or after the strip's
                    // start, and the divisor of at least 1 guards against zero speed.
                    const float Reached = T - float(D / std::max(double(W.SpeedCmPerSecond), 1.0));
                    if (StrikePlayer(W.Strike, W.WarnSeconds, std::max(Reached, S.StartSeconds)) == EDefenseOutcome::Hit)
                        Player->LaunchCharacter(FVector(620.0 * Dir, 0.0, 260.0), true, true);
                    SpawnSpray(FVector(P.X, P.Y, P.Z + 20.0), 1.2f, int32(EMorvekSprayKind::Water));
                }
            }
        }
    }

    // Stops once the wave has passed, since it would otherwise overwrite the zero target set by
    // ReleaseSteps and the deck would not drain.
    if (bAnyCrashed && !bWavePassed)
    {
        FloodTarget = bCollapsingWave ? W.HeightCm : 18.0f;
        FloodRate = bCollapsingWave ? 320.0f : 60.0f;
    }
    float Latest = 0.0f;
    for (const FMorvekWaterStrip& S : Strips)
        Latest = std::max(Latest, S.StartSeconds);
    auto Standing = [&]() {
        int32 N = 0;
        for (const FMorvekSlamClaw& Claw : SlamClaws)
            N += (Claw.bLanded && !Claw.bDone) ? 1 : 0;
        return N;
    };
    // Ends the shelter phase: the claws are no longer held, they are told to lift, and the water
    // begins to fall at the given rate.
    auto ReleaseSteps = [&](float Rate) {
        bHoldForWave = false;
        bLiftNow = true;
        FloodTarget = 0.0f;
        FloodRate = Rate;
        PlayHazardCue("arena_wave_recede", FVector(R * Dir, 0.0, 100.0));
    };
    // The last strip has 2R + 120 to cover, from 60 cm before one rim to 60 cm past the other.
    // With R = 1000 and 1500 cm/s that takes about 1.41 s, and 0.3 s is added.
    if (!bWavePassed && T >= (2.0f * R + 120.0f) / std::max(W.SpeedCmPerSecond, 1.0f) + Latest + 0.3f)
    {
        bWavePassed = true;
        if (bCollapsingWave && Standing() >= 1)
        {
            FloodStartSeconds = NextFloodHurtAt = InWaterSince = T;
            bFlooding = true;
            FloodDrainAt = 0.0f;
        }
        else
            ReleaseSteps(6.0f);
    }
    if (bFlooding)
    {
        // Steps sink lowest first, one per interval, until one is left, which holds for a further
        // interval before draining. With three steps and 2 s, they sink at 2 s and 4 s and the
        // drain begins at about 6 s.
        const float Step = std::max(W.CollapseStepSeconds, 0.3f);
        if (Standing() > 1)
        {
            // Cannot stay null: Standing() counted more than one claw with the same landed and not
            // done test.
            FMorvekSlamClaw* Lowest = nullptr;
            for (FMorvekSlamClaw& Claw : SlamClaws)
                if (Claw.bLanded && !Claw.bDone && (!Lowest || Claw.HoldHeight < Lowest->HoldHeight))
                    Lowest = &Claw;
            const float Due = FloodStartSeconds + float(CollapsedSteps + 1) * Step;
            FMorvekClawArm& Arm = Arms[size_t(Lowest->ArmIndex)];
            if (T < Due)
                Arm.Warn = std::clamp(1.0f - (Due - T) / 0.9f, 0.0f, 1.0f);
            else
            {
                // Marking it done takes the claw out of Standing() and out of the search, so the
                // next interval picks the next lowest step.
                Lowest->bDone = true;
                Arm.Warn = 0.0f;
                ClearClawSurface(Lowest->ArmIndex);
                BlendClawPose(Lowest->ArmIndex, IdlePose(Lowest->ArmIndex, 0.0f), 0.9f, 0.0f, EMorvekClawState::Idle);
                PlayHazardCue("arena_claw_lift", FVector(Lowest->Target.X, Lowest->Target.Y, Lowest->HoldHeight));
                ++CollapsedSteps;
            }
        }
        else if (FloodDrainAt <= 0.0f)
            FloodDrainAt = T + Step;

        const FVector P = Player ? Player->GetActorLocation() : FVector::ZeroVector;
        // Leaving the water, even briefly, restarts the 0.35 s grace period. A player who stays in
        // is struck again every FloodHurtSeconds, but no faster than every 0.2 s.
        if (bAlive && std::hypot(P.X, P.Y) < R && P.Z - 88.0 < FloodLevel - 10.0f)
        {
            if (T - InWaterSince >= 0.35f && T >= NextFloodHurtAt)
            {
                NextFloodHurtAt = T + std::max(W.FloodHurtSeconds, 0.2f);
                StrikePlayer(W.Strike, 0.35f);
                SpawnSpray(FVector(P.X, P.Y, P.Z + 20.0), 1.0f, int32(EMorvekSprayKind::Water));
            }
        }
        else
            InWaterSince = T;

        if (FloodDrainAt > 0.0f && T >= FloodDrainAt)
        {
            bFlooding = false;
            // The rate empties the full water height in FloodDrainSeconds: 150 cm over 1.5 s is
            // 100 cm/s.
            ReleaseSteps(std::max(W.HeightCm, 20.0f) / std::max(W.FloodDrainSeconds, 0.2f));
        }
    }
    // The wave stays running until its strips have faded and SlamClaws is empty, so lifting steps
    // still belong to it. Zeroing the front heights lets UpdateWaterMaterial hide the sheets.
    if (bWavePassed && !bFlooding && !bAnyAlpha && SlamClaws.empty())
    {
        bWaveRunning = bHoldForWave = bCollapsingWave = bFlooding = false;
        FloodTarget = 0.0f;
        for (FMorvekWaterFront& Front : Fronts)
            Front.Height = 0.0f;
        HideWaterStrips();
        NoteHazardEnded(EMorvekArenaHazard::Wave);
    }
}

// X of the front, held 60 cm outside the rim until the strip starts. With R = 1000 and 1500 cm/s,
// one second after the start it is at 440, or -440 for direction -1. A bad index gives 0, which is
// also a real position, so callers must pass a valid one.
float AMorvekArenaHazards::GetWaveFrontX(int32 Strip) const
{
    if (Strip < 0 || Strip >= int32(Strips.size()))
        return 0.0f;
    const float R = GetDeckRadius();
    return (std::max(Now() - Strips[size_t(Strip)].StartSeconds, 0.0f) * Tuning.Wave.SpeedCmPerSecond - R - 60.0f) * WaveDirection;
}

// Reports the first strip only. The outputs stay untouched if no wave runs, but are filled in even
// when false is returned for a faded strip.
bool AMorvekArenaHazards::GetWaveFront(float& OutFrontX, float& OutDirection, float& OutAlpha) const
{
    if (!bWaveRunning || Strips.empty())
        return false;
    OutFrontX = GetWaveFrontX(0);
    OutDirection = WaveDirection;
    OutAlpha = Strips[0].Alpha;
    return OutAlpha > 0.01f;
}

// An ordinary wave that has passed no longer counts, even though it is still running while its
// steps lift.
bool AMorvekArenaHazards::IsWaterHazardPending() const
{
    if ((bWaveRunning && (!bWavePassed || bFlooding)) || bDivideRunning)
        return true;
    for (EMorvekArenaHazard H : QueuedHazards)
        if (IsWater(H))
            return true;
    for (const FMorvekDelayedHazard& D : DelayedStarts)
        if (IsWater(D.Hazard))
            return true;
    return false;
}

// Takes the soonest of the known times. Strips already on the deck give negative values, which the
// final maximum turns into 0; 0 is also the answer when no water is pending.
float AMorvekArenaHazards::GetSecondsToWater() const
{
    if (!IsWaterHazardPending())
        return 0.0f;
    const FMorvekArenaWaveTuning& W = Tuning.Wave;
    const float T = Now();
    bool bAny = false;
    float Least = 1e9f;
    auto Take = [&](float V) {
        Least = std::min(Least, V);
        bAny = true;
    };
    if (bWaveRunning && !bWavePassed)
        for (const FMorvekWaterStrip& S : Strips)
            Take(S.StartSeconds - T);
    if (bFlooding)
        Take(0.0f);
    if (bDivideRunning)
        for (const FMorvekDivideRound& Round : DivideRounds)
            if (T < Round.End)
            {
                Take(Round.RiseStart - T);
                break;
            }
    for (const FMorvekDelayedHazard& D : DelayedStarts)
        Take(D.AtSeconds - T + W.WarnSeconds);
    // Reached when the water hazard is merely queued and has no start time yet, so the wait is
    // estimated from the claw and warning tunings.
    if (!bAny)
    {
        const FMorvekArenaClawTuning& C = Tuning.Claws;
        Least = W.ClawDownSeconds + W.WarnSeconds + C.EmergeHoldSeconds + 3.0f * C.EmergeStaggerSeconds + C.EmergeRiseSeconds;
    }
    return std::max(Least, 0.0f);
}

float AMorvekArenaHazards::GetWaterHazardHeight() const
{
    const FMorvekArenaWaveTuning& W = Tuning.Wave;
    float H = 0.0f;
    if (bWaveRunning && !bWavePassed)
        H = std::max(H, W.CrestHeightCm);
    if (bFlooding)
        H = std::max(H, W.HeightCm);
    if (bDivideRunning)
        H = std::max(H, Tuning.TidalDivide.LevelCm);
    // Nothing is active but water is still to come. A queued tide decides the height; otherwise
    // the wave crest is used.
    if (H <= 0.0f && IsWaterHazardPending())
    {
        const bool bTideQueued = std::find(QueuedHazards.begin(), QueuedHazards.end(), EMorvekArenaHazard::TidalDivide) != QueuedHazards.end();
        H = bTideQueued ? Tuning.TidalDivide.LevelCm : W.CrestHeightCm;
    }
    return H;
}

// A cautious answer from X and Y; P.Z is not read, so a claw top counts like the deck below it. A
// flood, a running divide or anything queued or delayed makes the whole deck wet.
bool AMorvekArenaHazards::IsDryAt(const FVector& P) const
{
    if (!IsWaterHazardPending())
        return true;
    if (bDivideRunning || bFlooding || !QueuedHazards.empty() || !DelayedStarts.empty())
        return false;
    const float T = Now();
    for (int32 I = 0; I < int32(Strips.size()); ++I)
    {
        const FMorvekWaterStrip& S = Strips[size_t(I)];
        // Strips are widened by 120 cm on both sides, so a point just outside the water's lane is
        // not called dry.
        if (std::abs(P.Y - S.CentreY) > S.HalfWidth + 120.0f)
            continue;
        // A strip over the point rules it out until the front has passed by more than the water's
        // thickness. One that has not started yet counts as wet too.
        if (T < S.StartSeconds || (GetWaveFrontX(I) - P.X) * WaveDirection <= Tuning.Wave.ThicknessCm)
            return false;
    }
    return true;
}
