#pragma once
// FRandomStream: a seeded, repeatable random stream. The same seed always gives the same draws.
// Each draw first advances the 32-bit state:  state = state * 196314165 + 907633515 (mod 2^32),
// then reads the new state. A fraction is the float with the exponent of 1.0 and the top 23 bits
// of the state as mantissa, minus 1: a value in [0, 1) on a grid of 2^-23.

#include "Core/Math/MathUtility.h"
#include "Core/Math/Vector.h"

#include <bit>

class FRandomStream
{
public:
    constexpr FRandomStream() = default;
    explicit constexpr FRandomStream(int32 InSeed) : InitialSeed(InSeed), Seed(uint32(InSeed)) {}

    // Restarts the stream from a new seed.
    constexpr void Initialize(int32 InSeed)
    {
        InitialSeed = InSeed;
        Seed = uint32(InSeed);
    }
    // Restarts the stream from its initial seed.
    constexpr void Reset() { Seed = uint32(InitialSeed); }
    [[nodiscard]] constexpr int32 GetInitialSeed() const { return InitialSeed; }
    // The current state, as a signed value.
    [[nodiscard]] constexpr int32 GetCurrentSeed() const { return int32(Seed); }

    // Next raw 32-bit state.
    [[nodiscard]] constexpr uint32 GetUnsignedInt()
    {
        MutateSeed();
        return Seed;
    }
    // Next fraction in [0, 1).
    [[nodiscard]] constexpr float GetFraction()
    {
        MutateSeed();
        return std::bit_cast<float>(0x3F800000u | (Seed >> 9)) - 1.0f;
    }
    [[nodiscard]] constexpr float FRand() { return GetFraction(); }
    // Min + (Max - Min) * fraction, in float.
    [[nodiscard]] constexpr float FRandRange(float MinValue, float MaxValue) { return MinValue + (MaxValue - MinValue) * GetFraction(); }
    // The same in double (the fraction itself is still the float one).
    [[nodiscard]] constexpr double FRandRange(double MinValue, double MaxValue)
    {
        return MinValue + (MaxValue - MinValue) * double(GetFraction());
    }
    template <typename A, typename B>
        requires(FMath::MixedArithmetic<A, B> || (std::is_integral_v<A> && std::is_integral_v<B>))
    [[nodiscard]] constexpr FMath::TFloatOf<A, B> FRandRange(A MinValue, B MaxValue)
    {
        return FRandRange(FMath::TFloatOf<A, B>(MinValue), FMath::TFloatOf<A, B>(MaxValue));
    }
    // Integer in [0, A - 1]: trunc(fraction * A); 0 when A <= 0 (no draw is made then).
    [[nodiscard]] constexpr int32 RandHelper(int32 A) { return A > 0 ? FMath::TruncToInt(double(GetFraction() * float(A))) : 0; }
    // Integer in [Min, Max], both included: Min + RandHelper(Max - Min + 1).
    [[nodiscard]] constexpr int32 RandRange(int32 MinValue, int32 MaxValue) { return MinValue + RandHelper(MaxValue - MinValue + 1); }
    // Uniform unit vector: three fractions per try, mapped to [-1, 1), kept when inside the unit
    // ball and not too short, then normalized.
    [[nodiscard]] FVector GetUnitVector()
    {
        FVector Result;
        double LengthSquared = 0.0;
        do
        {
            Result.X = GetFraction() * 2.f - 1.f;
            Result.Y = GetFraction() * 2.f - 1.f;
            Result.Z = GetFraction() * 2.f - 1.f;
            LengthSquared = Result.SizeSquared();
        } while (LengthSquared > 1.0 || LengthSquared < UE_KINDA_SMALL_NUMBER);
        return Result * (1.0 / std::sqrt(LengthSquared));
    }
    [[nodiscard]] FVector VRand() { return GetUnitVector(); }

    [[nodiscard]] FString ToString() const { return Printf("FRandomStream(InitialSeed=%d, Seed=%u)", InitialSeed, Seed); }

private:
    constexpr void MutateSeed() { Seed = Seed * 196314165u + 907633515u; }

    int32 InitialSeed = 0;
    uint32 Seed = 0;
};
