#pragma once
// FInputActionValue: the value of an input action in a frame, shaped by the action's value type.
// Boolean actions hold 1 or 0 in X; Axis1D actions X; Axis2D actions X and Y (Y up for sticks and
// the mouse, as the keys give it). Get<bool>() is true for any non-zero value, Get<float>() is X,
// Get<FVector2D>() is (X, Y).

#include "Core/CoreTypes.h"
#include "Core/Math/Vector2D.h"

enum class EInputActionValueType : uint8 { Boolean, Axis1D, Axis2D };

struct FInputActionValue
{
    FInputActionValue() = default;
    // Keeps only what the type holds: Boolean becomes 1 or 0, Axis1D drops Y.
    FInputActionValue(EInputActionValueType InType, const FVector2D& InValue);
    explicit FInputActionValue(bool bValue) : FInputActionValue(EInputActionValueType::Boolean, FVector2D(bValue ? 1.0 : 0.0, 0.0)) {}
    explicit FInputActionValue(float InValue) : FInputActionValue(EInputActionValueType::Axis1D, FVector2D(InValue, 0.0)) {}
    explicit FInputActionValue(const FVector2D& InValue) : FInputActionValue(EInputActionValueType::Axis2D, InValue) {}

    template <class T>
    [[nodiscard]] T Get() const;

    [[nodiscard]] EInputActionValueType GetValueType() const { return ValueType; }
    [[nodiscard]] const FVector2D& GetRaw() const { return Value; }
    [[nodiscard]] double GetMagnitude() const { return Value.Size(); }
    [[nodiscard]] bool IsNonZero() const { return Value.X != 0.0 || Value.Y != 0.0; }

private:
    EInputActionValueType ValueType = EInputActionValueType::Boolean;
    FVector2D Value;
};

template <>
inline bool FInputActionValue::Get<bool>() const
{
    return IsNonZero();
}

template <>
inline float FInputActionValue::Get<float>() const
{
    return float(Value.X);
}

template <>
inline FVector2D FInputActionValue::Get<FVector2D>() const
{
    return Value;
}
