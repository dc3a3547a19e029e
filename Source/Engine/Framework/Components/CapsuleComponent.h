#pragma once
// UCapsuleComponent: a capsule standing along local Z. Radius and half height in cm, before
// scale; the half height includes the hemispherical caps and is never below the radius.
// World scale: the radius by the smaller of |X| and |Y| scale, the half height by |Z| (as the
// body is scaled), so GetScaledCapsuleRadius / HalfHeight are the swept and colliding sizes.
// New capsules are 22 x 44 cm.

#include "Framework/Components/ShapeComponent.h"

class UCapsuleComponent : public UShapeComponent
{
    MORVEK_CLASS(UCapsuleComponent, UShapeComponent)
public:
    UCapsuleComponent();

    // Sets both sizes (the half height raised to the radius) and rebuilds the body.
    void SetCapsuleSize(float InRadius, float InHalfHeight, bool bUpdateOverlaps = true);
    void SetCapsuleRadius(float InRadius, bool bUpdateOverlaps = true);
    void SetCapsuleHalfHeight(float InHalfHeight, bool bUpdateOverlaps = true);
    // Constructor form: sets the sizes only (the body is made at registration).
    void InitCapsuleSize(float InRadius, float InHalfHeight);

    [[nodiscard]] float GetUnscaledCapsuleRadius() const { return CapsuleRadius; }
    [[nodiscard]] float GetUnscaledCapsuleHalfHeight() const { return CapsuleHalfHeight; }
    [[nodiscard]] float GetScaledCapsuleRadius() const;
    [[nodiscard]] float GetScaledCapsuleHalfHeight() const;
    // Half the straight part: half height minus radius.
    [[nodiscard]] float GetScaledCapsuleHalfHeight_WithoutHemisphere() const;
    void GetScaledCapsuleSize(float& OutRadius, float& OutHalfHeight) const;
    void GetUnscaledCapsuleSize(float& OutRadius, float& OutHalfHeight) const;

protected:
    [[nodiscard]] FCollisionShape GetBodyShape() const override;

    float CapsuleRadius = 22.0f;
    float CapsuleHalfHeight = 44.0f;
};
