#pragma once
// FComponentMovement: the swept-move helpers a movement component builds on. Each moves an
// "updated component" (a scene component; sweeps need a primitive with query collision, see
// USceneComponent's moves). PlaneNormal, when not zero, keeps every move and slide in the plane
// with that normal (the side view's plane constraint). Units: cm, world space.

#include "Core/Math/Quat.h"
#include "Core/Math/Vector.h"
#include "Framework/EngineTypes.h"
#include "Physics/HitResult.h"

class USceneComponent;

struct FComponentMovement
{
    // Moves by Delta. When the sweep starts inside a body, pushes the component out
    // (ResolvePenetration) and, if that worked, makes the move once more. Returns MoveComponent's result.
    static bool SafeMoveUpdatedComponent(USceneComponent* Component, const FVector& Delta, const FQuat& NewRotation,
                                         bool bSweep, FHitResult& OutHit, ETeleportType Teleport = ETeleportType::None,
                                         const FVector& PlaneNormal = FVector::ZeroVector);

    // For a start-penetrating hit: out along Hit.Normal by the depth (0.125 cm when unknown) plus
    // 0.125 cm. Zero for other hits.
    [[nodiscard]] static FVector GetPenetrationAdjustment(const FHitResult& Hit, const FVector& PlaneNormal = FVector::ZeroVector);

    // Moves the component by Adjustment out of what Hit started inside: at once when the shape
    // (0.1 cm larger) fits there; else sweeping as far as it can, then along the sum of both
    // pushes, then along the push plus the attempted move. True when it moved.
    static bool ResolvePenetration(USceneComponent* Component, const FVector& Adjustment, const FHitResult& Hit,
                                   const FQuat& NewRotation, const FVector& PlaneNormal = FVector::ZeroVector);

    // Delta along the surface with Normal, scaled by Time (the part of the move left).
    [[nodiscard]] static FVector ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal,
                                                    const FVector& PlaneNormal = FVector::ZeroVector);

    // After a blocking hit with Normal: moves the rest (Time) of Delta along the surface; a second
    // wall on the way turns the slide along the crease between both (or along the new wall).
    // Returns the fraction of the slide made (0 when the slide would go back against Delta); Hit
    // holds the last move's hit.
    static float SlideAlongSurface(USceneComponent* Component, const FVector& Delta, float Time, const FVector& Normal,
                                   FHitResult& Hit, const FVector& PlaneNormal = FVector::ZeroVector);

    // The slide direction after a second hit, from the first wall's normal (see SlideAlongSurface).
    static void TwoWallAdjust(FVector& InOutDelta, const FHitResult& Hit, const FVector& OldHitNormal,
                              const FVector& PlaneNormal = FVector::ZeroVector);

    [[nodiscard]] static FVector ConstrainDirectionToPlane(const FVector& Direction, const FVector& PlaneNormal);
    [[nodiscard]] static FVector ConstrainNormalToPlane(const FVector& Normal, const FVector& PlaneNormal);
};
