#pragma once
// Scalar math helpers and constants (FMath) shared by every math type.
// Angles are degrees unless a name says Radians; the trigonometric wrappers take radians.
// Rounding: RoundToInt/RoundToFloat round halves up (floor(x + 0.5)), so -0.5 -> 0 and 2.5 -> 3.

#include "Core/CoreTypes.h"

#include <cmath>
#include <concepts>
#include <cstdlib>
#include <limits>
#include <type_traits>

#define UE_PI (3.1415926535897932)
#define UE_TWO_PI (6.2831853071795864)
#define UE_HALF_PI (1.5707963267948966)
#define UE_SMALL_NUMBER (1.e-8)
#define UE_KINDA_SMALL_NUMBER (1.e-4)
#define UE_BIG_NUMBER (3.4e+38f)
#define UE_DOUBLE_SMALL_NUMBER (1.e-8)
#define UE_DOUBLE_KINDA_SMALL_NUMBER (1.e-4)
#define UE_THRESH_VECTOR_NORMALIZED (0.01)
#define UE_THRESH_QUAT_NORMALIZED (0.01)

#ifndef PI
#define PI UE_PI
#endif
#ifndef SMALL_NUMBER
#define SMALL_NUMBER UE_SMALL_NUMBER
#endif
#ifndef KINDA_SMALL_NUMBER
#define KINDA_SMALL_NUMBER UE_KINDA_SMALL_NUMBER
#endif
#ifndef BIG_NUMBER
#define BIG_NUMBER UE_BIG_NUMBER
#endif

struct FVector;
struct FRotator;

struct FMath
{
    template <typename A, typename B>
    static constexpr bool MixedArithmetic = std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && !std::is_same_v<A, B>;
    // The type a mixed-precision float helper computes in: double if any argument is double.
    template <typename... Ts>
    using TFloatOf = std::common_type_t<Ts..., float>;

    // ---- Basic comparisons and arithmetic ------------------------------------------------------
    template <typename T>
    [[nodiscard]] static constexpr T Min(const T A, const T B) { return (A <= B) ? A : B; }
    template <typename T>
    [[nodiscard]] static constexpr T Max(const T A, const T B) { return (A >= B) ? A : B; }
    template <typename T>
    [[nodiscard]] static constexpr T Min3(const T A, const T B, const T C) { return Min(Min(A, B), C); }
    template <typename T>
    [[nodiscard]] static constexpr T Max3(const T A, const T B, const T C) { return Max(Max(A, B), C); }
    template <typename T>
    [[nodiscard]] static constexpr T Clamp(const T X, const T Lo, const T Hi) { return X < Lo ? Lo : (X < Hi ? X : Hi); }
    // Mixed argument types (float with double, int with float) use the wider type, so game code
    // can write Clamp(FloatValue, 0.0, 1.0) without casts.
    template <typename A, typename B>
        requires(MixedArithmetic<A, B>)
    [[nodiscard]] static constexpr std::common_type_t<A, B> Min(const A X, const B Y)
    {
        using T = std::common_type_t<A, B>;
        return Min<T>(T(X), T(Y));
    }
    template <typename A, typename B>
        requires(MixedArithmetic<A, B>)
    [[nodiscard]] static constexpr std::common_type_t<A, B> Max(const A X, const B Y)
    {
        using T = std::common_type_t<A, B>;
        return Max<T>(T(X), T(Y));
    }
    template <typename A, typename B, typename C>
        requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && std::is_arithmetic_v<C> &&
                 !(std::is_same_v<A, B> && std::is_same_v<B, C>))
    [[nodiscard]] static constexpr std::common_type_t<A, B, C> Clamp(const A X, const B Lo, const C Hi)
    {
        using T = std::common_type_t<A, B, C>;
        return Clamp<T>(T(X), T(Lo), T(Hi));
    }
    template <typename T>
    [[nodiscard]] static constexpr T Abs(const T A) { return (A < T(0)) ? -A : A; }
    // -1, 0 or +1.
    template <typename T>
    [[nodiscard]] static constexpr T Sign(const T A) { return (A > T(0)) ? T(1) : ((A < T(0)) ? T(-1) : T(0)); }
    template <typename T>
    [[nodiscard]] static constexpr T Square(const T A) { return A * A; }
    template <typename T>
    [[nodiscard]] static constexpr T Cube(const T A) { return A * A * A; }
    template <typename T>
    [[nodiscard]] static constexpr bool IsWithin(const T& V, const T& Lo, const T& Hi) { return V >= Lo && V < Hi; }
    template <typename T>
    [[nodiscard]] static constexpr bool IsWithinInclusive(const T& V, const T& Lo, const T& Hi) { return V >= Lo && V <= Hi; }

    [[nodiscard]] static bool IsNearlyEqual(double A, double B, double Tolerance = UE_SMALL_NUMBER) { return std::fabs(A - B) <= Tolerance; }
    [[nodiscard]] static bool IsNearlyZero(double V, double Tolerance = UE_SMALL_NUMBER) { return std::fabs(V) <= Tolerance; }
    [[nodiscard]] static bool IsNaN(double V) { return std::isnan(V); }
    [[nodiscard]] static bool IsFinite(double V) { return std::isfinite(V); }

    // ---- Rounding ------------------------------------------------------------------------------
    // Halves round up (toward +infinity): RoundToInt(-0.5) == 0, RoundToInt(2.5) == 3.
    [[nodiscard]] static int32 RoundToInt(double V) { return static_cast<int32>(std::floor(V + 0.5)); }
    [[nodiscard]] static float RoundToFloat(float V) { return std::floor(V + 0.5f); }
    [[nodiscard]] static double RoundToDouble(double V) { return std::floor(V + 0.5); }
    [[nodiscard]] static int32 FloorToInt(double V) { return static_cast<int32>(std::floor(V)); }
    [[nodiscard]] static float FloorToFloat(float V) { return std::floor(V); }
    [[nodiscard]] static double FloorToDouble(double V) { return std::floor(V); }
    [[nodiscard]] static int32 CeilToInt(double V) { return static_cast<int32>(std::ceil(V)); }
    [[nodiscard]] static float CeilToFloat(float V) { return std::ceil(V); }
    [[nodiscard]] static double CeilToDouble(double V) { return std::ceil(V); }
    // Toward zero.
    [[nodiscard]] static constexpr int32 TruncToInt(double V) { return static_cast<int32>(V); }
    [[nodiscard]] static float TruncToFloat(float V) { return std::trunc(V); }
    [[nodiscard]] static double TruncToDouble(double V) { return std::trunc(V); }
    // Fractional part V - floor(V), always in [0, 1).
    [[nodiscard]] static double Frac(double V) { return V - std::floor(V); }
    [[nodiscard]] static float Frac(float V) { return V - std::floor(V); }
    // Fractional part with the sign of V (V - trunc(V)).
    [[nodiscard]] static double Fractional(double V) { return V - std::trunc(V); }
    // C fmod: the result has the sign of X; 0 when Y is 0 (instead of NaN).
    [[nodiscard]] static float Fmod(float X, float Y) { return Y == 0.f ? 0.f : std::fmod(X, Y); }
    [[nodiscard]] static double Fmod(double X, double Y) { return Y == 0.0 ? 0.0 : std::fmod(X, Y); }
    template <typename A, typename B>
        requires(MixedArithmetic<A, B>)
    [[nodiscard]] static TFloatOf<A, B> Fmod(A X, B Y) { return Fmod(TFloatOf<A, B>(X), TFloatOf<A, B>(Y)); }

    // ---- Powers and trigonometry (radians) -----------------------------------------------------
    template <std::floating_point T> [[nodiscard]] static T Sqrt(T V) { return std::sqrt(V); }
    template <std::floating_point T> [[nodiscard]] static T InvSqrt(T V) { return T(1) / std::sqrt(V); }
    template <std::floating_point T> [[nodiscard]] static T Pow(T A, T B) { return std::pow(A, B); }
    template <std::floating_point T> [[nodiscard]] static T Exp(T V) { return std::exp(V); }
    template <std::floating_point T> [[nodiscard]] static T Loge(T V) { return std::log(V); }
    template <std::floating_point T> [[nodiscard]] static T LogX(T Base, T V) { return std::log(V) / std::log(Base); }
    template <std::floating_point T> [[nodiscard]] static T Sin(T V) { return std::sin(V); }
    template <std::floating_point T> [[nodiscard]] static T Cos(T V) { return std::cos(V); }
    template <std::floating_point T> [[nodiscard]] static T Tan(T V) { return std::tan(V); }
    // Arguments outside [-1, 1] are clamped so rounding noise never yields NaN.
    template <std::floating_point T> [[nodiscard]] static T Asin(T V) { return std::asin(Clamp(V, T(-1), T(1))); }
    template <std::floating_point T> [[nodiscard]] static T Acos(T V) { return std::acos(Clamp(V, T(-1), T(1))); }
    template <std::floating_point T> [[nodiscard]] static T Atan(T V) { return std::atan(V); }
    template <std::floating_point T> [[nodiscard]] static T Atan2(T Y, T X) { return std::atan2(Y, X); }
    template <typename A, typename B>
        requires(MixedArithmetic<A, B>)
    [[nodiscard]] static TFloatOf<A, B> Atan2(A Y, B X) { return std::atan2(TFloatOf<A, B>(Y), TFloatOf<A, B>(X)); }
    template <typename A, typename B>
        requires(MixedArithmetic<A, B>)
    [[nodiscard]] static TFloatOf<A, B> Pow(A Base, B Exponent) { return std::pow(TFloatOf<A, B>(Base), TFloatOf<A, B>(Exponent)); }
    template <std::floating_point T>
    static void SinCos(T* OutSin, T* OutCos, T Radians) { *OutSin = std::sin(Radians); *OutCos = std::cos(Radians); }
    // Integer arguments are treated as double.
    template <std::integral T> [[nodiscard]] static double Sqrt(T V) { return std::sqrt(double(V)); }
    template <std::integral T> [[nodiscard]] static double Sin(T V) { return std::sin(double(V)); }
    template <std::integral T> [[nodiscard]] static double Cos(T V) { return std::cos(double(V)); }

    template <typename T> [[nodiscard]] static constexpr T DegreesToRadians(T Degrees) { return Degrees * T(UE_PI / 180.0); }
    template <typename T> [[nodiscard]] static constexpr T RadiansToDegrees(T Radians) { return Radians * T(180.0 / UE_PI); }

    // ---- Interpolation -------------------------------------------------------------------------
    // A + Alpha * (B - A); works on any type with those operators (vectors, colours).
    // Rotators use the overload below, which goes the short way round.
    template <typename T, typename U>
        requires(!std::is_same_v<std::remove_cvref_t<T>, FRotator>)
    [[nodiscard]] static constexpr T Lerp(const T& A, const T& B, const U& Alpha)
    {
        return static_cast<T>(A + Alpha * (B - A));
    }
    template <typename T1, typename T2, typename U>
        requires(MixedArithmetic<T1, T2> && std::is_arithmetic_v<U>)
    [[nodiscard]] static constexpr TFloatOf<T1, T2, U> Lerp(const T1 A, const T2 B, const U Alpha)
    {
        using T = TFloatOf<T1, T2, U>;
        return T(A) + T(Alpha) * (T(B) - T(A));
    }
    [[nodiscard]] static FRotator Lerp(const FRotator& A, const FRotator& B, double Alpha);
    template <typename T>
    [[nodiscard]] static constexpr T BiLerp(const T& P00, const T& P10, const T& P01, const T& P11, double FracX, double FracY)
    {
        return Lerp(Lerp(P00, P10, FracX), Lerp(P01, P11, FracX), FracY);
    }

    // Hermite 0..1 over [A, B]: 0 below A, 1 at or above B, T*T*(3-2T) between with
    // T = (X - A) / (B - A). Computed in float unless an argument is double.
    template <typename TA, typename TB, typename TX>
        requires(std::is_arithmetic_v<TA> && std::is_arithmetic_v<TB> && std::is_arithmetic_v<TX>)
    [[nodiscard]] static constexpr TFloatOf<TA, TB, TX> SmoothStep(const TA A, const TB B, const TX X)
    {
        using T = TFloatOf<TA, TB, TX>;
        if (T(X) < T(A))
            return T(0);
        if (T(X) >= T(B))
            return T(1);
        const T Frac = (T(X) - T(A)) / (T(B) - T(A));
        return Frac * Frac * (T(3) - T(2) * Frac);
    }

    // (Value - Min) / (Max - Min); 0 when the range is empty (Min == Max gives Value >= Max ? 1 : 0).
    [[nodiscard]] static double GetRangePct(double MinValue, double MaxValue, double Value)
    {
        const double Divisor = MaxValue - MinValue;
        if (IsNearlyZero(Divisor))
            return (Value >= MaxValue) ? 1.0 : 0.0;
        return (Value - MinValue) / Divisor;
    }
    // Maps Value from [InA, InB] to [OutA, OutB], clamping to the output range.
    [[nodiscard]] static double GetMappedRangeValueClamped(double InA, double InB, double OutA, double OutB, double Value)
    {
        const double Pct = Clamp(GetRangePct(InA, InB, Value), 0.0, 1.0);
        return OutA + Pct * (OutB - OutA);
    }
    [[nodiscard]] static double GetMappedRangeValueUnclamped(double InA, double InB, double OutA, double OutB, double Value)
    {
        return OutA + GetRangePct(InA, InB, Value) * (OutB - OutA);
    }
    // The same with each range given as a 2D vector (X = start, Y = end).
    template <typename TRange>
        requires requires(const TRange& R) { R.X; R.Y; }
    [[nodiscard]] static double GetRangePct(const TRange& Range, double Value)
    {
        return GetRangePct(double(Range.X), double(Range.Y), Value);
    }
    template <typename TRange>
        requires requires(const TRange& R) { R.X; R.Y; }
    [[nodiscard]] static double GetMappedRangeValueClamped(const TRange& InRange, const TRange& OutRange, double Value)
    {
        return GetMappedRangeValueClamped(double(InRange.X), double(InRange.Y), double(OutRange.X), double(OutRange.Y), Value);
    }
    template <typename TRange>
        requires requires(const TRange& R) { R.X; R.Y; }
    [[nodiscard]] static double GetMappedRangeValueUnclamped(const TRange& InRange, const TRange& OutRange, double Value)
    {
        return GetMappedRangeValueUnclamped(double(InRange.X), double(InRange.Y), double(OutRange.X), double(OutRange.Y), Value);
    }

    // Moves Current toward Target by the share DeltaTime*Speed of the remaining distance, never past it.
    // Speed <= 0 jumps to Target.
    [[nodiscard]] static double FInterpTo(double Current, double Target, double DeltaTime, double InterpSpeed);
    // Moves Current toward Target by at most DeltaTime*Speed. Speed <= 0 jumps to Target.
    [[nodiscard]] static double FInterpConstantTo(double Current, double Target, double DeltaTime, double InterpSpeed);
    [[nodiscard]] static FVector VInterpTo(const FVector& Current, const FVector& Target, double DeltaTime, double InterpSpeed);
    [[nodiscard]] static FVector VInterpConstantTo(const FVector& Current, const FVector& Target, double DeltaTime, double InterpSpeed);
    // Rotator versions go the short way round on each axis; the result is normalized to (-180, 180].
    [[nodiscard]] static FRotator RInterpTo(const FRotator& Current, const FRotator& Target, double DeltaTime, double InterpSpeed);
    [[nodiscard]] static FRotator RInterpConstantTo(const FRotator& Current, const FRotator& Target, double DeltaTime, double InterpSpeed);

    // ---- Angles (degrees) ----------------------------------------------------------------------
    // Into [-180, 180]: 180 and -180 stay as they are, 540 -> 180, -540 -> -180.
    [[nodiscard]] static double UnwindDegrees(double A)
    {
        if (A > 180.0 || A < -180.0)
        {
            A = std::fmod(A, 360.0);
            while (A > 180.0)
                A -= 360.0;
            while (A < -180.0)
                A += 360.0;
        }
        return A;
    }
    [[nodiscard]] static float UnwindDegrees(float A) { return static_cast<float>(UnwindDegrees(double(A))); }
    [[nodiscard]] static double UnwindRadians(double A)
    {
        while (A > UE_PI)
            A -= UE_TWO_PI;
        while (A < -UE_PI)
            A += UE_TWO_PI;
        return A;
    }
    // Signed shortest turn from A1 to A2, in [-180, 180].
    [[nodiscard]] static double FindDeltaAngleDegrees(double A1, double A2) { return UnwindDegrees(A2 - A1); }
    [[nodiscard]] static double FindDeltaAngleRadians(double A1, double A2) { return UnwindRadians(A2 - A1); }
    // Keeps an angle inside the arc from MinDegrees to MaxDegrees (counter-clockwise from Min);
    // outside it, the nearer end of the arc. Result in (-180, 180].
    [[nodiscard]] static double ClampAngle(double AngleDegrees, double MinDegrees, double MaxDegrees);
    // Turns Current toward Desired by at most |DeltaRate| degrees, the shorter way round.
    // Result in [0, 360). DeltaRate 0 leaves Current; DeltaRate >= 360 gives Desired.
    [[nodiscard]] static double FixedTurn(double Current, double Desired, double DeltaRate);

    // ---- Random (process-wide, unseeded use) ---------------------------------------------------
    // The C runtime's rand(), as the game's formulas name it.
    [[nodiscard]] static int32 Rand() { return std::rand(); }
    // 15 bits of rand(): 0..32767. The game divides this by 32767.
    [[nodiscard]] static int32 Rand15() { return std::rand() & 0x7FFF; }
    static void RandInit(int32 Seed) { std::srand(static_cast<unsigned>(Seed)); }
    static void SRand(int32 Seed) { RandInit(Seed); }
    // Rand15() / 32767: in [0, 1], both ends included.
    [[nodiscard]] static float FRand() { return static_cast<float>(Rand15()) / 32767.f; }
    // Integer in [0, A - 1]; 0 when A <= 0.
    [[nodiscard]] static int32 RandHelper(int32 A) { return A > 0 ? Min(TruncToInt(FRand() * double(A)), A - 1) : 0; }
    // Integer in [Min, Max], both included.
    [[nodiscard]] static int32 RandRange(int32 MinValue, int32 MaxValue) { return MinValue + RandHelper(MaxValue - MinValue + 1); }
    [[nodiscard]] static float FRandRange(float MinValue, float MaxValue) { return MinValue + (MaxValue - MinValue) * FRand(); }
    [[nodiscard]] static double FRandRange(double MinValue, double MaxValue) { return MinValue + (MaxValue - MinValue) * FRand(); }
    template <typename A, typename B>
        requires(MixedArithmetic<A, B> || (std::is_integral_v<A> && std::is_integral_v<B>))
    [[nodiscard]] static TFloatOf<A, B> FRandRange(A MinValue, B MaxValue)
    {
        return FRandRange(TFloatOf<A, B>(MinValue), TFloatOf<A, B>(MaxValue));
    }
    [[nodiscard]] static bool RandBool() { return RandRange(0, 1) == 1; }
    // Uniform direction on the unit sphere.
    [[nodiscard]] static FVector VRand();
};
