/*
 * Pins the conversions between linear float colours and 8-bit colours, and the memory layout of
 * the 8-bit type. Fixed pairs come first, then a dense sweep compares the byte encoder with the
 * float transfer curve, and a round trip decodes and re-encodes the 256 codes. The remaining tests
 * cover packing, hex text and colour arithmetic. The tests share no state, so they can run in any
 * order.
 */
#include "Core/Math/Color.h"
#include "Core/Math/LinearColor.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

TEST(MathColor, LinearToSRGBBytes)
{
    struct FCase { float Linear; uint8 SRGB, Raw; };
    // Raw is the byte without the curve, floor(Linear * 255.999) after clamping to 0..1: 0.5 gives
    // 127 and 0.05 gives 12.
    const FCase Cases[] = {{0.f, 0, 0}, {1.f, 255, 255}, {0.5f, 188, 127}, {0.2f, 124, 51},
                           {0.0031308f, 10, 0}, {-1.f, 0, 0}, {2.f, 255, 255}, {0.05f, 63, 12}};
    for (const FCase& C : Cases)
    {
        const FColor S = FLinearColor(C.Linear, C.Linear, C.Linear, C.Linear).ToFColor(true);
        EXPECT_EQ(S.R, C.SRGB) << C.Linear;
        EXPECT_EQ(S.B, C.SRGB) << C.Linear;
        // Alpha is never encoded.
        EXPECT_EQ(S.A, C.Raw) << C.Linear;
        EXPECT_EQ(FLinearColor(C.Linear, 0, 0, 1).ToFColor(false).R, C.Raw) << C.Linear;
    }
}

// The byte table must agree with the transfer curve everywhere, right up to each byte's edge.
TEST(MathColor, SRGBBytesMatchTheCurveEverywhere)
{
    // Scaling by 255.999 rather than 256 keeps an input of 1 at byte 255 instead of reaching 256,
    // which does not fit a uint8.
    const auto ByCurve = [](float Linear) {
        return uint8(std::floor(double(FLinearColor::LinearToSRGB(Linear) * 255.999f)));
    };
    // Counting stops the reports after five, so a bad table does not flood the log.
    int32 Mismatches = 0;
    constexpr int32 Samples = 1 << 18;
    for (int32 I = 0; I <= Samples; ++I)
    {
        const float X = float(I) / float(Samples);
        for (const float V : {std::nextafter(X, -1.f), X, std::nextafter(X, 2.f)})
            if (FLinearColor::LinearToSRGBByte(V) != ByCurve(V) && Mismatches++ < 5)
                ADD_FAILURE() << "linear " << V;
    }
    // Just below and at the smallest input of every byte, found from the curve.
    float Lo = 0.f;
    // Binary search over float bits. Lo stays below Code on the curve and Hi at or above it, so
    // the loop ends on two neighbouring floats around the byte's edge.
    for (int32 Code = 1; Code < 256; ++Code)
    {
        // Non-negative floats order as their bits do.
        uint32 LoBits = std::bit_cast<uint32>(Lo);
        uint32 HiBits = std::bit_cast<uint32>(1.f);
        while (HiBits - LoBits > 1)
        {
            const uint32 Mid = LoBits + (HiBits - LoBits) / 2;
            (ByCurve(std::bit_cast<float>(Mid)) >= Code ? HiBits : LoBits) = Mid;
        }
        Lo = std::bit_cast<float>(LoBits);
        const float Hi = std::bit_cast<float>(HiBits);
        EXPECT_EQ(FLinearColor::LinearToSRGBByte(Lo), ByCurve(Lo)) << Code;
        EXPECT_EQ(FLinearColor::LinearToSRGBByte(Hi), Code);
        EXPECT_EQ(FLinearColor(Hi, Lo, Hi, 1.f).ToFColor(true), FColor(uint8(Code), ByCurve(Lo), uint8(Code))) << Code;
        // Hi encodes to Code, which is below Code + 1, so it is a valid lower bound for the next
        // search.
        Lo = Hi;
    }
    EXPECT_EQ(FLinearColor::LinearToSRGBByte(std::nanf("")), 255);
    EXPECT_EQ(FLinearColor::LinearToSRGBByte(-0.f), 0);
}

TEST(MathColor, SRGBRoundTripsEveryCode)
{
    for (int32 Code = 0; Code < 256; ++Code)
    {
        const FColor In(uint8(Code), uint8(255 - Code), uint8(Code / 2), uint8(Code));
        const FLinearColor Linear = FLinearColor::FromSRGBColor(In);
        EXPECT_FLOAT_EQ(Linear.A, Code / 255.f);
        EXPECT_EQ(Linear.ToFColor(true), In) << Code;
    }
    // 188 decodes to about 0.5029, hence the tolerance of 0.003.
    EXPECT_NEAR(FLinearColor::FromSRGBColor(FColor(188, 188, 188)).R, 0.5, 0.003);
    EXPECT_EQ(FLinearColor(FColor(188, 0, 0)), FLinearColor::FromSRGBColor(FColor(188, 0, 0)));
}

TEST(MathColor, ColorMemoryOrderIsBGRA)
{
    const FColor C(0x11, 0x22, 0x33, 0x44);
    uint8 Bytes[4];
    std::memcpy(Bytes, &C, 4);
    EXPECT_EQ(Bytes[0], 0x33); // B
    EXPECT_EQ(Bytes[1], 0x22); // G
    EXPECT_EQ(Bytes[2], 0x11); // R
    EXPECT_EQ(Bytes[3], 0x44); // A
    // The packed form has alpha in its top byte, while ToHex writes red first and alpha last.
    EXPECT_EQ(C.ToPackedARGB(), 0x44112233u);
    EXPECT_EQ(FColor(0x44112233u), C);
    EXPECT_EQ(C.ToHex(), "11223344");
    EXPECT_EQ(FColor(1, 2, 3).A, 255);
    EXPECT_TRUE(FColor(255, 0, 51, 255).ReinterpretAsLinear().Equals(FLinearColor(1.f, 0.f, 0.2f, 1.f)));
}

TEST(MathColor, LinearArithmetic)
{
    const FLinearColor A(0.2f, 0.4f, 0.6f, 1.f);
    EXPECT_TRUE((A * 0.5f).Equals(FLinearColor(0.1f, 0.2f, 0.3f, 0.5f)));
    EXPECT_TRUE((A * A).Equals(FLinearColor(0.04f, 0.16f, 0.36f, 1.f)));
    EXPECT_TRUE(FLinearColor(2, -1, 0.5f, 3).GetClamped().Equals(FLinearColor(1, 0, 0.5f, 1)));
    EXPECT_EQ(A.CopyWithNewOpacity(0.25f).A, 0.25f);
    EXPECT_NEAR(FLinearColor::White.GetLuminance(), 1.f, 1e-6);
}
