/*
 * Pins the seeded random stream to exact values and checks the ranges of the runtime generator.
 * The stream's whole state is one 32-bit number that each draw advances, so a seed fixes
 * everything that follows, and an extra or missing draw shifts all later results. The tables give
 * expected states and fractions, and other tests check reset, ranges and unit vectors. FMath's
 * functions instead share the C runtime's rand(), seeded through SRand.
 */
#include "Core/Math/MathUtility.h"
#include "Core/Math/RandomStream.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct FStreamCase
{
    // A negative seed enters the formula as its unsigned 32-bit pattern: -5 * 196314165 +
    // 907633515 is -73937310, which wraps to 4221029986.
    int32 Seed;
    uint32 States[4];   // state after each draw
    uint32 Mantissa[4]; // state >> 9
};

// Worked by hand from state' = state * 196314165 + 907633515 (mod 2^32).
const FStreamCase StreamCases[] = {
    {0, {907633515u, 2641306770u, 4111285669u, 4143921812u}, {1772721u, 5158802u, 8029854u, 8093597u}},
    {1, {1103947680u, 1372837771u, 290041650u, 1856401605u}, {2156147u, 2681323u, 566487u, 3625784u}},
    {71, {1961037342u, 2774321057u, 3385899968u, 643777067u}, {3830151u, 5418595u, 6613085u, 1257377u}},
    {23, {1127892014u, 3531290865u, 2122019152u, 3070564603u}, {2202914u, 6897052u, 4144568u, 5997196u}},
    {-5, {4221029986u, 393717173u, 1742669284u, 2696620959u}, {8244199u, 768978u, 3403650u, 5266837u}},
};

float FractionOf(uint32 Mantissa)
{
    // A mantissa is below 2^23, so it fits a float exactly and the result stays under 1. That is
    // why fractions can be compared with plain equality. For seed 0, 1772721 / 8388608 is about
    // 0.21132.
    return static_cast<float>(std::ldexp(double(Mantissa), -23));
}
}

TEST(RandomStream, StatesAndFractionsAreBitExact)
{
    for (const FStreamCase& C : StreamCases)
    {
        // Two streams from one seed are needed because reading the raw state and reading a
        // fraction each use up a draw. They stay in step, so the fraction stream's seed must equal
        // the same table entry.
        FRandomStream States(C.Seed);
        FRandomStream Fractions(C.Seed);
        EXPECT_EQ(States.GetCurrentSeed(), C.Seed);
        for (int32 I = 0; I < 4; ++I)
        {
            EXPECT_EQ(States.GetUnsignedInt(), C.States[I]) << "seed " << C.Seed << " draw " << I;
            const float F = Fractions.GetFraction();
            EXPECT_EQ(F, FractionOf(C.Mantissa[I])) << "seed " << C.Seed << " draw " << I;
            EXPECT_EQ(uint32(Fractions.GetCurrentSeed()), C.States[I]);
        }
    }
}

TEST(RandomStream, ExpectedFirstFractions)
{
    // The printed values a reader can check against the shard and star layouts.
    EXPECT_FLOAT_EQ(FRandomStream(0).GetFraction(), 0.2113248109817505f);
    EXPECT_FLOAT_EQ(FRandomStream(71).GetFraction(), 0.45658957958221436f);
    EXPECT_FLOAT_EQ(FRandomStream(23).GetFraction(), 0.2626078128814697f);
}

TEST(RandomStream, ResetInitializeAndRanges)
{
    // The second, discarded draw moves the state on, giving Reset something to undo.
    FRandomStream S(71);
    const float First = S.GetFraction();
    (void)S.GetFraction();
    S.Reset();
    EXPECT_EQ(S.GetFraction(), First);
    EXPECT_EQ(S.GetInitialSeed(), 71);

    S.Initialize(23);
    EXPECT_EQ(S.GetCurrentSeed(), 23);
    // FRandRange(a, b) == a + (b - a) * f with the float fraction.
    const float F23 = FractionOf(2202914u);
    // With f about 0.2626 the result is near -0.228. The expected side repeats the same float
    // arithmetic, so exact equality holds.
    EXPECT_EQ(S.FRandRange(-0.48f, 0.48f), -0.48f + (0.48f - -0.48f) * F23);

    // RandRange(min, max) == min + trunc(f * (max - min + 1)): f = 0.8222 -> 3 + trunc(0.8222 * 5) = 7.
    FRandomStream R(23);
    (void)R.GetFraction();
    EXPECT_EQ(R.RandRange(3, 7), 7);
    // f = 0.4941 -> trunc(0.4941 * 10) = 4.
    EXPECT_EQ(R.RandHelper(10), 4);
    // No draw for an empty range.
    const int32 Before = R.GetCurrentSeed();
    // The state must not move here, or a caller with an empty list would shift every later draw
    // from the same seed.
    EXPECT_EQ(R.RandHelper(0), 0);
    EXPECT_EQ(R.GetCurrentSeed(), Before);
}

TEST(RandomStream, UnitVectorDrawsXYZPerTryAndRejectsOutsideTheBall)
{
    // Seed 0: the first two tries fall outside the unit ball; the third (draws 7..9) is kept.
    FRandomStream S(0);
    const FVector V = S.GetUnitVector();
    EXPECT_NEAR(V.X, 0.1664349926179308, 1e-12);
    EXPECT_NEAR(V.Y, -0.9137066547402007, 1e-12);
    EXPECT_NEAR(V.Z, -0.3707283942669363, 1e-12);
    // The final state confirms that nine draws were used, three for each try including the
    // rejected ones.
    EXPECT_EQ(uint32(S.GetCurrentSeed()), 1431042931u);
}

TEST(RandomStream, FractionsStayInUnitRangeAndUnitVectorsAreUnit)
{
    FRandomStream S(1979);
    for (int32 I = 0; I < 20000; ++I)
    {
        const float F = S.GetFraction();
        ASSERT_GE(F, 0.f);
        ASSERT_LT(F, 1.f);
    }
    for (int32 I = 0; I < 200; ++I)
        ASSERT_NEAR(S.GetUnitVector().Size(), 1.0, 1e-9);
    for (int32 I = 0; I < 2000; ++I)
    {
        // Both ends can occur: the fraction is below 1, so trunc(f * 5) is at most 4 and the
        // result at most -2 + 4 = 2.
        const int32 V = S.RandRange(-2, 2);
        ASSERT_GE(V, -2);
        ASSERT_LE(V, 2);
    }
}

TEST(RandomStream, SameSeedSameSequence)
{
    FRandomStream A(1957), B(1957), C(1958);
    bool bAnyDifferent = false;
    for (int32 I = 0; I < 64; ++I)
    {
        // The draw is stored because calling GetFraction again for the second comparison would
        // advance A out of step with B and C.
        const float FA = A.GetFraction();
        EXPECT_EQ(FA, B.GetFraction());
        bAnyDifferent |= (FA != C.GetFraction());
    }
    EXPECT_TRUE(bAnyDifferent);
}

TEST(RuntimeRand, FifteenBitsAndRanges)
{
    FMath::SRand(12345);
    for (int32 I = 0; I < 5000; ++I)
    {
        const int32 R = FMath::Rand15();
        ASSERT_GE(R, 0);
        ASSERT_LE(R, 0x7FFF);
        const float F = FMath::FRand();
        ASSERT_GE(F, 0.f);
        // The upper bound is inclusive here, unlike the stream's GetFraction, which stays below 1.
        ASSERT_LE(F, 1.f);
        const int32 V = FMath::RandRange(4, 6);
        ASSERT_GE(V, 4);
        ASSERT_LE(V, 6);
        const float FR = FMath::FRandRange(-3.f, -1.f);
        ASSERT_GE(FR, -3.f);
        ASSERT_LE(FR, -1.f);
    }
    // Rand15 is exactly the low 15 bits of the runtime's rand().
    FMath::SRand(777);
    const int32 Raw = std::rand();
    // Seeding again restarts the sequence, so Rand15 reads the same first value that std::rand()
    // just returned.
    FMath::SRand(777);
    EXPECT_EQ(FMath::Rand15(), Raw & 0x7FFF);
    EXPECT_NEAR(FMath::VRand().Size(), 1.0, 1e-9);
}
