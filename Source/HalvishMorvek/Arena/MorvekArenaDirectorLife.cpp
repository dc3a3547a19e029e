// The arena director's life per frame: the crab's walk rocks the sea and steps its legs, the
// banners and lanterns sway, the sea sprays burst as waves pass, the player lights follow the
// player, the deck dries, the near wall rises in 3D and sinks in the side view, and lightning
// strikes with its flash, bolt and thunder.

#include "Arena/MorvekArenaDirector.h"

#include "Audio/MorvekAudio.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekSeaSwell.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/DirectionalLightComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SkyLightComponent.h"
#include "Framework/Components/SpotLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double Pi = UE_PI;

// Cubic ease with zero slope at both ends, so what it drives starts and stops softly. Input is
// clamped first, so callers may pass values outside 0 to 1: 0.25 gives 0.156, 0.5 gives 0.5 and
// 1.3 gives 1.
float Smooth(float X)
{
    X = std::clamp(X, 0.0f, 1.0f);
    return (3.0f - 2.0f * X) * X * X;
}
}

// Nothing moves until bBuilt is set. The clock is read once and handed on, so the walk, the legs
// and the swingers derive the same step phase within a frame.
void AMorvekArenaDirector::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!bBuilt)
        return;
    const UWorld* World = GetWorld();
    const float Now = World ? float(World->GetTimeSeconds()) : 0.0f;
    UpdateCrabWalk(Now);
    UpdateDeckAndPlayerLights(DeltaSeconds);
    UpdateCrabLegs(Now);
    UpdateSwingers(Now);
    UpdateSprayers(Now, DeltaSeconds);
    UpdateLightning(Now);
    // The gap is chosen after the count drops: with 5 left, the next two waits are 1.5 s and the
    // later ones 6 s, until the count reaches 0 and the recaptures stop.
    if (SkyLight && SkyRecapturesLeft > 0 && Now >= NextSkyRecaptureSeconds)
    {
        SkyLight->RecaptureSky();
        --SkyRecapturesLeft;
        NextSkyRecaptureSeconds = Now + (SkyRecapturesLeft > 2 ? 1.5f : 6.0f);
    }
}

// S counts steps as a running fraction: at 10 s with 2 s steps it is 5.0. The motion is computed
// from the clock and not accumulated, so a long frame causes no drift.
void AMorvekArenaDirector::UpdateCrabWalk(float Now)
{
    const double S = Now / std::max(StepSeconds, 0.1f);
    const int32 Step = int32(std::floor(S));
    if (Step != LastCrabStep)
    {
        // A negative LastCrabStep means no step has been seen yet, so the first call only records
        // the step and makes no sound. A frame that skips several steps still plays one cue.
        if (LastCrabStep >= 0)
            if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
            {
                Audio->PlayCue(this, "world_crab_step");
                if (Step % 3 == 0)
                    Audio->PlayCue(this, "world_crab_creak");
            }
        LastCrabStep = Step;
    }
    // Both angles are in radians. Roll takes two steps for a full cycle, so the lean changes side
    // with each step, while pitch completes a cycle every step.
    const double Roll = -SwayRollDegrees * std::sin(Pi * S) * Pi / 180.0;
    const double Pitch = -SwayPitchDegrees * std::sin(2.0 * Pi * S + 0.6) * Pi / 180.0;
    if (Sea)
    {
        // For small angles the tilt in radians serves directly as the x and y of the up vector.
        // MakeFromZX keeps that up exact and X as near to world X as it can, so the sea tilts
        // without turning.
        const FVector Up = FVector(Pitch, Roll, 1.0).GetSafeNormal();
        // The sea stands at SeaLevel on each step boundary and lowest, by BobCentimetres, at
        // mid-step, which reads as the deck rising.
        Sea->SetRelativeLocationAndRotation(FVector(0.0, 0.0, SeaLevel - (0.5 - 0.5 * std::cos(2.0 * Pi * S)) * BobCentimetres),
                                            FRotationMatrix::MakeFromZX(Up, FVector(1.0, 0.0, 0.0)).Rotator());
    }
    if (SkyMaterial)
        SkyMaterial->SetVectorParameterValue("Sway", FLinearColor(float(Roll), float(Pitch), 0.0f, 1.0f));
    // A slow swell of about 17 s plus the walk's own rhythm; the sum stays within 0.95 either way.
    const float Gust = float(0.35 * std::sin(0.37 * Now) + 0.6 * std::sin(Pi * S));
    for (UMaterialInstanceDynamic* Banner : BannerMaterials)
        if (Banner)
            Banner->SetScalarParameterValue("Gust", Gust);
}

// Without the spot light or a pawn nothing below runs: the deck stops drying and the near wall
// holds its place.
void AMorvekArenaDirector::UpdateDeckAndPlayerLights(float DeltaSeconds)
{
    const APlayerController* Controller = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
    APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
    if (!PlayerSpot || !Pawn)
        return;
    const FVector P = Pawn->GetActorLocation();
    // The direction is the exact reverse of the offset, so the beam stays aimed at the pawn's
    // location. Change one and the other must follow. The rim light below aims 40 cm above that
    // point.
    PlayerSpot->SetWorldLocationAndRotation(FVector(P.X - 350.0, P.Y + 1500.0, P.Z + 1050.0), FVector(350.0, -1500.0, -1050.0).Rotation());
    if (PlayerRim)
        PlayerRim->SetWorldLocationAndRotation(FVector(P.X + 250.0, P.Y - 1400.0, P.Z + 1150.0), FVector(-250.0, 1400.0, -1110.0).Rotation());
    float Blend = 0.0f;
    if (AMorvekPlayerCharacter* Player = Cast<AMorvekPlayerCharacter>(Pawn))
        if (URealityComponent* Reality = Player->Reality)
        {
            Blend = Reality->GetShiftBlend();
            // The lane is filled in just once, so one that is already set is kept.
            if (!Reality->bHasSideLane)
            {
                Reality->bHasSideLane = true;
                Reality->SideLaneY = float(GetActorLocation().Y);
                Reality->SideLaneAnchor = GetActorLocation();
                Reality->SideLaneRadius = DeckRadius + 600.0f;
            }
        }
    // A full pulse of 1 drains to 0 in FloorDrainSeconds; the 0.1 floor keeps the division valid.
    WetPulse = std::max(0.0f, WetPulse - DeltaSeconds / std::max(FloorDrainSeconds, 0.1f));
    // The wetter of the two wins: with FloorWetness 0.1 to 0.5 and Blend 0.5 the base is 0.3, so a
    // half-drained pulse, worth 0.5, still shows.
    if (DeckMaterial)
        DeckMaterial->SetScalarParameterValue("Wet", std::max(Smooth(WetPulse), float(FloorWetness.X + (FloorWetness.Y - FloorWetness.X) * Blend)));
    if (!NearRoot)
        return;
    // The wall does not follow Blend itself. Crossing one half picks an end, and NearRise then
    // travels there at constant speed, a full trip taking NearRiseSeconds. Within 0.0001 it snaps
    // to the end.
    const float Target = Blend > 0.5f ? 1.0f : 0.0f;
    const float Diff = Target - NearRise;
    if (Diff * Diff < 1e-8f)
        NearRise = Target;
    else
    {
        const float Step = DeltaSeconds / std::max(NearRiseSeconds, 0.05f);
        NearRise += std::clamp(Diff, -Step, Step);
    }
    // NearRise 0 puts the root NearSinkCm below its place and 1 puts it at zero; Smooth eases both
    // ends of the trip.
    NearRoot->SetRelativeLocation(FVector(0.0, 0.0, (Smooth(NearRise) - 1.0f) * NearSinkCm));
    // Hidden just while Blend is under one half and the side view weighs more than 0.02. The flag
    // is written on change alone and passed down to the children.
    const bool bVisible = Blend >= 0.5f || AMorvekPlayerCharacter::GetSideViewWeight(this) <= 0.02f;
    if (NearRoot->IsVisible() != bVisible)
        NearRoot->SetVisibility(bVisible, true);
}

// The two leg groups take turns: group 0 steps on even steps and group 1 on odd ones. Halfway
// through a step the lift peaks and the rock passes through zero; at a quarter the lift is half
// and the rock full. Both are zero at the step's ends, so the handover doesn't jump.
void AMorvekArenaDirector::UpdateCrabLegs(float Now)
{
    const double S = Now / std::max(StepSeconds, 0.1f);
    const int32 Group = int32(std::floor(S)) % 2;
    const double U = S - std::floor(S);
    for (const FMorvekArenaLeg& Leg : Legs)
    {
        if (!Leg.Mesh)
            continue;
        const bool bStepping = Leg.StepGroup == Group;
        const double Lift = bStepping ? LegLiftCentimetres * std::pow(std::sin(Pi * U), 2.0) : 0.0;
        const double Rock = bStepping ? LegRockDegrees * std::sin(2.0 * Pi * U) : 0.0;
        // The rock is applied after the base rotation, so RockAxis is read in the parent's space.
        Leg.Mesh->SetRelativeLocationAndRotation(Leg.BaseLocation + FVector(0.0, 0.0, Lift),
                                                 (FQuat(Leg.RockAxis, Rock * Pi / 180.0) * Leg.BaseRotation).Rotator());
    }
}

void AMorvekArenaDirector::UpdateSwingers(float Now)
{
    const double K = std::sin(Pi * Now / std::max(StepSeconds, 0.1f));
    for (const FMorvekArenaSwinger& S : Swingers)
    {
        if (!S.Pivot)
            continue;
        const double F = Now * S.Rate;
        // The weights add up to 1.25, so the swing can exceed SwayDegrees by a quarter. K ties
        // part of it to the crab's steps.
        const double Sway = 0.25 * std::sin(2.9 * F + 2.3 * S.Phase) + 0.65 * std::sin(1.3 * F + S.Phase) + 0.35 * K;
        // Turning about this axis moves the hanging end toward SwayDirection, the same way as the
        // offset. A zero or vertical direction gives no axis, and the base rotation is kept.
        FVector Axis = FVector::CrossProduct(S.SwayDirection, FVector(0.0, 0.0, 1.0));
        FQuat Rotation = S.BaseRotation;
        if (Axis.Size() >= 0.0001)
            Rotation = FQuat(Axis.GetSafeNormal(), S.SwayDegrees * Sway * Pi / 180.0) * S.BaseRotation;
        S.Pivot->SetRelativeLocationAndRotation(S.BaseLocation + S.SwayDirection * (Sway * S.SwayOffsetCm), Rotation.Rotator());
        if (S.ChainMaterial)
            S.ChainMaterial->SetScalarParameterValue("SwayOffset", float(Sway * S.SwayOffsetCm));
        // Flickers between 0.78 and 1.02 of LightCandelas; Phase keeps the lights out of step with
        // each other.
        if (S.Light)
            S.Light->SetIntensity(float((0.9 + 0.07 * std::sin(5.0 * S.Phase + 9.0 * Now) + 0.05 * std::sin(11.0 * S.Phase + 23.0 * Now)) * S.LightCandelas));
    }
}

float AMorvekArenaDirector::SampleSeaHeight(double X, double Y, float Now) const
{
    return float(FMorvekSeaSwell::Height(X, Y, Now, WaveAmplitude, WaveSpeed));
}

void AMorvekArenaDirector::UpdateSprayers(float Now, float DeltaSeconds)
{
    for (FMorvekArenaSprayer& S : Sprayers)
    {
        if (!S.Material)
            continue;
        const float N = SampleSeaHeight(S.Location.X, S.Location.Y, Now) / std::max(WaveAmplitude * 300.0f, 1.0f);
        // The burst begins when the scaled height passes -0.1 and is full at 0.75.
        const float Target = Smooth((N + 0.1f) / 0.85f);
        const float Before = S.Burst;
        const float Diff = Target - S.Burst;
        // Closes a share of the gap each frame, fast on the way up and slowly on the way down.
        // Clamping the share to 1 stops a long frame from overshooting.
        if (Diff * Diff >= 1e-8f)
            S.Burst += std::clamp(DeltaSeconds * (Diff > 0.0f ? 6.0f : 0.9f), 0.0f, 1.0f) * Diff;
        else
            S.Burst = Target;
        S.Material->SetScalarParameterValue("Burst", 0.15f + 0.85f * S.Burst);
        // Fires on the upward crossing of 0.8 only. The 3.5 s pause is shared by the sprayers, and
        // a crossing inside it is dropped, not delayed.
        if (Before < 0.8f && S.Burst >= 0.8f && Now >= NextWaveCrashSeconds)
        {
            NextWaveCrashSeconds = Now + 3.5f;
            if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
                Audio->PlayCueAtLocation(this, "world_wave_crash", S.Location);
        }
    }
}

void AMorvekArenaDirector::UpdateLightning(float Now)
{
    if (Now >= NextLightningSeconds)
    {
        // Drawn into named values first, so the stream is consumed in a fixed order.
        const float R1 = WeatherStream.GetFraction();
        const float R2 = WeatherStream.GetFraction();
        const float R3 = WeatherStream.GetFraction();
        NextLightningSeconds = Now + float(LightningInterval.X + (LightningInterval.Y - LightningInterval.X) * R1);
        // Half the strikes fall anywhere in yaw -180 to 0, the other half within 9 degrees of -90,
        // toward -Y.
        StrikeLightning(R2 >= 0.5f ? R3 * 180.0f - 180.0f : R3 * 18.0f - 99.0f);
    }
    const float U = Now - LastStrikeSeconds;
    float Flash = 0.0f;
    // Four decaying pulses, the strongest winning: at 0.19 s the first is down to 0.05 and the
    // third starts at 0.85. By 0.8 s the rest is far below ApplyFlash's threshold, so the cut
    // doesn't show.
    if (U < 0.8f)
    {
        const float Pulses[4][2] = {{0.0f, 1.0f}, {0.11f, 0.4f}, {0.19f, 0.85f}, {0.36f, 0.3f}};
        for (const auto& P : Pulses)
            if (U >= P[0])
                Flash = std::max(Flash, P[1] * std::exp(-(U - P[0]) / 0.065f));
    }
    ApplyFlash(Flash, FlashDirection);
    // A negative time means no thunder is pending. A new strike before the clap overwrites its
    // time and place.
    if (ThunderAtSeconds >= 0.0f && Now >= ThunderAtSeconds)
    {
        ThunderAtSeconds = -1.0f;
        if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
            Audio->PlayCueAtLocation(this, "world_thunder", ThunderLocation);
    }
}

void AMorvekArenaDirector::ApplyFlash(float X, const FVector& Direction)
{
    const bool bOn = X > 0.003f;
    // Dark frames return early, except the first one after a flash, which must pass to switch the
    // light and bolt off and zero the materials.
    if (!bOn && !bFlashOn)
        return;
    bFlashOn = bOn;
    if (FlashLight)
    {
        if (FlashLight->IsVisible() != bOn)
            FlashLight->SetVisibility(bOn);
        if (bOn)
            FlashLight->SetIntensity(X * LightningLux);
    }
    if (BoltCard && BoltCard->IsVisible() && !bOn)
        BoltCard->SetVisibility(false);
    if (BoltMaterial)
        BoltMaterial->SetScalarParameterValue("Intensity", X * 40.0f);
    const float F = bOn ? X * LightningFlash : 0.0f;
    for (UMaterialInstanceDynamic* M : FlashMaterials)
        if (M)
            M->SetScalarParameterValue("Flash", M == SkyMaterial.Get() ? F : 4.0f * F);
    if (bOn && SkyMaterial)
        SkyMaterial->SetVectorParameterValue("FlashDir", FLinearColor(float(Direction.X), float(Direction.Y), float(Direction.Z), 0.0f));
}

void AMorvekArenaDirector::StrikeLightning(float YawDegrees)
{
    const UWorld* World = GetWorld();
    LastStrikeSeconds = World ? float(World->GetTimeSeconds()) : 0.0f;
    const float Elevation = 9.0f + 7.0f * WeatherStream.GetFraction();
    FlashDirection = FRotator(Elevation, YawDegrees, 0.0).Vector();
    // The vector points up toward the strike at a fixed 42 degrees; negated, it makes the light
    // shine down from that side. The lower Elevation above serves the glow in the sky.
    if (FlashLight)
        FlashLight->SetWorldRotation((-FRotator(42.0, YawDegrees, 0.0).Vector()).Rotation());
    if (BoltCard)
    {
        // With D at 100000 and a height share of 0.3, H is 30000 and the scale is 150 by 300. A
        // negative Side mirrors the card, so one bolt shape gives two.
        const double D = 70000.0 + 60000.0 * WeatherStream.GetFraction();
        const double H = (0.3 + 0.12 * WeatherStream.GetFraction()) * D;
        const double Side = WeatherStream.GetFraction() >= 0.5f ? 1.0 : -1.0;
        const double Q = YawDegrees * Pi / 180.0;
        BoltCard->SetRelativeTransform(FTransform(FRotator(0.0, YawDegrees + 90.0, 0.0).Quaternion(), FVector(D * std::cos(Q), D * std::sin(Q), SeaLevel),
                                                  FVector(Side * 0.005 * H, 1.0, 0.01 * H)));
        BoltCard->SetVisibility(true);
    }
    const float Rt = WeatherStream.GetFraction();
    // Thunder follows 0.9 to 2.4 s later, and sounds from just beyond the deck's edge instead of
    // the far-off bolt.
    ThunderAtSeconds = LastStrikeSeconds + 0.9f + 1.5f * Rt;
    const double Q = YawDegrees * Pi / 180.0;
    ThunderLocation = FVector((DeckRadius + 800.0) * std::cos(Q), (DeckRadius + 800.0) * std::sin(Q), 600.0);
}
