#pragma once
// One pose of the first-person sword, relative to the camera: location (cm) and rotation
// (degrees: pitch, yaw, roll).

#include "CoreMinimal.h"

struct FMorvekSwordPose
{
    MORVEK_STRUCT(FMorvekSwordPose)

    FVector Location = FVector(55.0, 26.0, -29.0);
    FRotator Rotation = FRotator(20.0, 0.0, 0.0);

    // A to B by Alpha (clamped to 0..1): locations linearly, rotations by the shortest arc.
    [[nodiscard]] static FMorvekSwordPose Lerp(const FMorvekSwordPose& A, const FMorvekSwordPose& B, float Alpha);
};
