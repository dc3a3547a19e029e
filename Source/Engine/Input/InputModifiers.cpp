/*
 * Two value transforms over a base that passes its input through; each override returns a new
 * FInputActionValue of the input's value type, so chained modifiers keep the shape.
 */
#include "Input/InputModifiers.h"

#include "Object/Class.h"

MORVEK_IMPLEMENT_CLASS(UInputModifier, CLASS_None)
{
}

MORVEK_IMPLEMENT_CLASS(UInputModifierNegate, CLASS_None)
{
}

MORVEK_IMPLEMENT_CLASS(UInputModifierSwizzleAxis, CLASS_None)
{
}

FInputActionValue UInputModifier::ModifyRaw(const FInputActionValue& Value, float) const
{
    return Value;
}

FInputActionValue UInputModifierNegate::ModifyRaw(const FInputActionValue& Value, float) const
{
    const FVector2D& V = Value.GetRaw();
    // With only bY set, (1, 2) becomes (1, -2).
    return FInputActionValue(Value.GetValueType(), FVector2D(bX ? -V.X : V.X, bY ? -V.Y : V.Y));
}

FInputActionValue UInputModifierSwizzleAxis::ModifyRaw(const FInputActionValue& Value, float) const
{
    const FVector2D& V = Value.GetRaw();
    switch (Order)
    {
    // (1, 0) becomes (0, 1).
    case EInputAxisSwizzle::YXZ: return FInputActionValue(Value.GetValueType(), FVector2D(V.Y, V.X));
    }
    return Value;
}
