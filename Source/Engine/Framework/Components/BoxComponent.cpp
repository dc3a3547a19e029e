/*
 * Stores a box's half size as non-negative values and offers it as the body's shape; changing it
 * on a live component goes through SetBoxExtent, which also rebuilds the body.
 */
#include "Framework/Components/BoxComponent.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(UBoxComponent, CLASS_None) {}

UBoxComponent::UBoxComponent() = default;

void UBoxComponent::InitBoxExtent(const FVector& InBoxExtent)
{
    BoxExtent = FVector(std::fabs(InBoxExtent.X), std::fabs(InBoxExtent.Y), std::fabs(InBoxExtent.Z));
}

void UBoxComponent::SetBoxExtent(const FVector& InBoxExtent, bool bUpdateOverlaps)
{
    (void)bUpdateOverlaps;
    InitBoxExtent(InBoxExtent);
    RecreatePhysicsState();
}

FVector UBoxComponent::GetScaledBoxExtent() const
{
    const FVector S = GetComponentScale();
    // A mirrored axis still gives a positive size: 32 at scale -2 becomes 64.
    return BoxExtent * FVector(std::fabs(S.X), std::fabs(S.Y), std::fabs(S.Z));
}

FCollisionShape UBoxComponent::GetBodyShape() const { return FCollisionShape::MakeBox(BoxExtent); }
