/*
 * Gives shape components their shared defaults, an overlap profile and overlap events, which
 * subclasses inherit.
 */
#include "Framework/Components/ShapeComponent.h"

#include "Physics/CollisionProfile.h"

MORVEK_IMPLEMENT_CLASS(UShapeComponent, CLASS_Abstract) {}

UShapeComponent::UShapeComponent()
{
    SetCollisionProfileName(FCollisionProfile::OverlapAllDynamic_ProfileName);
    bGenerateOverlapEvents = true;
}
