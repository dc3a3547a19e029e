#pragma once
// FMorvekReelSteering: the demo reel's driving rules, pure. Keeping a distance: within 30 cm of it
// no input; beyond, toward the boss when too far and away when too near, at |error| / 220 held to
// 0.45 .. 1. Answering hits: a parryable hit is parried 0.07 s before impact or later; any other
// is jumped 0.28 s before it reaches the player (a ring's travel counted), never while dashing.
// Distances in cm, times in seconds.

#include "CoreMinimal.h"

#include <span>

class FMorvekReelSteering
{
public:
    enum class EAnswer : uint8 { None, Wait, Parry, Jump };

    struct FHit
    {
        bool bParryable = true;
        float SecondsToImpact = 0.0f;
        float TravelSeconds = 0.0f;    // a ring's time to reach the player after impact
    };

    struct FDecision
    {
        EAnswer Answer = EAnswer::None;
        int32 Key = -1;                // of the hit answered (with Parry and Jump)
    };

    // Signed strength toward the boss for a distance error (distance minus the one kept).
    [[nodiscard]] static float KeepStrength(float ErrorCm);
    // The side view's move input along x, for the boss DxCm ahead along x; 0 when KeepCm <= 0.
    [[nodiscard]] static float SideMoveX(float DxCm, float KeepCm);
    // The 3D move direction in the ground plane toward (or away from) the boss at ToBoss.
    [[nodiscard]] static FVector2D GroundMove(const FVector2D& ToBoss, float KeepCm);
    // The time a ring takes from its start radius to a player DistanceCm from its centre.
    [[nodiscard]] static float RingTravelSeconds(float DistanceCm, float RadiusCm, float ThicknessCm, float SpeedCmPerSec);
    // Hit Index's key: unique across attacks (AttackSerial counts the started attacks).
    [[nodiscard]] static int32 HitKey(int32 Index, int32 AttackSerial) { return Index + 32 * AttackSerial; }
    // The answer to the current attack's hits: the first not yet handled (key above
    // LastHandledKey) and not past (more than 0.05 s after impact) decides; None when none is left.
    [[nodiscard]] static FDecision Decide(std::span<const FHit> Hits, int32 AttackSerial, int32 LastHandledKey, bool bDashing);
};
