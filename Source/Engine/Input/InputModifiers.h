#pragma once
// Input modifiers: per-mapping changes to a key's value before it is added into its action.
// A mapping applies its modifiers in list order to the key's value, already shaped by the action's
// value type (a digital key on an Axis2D action starts as (1, 0)).

#include "Input/InputActionValue.h"
#include "Object/Object.h"

class UInputModifier : public UObject
{
    MORVEK_CLASS(UInputModifier, UObject)
public:
    // DeltaTime in seconds; the modifiers here ignore it.
    [[nodiscard]] virtual FInputActionValue ModifyRaw(const FInputActionValue& Value, float DeltaTime) const;
};

// Flips the sign of the chosen components (all of them by default).
class UInputModifierNegate : public UInputModifier
{
    MORVEK_CLASS(UInputModifierNegate, UInputModifier)
public:
    bool bX = true;
    bool bY = true;
    bool bZ = true;   // actions have no Z component; kept so the defaults read as they are meant

    [[nodiscard]] FInputActionValue ModifyRaw(const FInputActionValue& Value, float DeltaTime) const override;
};

enum class EInputAxisSwizzle : uint8
{
    YXZ,   // X and Y trade places: a key's X value drives the action's Y
};

class UInputModifierSwizzleAxis : public UInputModifier
{
    MORVEK_CLASS(UInputModifierSwizzleAxis, UInputModifier)
public:
    EInputAxisSwizzle Order = EInputAxisSwizzle::YXZ;

    [[nodiscard]] FInputActionValue ModifyRaw(const FInputActionValue& Value, float DeltaTime) const override;
};
