/*
 * Turns distances and hit timings into move input and a parry or jump answer, keeping no state
 * between calls. SideMoveX and GroundMove both pass their distance error through KeepStrength,
 * then apply the direction to the boss. Decide knows what was already answered only from the key
 * passed in.
 */
#include "SelfTests/MorvekReelSteering.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float DeadBandCm = 30.0f;
constexpr float ParryLeadSeconds = 0.07f;
constexpr float JumpLeadSeconds = 0.28f;
constexpr float PastSeconds = -0.05f;

float Sign(float V)
{
    return V > 0.0f ? 1.0f : (V < 0.0f ? -1.0f : 0.0f);
}
}

float FMorvekReelSteering::KeepStrength(float ErrorCm)
{
    if (std::fabs(ErrorCm) <= DeadBandCm)
        return 0.0f;
    // An error of 110 cm gives 0.5; 44 cm would give 0.2 and is raised to 0.45; -300 cm gives -1.
    return Sign(ErrorCm) * std::clamp(std::fabs(ErrorCm) / 220.0f, 0.45f, 1.0f);
}

float FMorvekReelSteering::SideMoveX(float DxCm, float KeepCm)
{
    if (KeepCm <= 0.0f)
        return 0.0f;
    return KeepStrength(std::fabs(DxCm) - KeepCm) * Sign(DxCm);
}

FVector2D FMorvekReelSteering::GroundMove(const FVector2D& ToBoss, float KeepCm)
{
    const float Length = float(std::sqrt(ToBoss.X * ToBoss.X + ToBoss.Y * ToBoss.Y));
    if (KeepCm <= 0.0f || Length <= 0.0f)
        return FVector2D::ZeroVector;
    const float Strength = KeepStrength(Length - KeepCm);
    return FVector2D(ToBoss.X * Strength / Length, ToBoss.Y * Strength / Length);
}

float FMorvekReelSteering::RingTravelSeconds(float DistanceCm, float RadiusCm, float ThicknessCm, float SpeedCmPerSec)
{
    // Half the thickness counts because the ring's outer edge arrives first: (500 - 100 - 40 / 2)
    // / 380 is 1 s.
    return std::max(DistanceCm - RadiusCm - ThicknessCm * 0.5f, 0.0f) / std::max(SpeedCmPerSec, 1.0f);
}

FMorvekReelSteering::FDecision FMorvekReelSteering::Decide(std::span<const FHit> Hits, int32 AttackSerial, int32 LastHandledKey, bool bDashing)
{
    for (size_t I = 0; I < Hits.size(); ++I)
    {
        const int32 Key = HitKey(int32(I), AttackSerial);
        if (Key <= LastHandledKey || Hits[I].SecondsToImpact < PastSeconds)
            continue;
        if (Hits[I].bParryable)
            return Hits[I].SecondsToImpact > ParryLeadSeconds ? FDecision{EAnswer::Wait, -1} : FDecision{EAnswer::Parry, Key};
        const float Seconds = Hits[I].SecondsToImpact + Hits[I].TravelSeconds;
        // Waiting returns no key, so the hit stays unhandled and a later call can still answer it
        // once the dash ends.
        if (Seconds > JumpLeadSeconds || bDashing)
            return {EAnswer::Wait, -1};
        return {EAnswer::Jump, Key};
    }
    return {};
}
