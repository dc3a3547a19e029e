/*
 * Keeps the capsule's two sizes valid and reports them with and without world scale. The setters
 * all end in InitCapsuleSize, which applies the limits, and then rebuild the body.
 */
#include "Framework/Components/CapsuleComponent.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(UCapsuleComponent, CLASS_None)
{
    MORVEK_PROPERTY(CapsuleRadius);
    MORVEK_PROPERTY(CapsuleHalfHeight);
}

UCapsuleComponent::UCapsuleComponent() = default;

void UCapsuleComponent::InitCapsuleSize(float InRadius, float InHalfHeight)
{
    // The radius comes first because the half height is limited by the clamped value: 50 x 44
    // becomes 50 x 50.
    CapsuleRadius = std::max(0.0f, InRadius);
    CapsuleHalfHeight = std::max(CapsuleRadius, InHalfHeight);
}

void UCapsuleComponent::SetCapsuleSize(float InRadius, float InHalfHeight, bool bUpdateOverlaps)
{
    (void)bUpdateOverlaps;
    InitCapsuleSize(InRadius, InHalfHeight);
    RecreatePhysicsState();
}

void UCapsuleComponent::SetCapsuleRadius(float InRadius, bool bUpdateOverlaps)
{
    // A half height raised by a large radius stays raised: 22 x 44 set to radius 60 gives 60 x 60,
    // and going back to 22 gives 22 x 60.
    SetCapsuleSize(InRadius, CapsuleHalfHeight, bUpdateOverlaps);
}

void UCapsuleComponent::SetCapsuleHalfHeight(float InHalfHeight, bool bUpdateOverlaps)
{
    SetCapsuleSize(CapsuleRadius, InHalfHeight, bUpdateOverlaps);
}

float UCapsuleComponent::GetScaledCapsuleRadius() const
{
    const FVector S = GetComponentScale();
    return CapsuleRadius * float(std::min(std::fabs(S.X), std::fabs(S.Y)));
}

float UCapsuleComponent::GetScaledCapsuleHalfHeight() const
{
    // Uneven scale can break the stored limit, so it is applied again: 22 x 44 at Z scale 0.25
    // would give 11 and returns 22.
    return std::max(GetScaledCapsuleRadius(), CapsuleHalfHeight * float(std::fabs(GetComponentScale().Z)));
}

float UCapsuleComponent::GetScaledCapsuleHalfHeight_WithoutHemisphere() const
{
    // Never negative, given the limit above; 0 means the capsule is a sphere.
    return GetScaledCapsuleHalfHeight() - GetScaledCapsuleRadius();
}

void UCapsuleComponent::GetScaledCapsuleSize(float& OutRadius, float& OutHalfHeight) const
{
    OutRadius = GetScaledCapsuleRadius();
    OutHalfHeight = GetScaledCapsuleHalfHeight();
}

void UCapsuleComponent::GetUnscaledCapsuleSize(float& OutRadius, float& OutHalfHeight) const
{
    OutRadius = CapsuleRadius;
    OutHalfHeight = CapsuleHalfHeight;
}

FCollisionShape UCapsuleComponent::GetBodyShape() const
{
    return FCollisionShape::MakeCapsule(CapsuleRadius, CapsuleHalfHeight);
}
