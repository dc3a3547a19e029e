/*
 * Reduces a 2D vector to what the value type holds: (0, -1) becomes (1, 0) as Boolean and (0, 0)
 * as Axis1D.
 */
#include "Input/InputActionValue.h"

FInputActionValue::FInputActionValue(EInputActionValueType InType, const FVector2D& InValue) : ValueType(InType)
{
    switch (InType)
    {
    case EInputActionValueType::Boolean: Value = FVector2D(InValue.X != 0.0 || InValue.Y != 0.0 ? 1.0 : 0.0, 0.0); break;
    case EInputActionValueType::Axis1D: Value = FVector2D(InValue.X, 0.0); break;
    case EInputActionValueType::Axis2D: Value = InValue; break;
    }
}
