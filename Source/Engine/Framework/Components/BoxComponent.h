#pragma once
// UBoxComponent: a box given by its half size along local X, Y, Z (cm, before scale); the world
// size scales each axis. New boxes are 32 cm each way from the centre.

#include "Framework/Components/ShapeComponent.h"

class UBoxComponent : public UShapeComponent
{
    MORVEK_CLASS(UBoxComponent, UShapeComponent)
public:
    UBoxComponent();

    // Sets the half size (negative parts taken as positive) and rebuilds the body.
    void SetBoxExtent(const FVector& InBoxExtent, bool bUpdateOverlaps = true);
    // Constructor form: sets the half size only.
    void InitBoxExtent(const FVector& InBoxExtent);
    [[nodiscard]] FVector GetUnscaledBoxExtent() const { return BoxExtent; }
    [[nodiscard]] FVector GetScaledBoxExtent() const;

protected:
    [[nodiscard]] FCollisionShape GetBodyShape() const override;

    FVector BoxExtent = FVector(32.0, 32.0, 32.0);
};
