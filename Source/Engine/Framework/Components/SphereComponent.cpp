/*
 * Supplies a sphere as the collision shape, keeping the radius unscaled and at least zero.
 */
#include "Framework/Components/SphereComponent.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(USphereComponent, CLASS_None)
{
    MORVEK_PROPERTY(SphereRadius);
}

USphereComponent::USphereComponent() = default;

void USphereComponent::InitSphereRadius(float InSphereRadius) { SphereRadius = std::max(0.0f, InSphereRadius); }

void USphereComponent::SetSphereRadius(float InSphereRadius, bool bUpdateOverlaps)
{
    (void)bUpdateOverlaps;
    InitSphereRadius(InSphereRadius);
    // The existing body was made with the old radius, so it must be rebuilt.
    RecreatePhysicsState();
}

float USphereComponent::GetScaledSphereRadius() const
{
    // A radius of 32 under scale (2, 0.5, 3) gives 16.
    return SphereRadius * float(GetComponentTransform().GetMinimumAxisScale());
}

FCollisionShape USphereComponent::GetBodyShape() const { return FCollisionShape::MakeSphere(SphereRadius); }
