#include "Core/Math/LinearColor.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace
{
uint8 QuantizeUnit(float V)
{
    // floor(x * 255.999) spreads [0, 1] evenly over the 256 codes, 1.0 -> 255.
    return static_cast<uint8>(FMath::FloorToInt(double(V * 255.999f)));
}

uint8 EncodeSRGBByteByFormula(float Linear)
{
    return QuantizeUnit(FLinearColor::LinearToSRGB(Linear));
}

// The sRGB byte of a linear channel without the pow: the byte rises monotonically with the
// input, so the table keeps the smallest input of each byte (found by bisecting the float bits
// with the formula itself) and the byte at each 1/4096 step. The curve's steepest slope is
// 12.92, under one byte per step, so a lookup ends after at most a step or two and gives
// exactly the formula's byte.
class FSRGBByteTable
{
public:
    FSRGBByteTable()
    {
        Lowest[0] = 0.f;
        for (int32 Code = 1; Code < 256; ++Code)
        {
            uint32 Lo = 0;   // byte below Code
            uint32 Hi = std::bit_cast<uint32>(1.f);   // byte 255, at or above Code
            while (Hi - Lo > 1)
            {
                const uint32 Mid = Lo + (Hi - Lo) / 2;
                (EncodeSRGBByteByFormula(std::bit_cast<float>(Mid)) >= Code ? Hi : Lo) = Mid;
            }
            Lowest[Code] = std::bit_cast<float>(Hi);
        }
        Lowest[256] = std::numeric_limits<float>::infinity();
        for (int32 Step = 0; Step <= Steps; ++Step)
            AtStep[Step] = EncodeSRGBByteByFormula(float(Step) / float(Steps));
    }

    // Linear in [0, 1].
    [[nodiscard]] uint8 Encode(float Linear) const
    {
        int32 Code = AtStep[int32(Linear * float(Steps))];
        while (Linear >= Lowest[Code + 1])
            ++Code;
        return uint8(Code);
    }

private:
    static constexpr int32 Steps = 4096;
    float Lowest[257];
    uint8 AtStep[Steps + 1];
};

const FSRGBByteTable& SRGBByteTable()
{
    static const FSRGBByteTable Table;
    return Table;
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

uint8 FLinearColor::LinearToSRGBByte(float Linear)
{
    return SRGBByteTable().Encode(FMath::Clamp(Linear, 0.f, 1.f));
}

void FLinearColor::LinearToSRGBBytes(std::span<const float> Linear, std::span<uint8> Out)
{
    const FSRGBByteTable& Table = SRGBByteTable();
    const size_t Count = std::min(Linear.size(), Out.size());
    for (size_t I = 0; I < Count; ++I)
        Out[I] = Table.Encode(FMath::Clamp(Linear[I], 0.f, 1.f));
}

FColor FLinearColor::ToFColor(bool bSRGB) const
{
    // Clamp sends NaN to 1, so every channel below lies in [0, 1].
    const float OutR = FMath::Clamp(R, 0.f, 1.f);
    const float OutG = FMath::Clamp(G, 0.f, 1.f);
    const float OutB = FMath::Clamp(B, 0.f, 1.f);
    const float OutA = FMath::Clamp(A, 0.f, 1.f);
    if (bSRGB)
    {
        const FSRGBByteTable& Table = SRGBByteTable();
        return FColor(Table.Encode(OutR), Table.Encode(OutG), Table.Encode(OutB), QuantizeUnit(OutA));
    }
    return FColor(QuantizeUnit(OutR), QuantizeUnit(OutG), QuantizeUnit(OutB), QuantizeUnit(OutA));
}

FLinearColor FLinearColor::FromSRGBColor(const FColor& C)
{
    return FLinearColor(SRGBToLinear(C.R / 255.f), SRGBToLinear(C.G / 255.f), SRGBToLinear(C.B / 255.f), C.A / 255.f);
}
