#include "Core/Math/LinearColor.h"

namespace
{
uint8 QuantizeUnit(float V)
{
    // floor(x * 255.999) spreads [0, 1] evenly over the 256 codes, 1.0 -> 255.
    return static_cast<uint8>(FMath::FloorToInt(double(V * 255.999f)));
}
}

FLinearColor::FLinearColor(const FColor& C)
{
    *this = FromSRGBColor(C);
}

float FLinearColor::LinearToSRGB(float Linear)
{
    Linear = FMath::Clamp(Linear, 0.f, 1.f);
    return Linear <= 0.0031308f ? Linear * 12.92f : std::pow(Linear, 1.f / 2.4f) * 1.055f - 0.055f;
}

float FLinearColor::SRGBToLinear(float Encoded)
{
    Encoded = FMath::Clamp(Encoded, 0.f, 1.f);
    return Encoded <= 0.04045f ? Encoded / 12.92f : std::pow((Encoded + 0.055f) / 1.055f, 2.4f);
}

FColor FLinearColor::ToFColor(bool bSRGB) const
{
    float OutR = FMath::Clamp(R, 0.f, 1.f);
    float OutG = FMath::Clamp(G, 0.f, 1.f);
    float OutB = FMath::Clamp(B, 0.f, 1.f);
    const float OutA = FMath::Clamp(A, 0.f, 1.f);
    if (bSRGB)
    {
        OutR = LinearToSRGB(OutR);
        OutG = LinearToSRGB(OutG);
        OutB = LinearToSRGB(OutB);
    }
    return FColor(QuantizeUnit(OutR), QuantizeUnit(OutG), QuantizeUnit(OutB), QuantizeUnit(OutA));
}

FLinearColor FLinearColor::FromSRGBColor(const FColor& C)
{
    return FLinearColor(SRGBToLinear(C.R / 255.f), SRGBToLinear(C.G / 255.f), SRGBToLinear(C.B / 255.f), C.A / 255.f);
}
