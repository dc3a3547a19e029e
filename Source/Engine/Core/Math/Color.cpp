/*
 * Scales 8-bit channels to floats: 51 becomes 0.2, 255 becomes 1.
 */
#include "Core/Math/Color.h"

#include "Core/Math/LinearColor.h"

FLinearColor FColor::ReinterpretAsLinear() const
{
    return FLinearColor(R / 255.f, G / 255.f, B / 255.f, A / 255.f);
}
