#pragma once
// USphereComponent: a sphere of a radius in cm before scale; the world radius uses the smallest
// absolute axis scale. New spheres have a radius of 32 cm.

#include "Framework/Components/ShapeComponent.h"

class USphereComponent : public UShapeComponent
{
    MORVEK_CLASS(USphereComponent, UShapeComponent)
public:
    USphereComponent();

    void SetSphereRadius(float InSphereRadius, bool bUpdateOverlaps = true);
    // Constructor form: sets the radius only.
    void InitSphereRadius(float InSphereRadius);
    [[nodiscard]] float GetUnscaledSphereRadius() const { return SphereRadius; }
    [[nodiscard]] float GetScaledSphereRadius() const;

protected:
    [[nodiscard]] FCollisionShape GetBodyShape() const override;

    float SphereRadius = 32.0f;
};
