/*
 * Supplies two-component vector arithmetic as a header-only value type, with the plain component
 * arithmetic usable at compile time. Binary operators return new values, while the compound
 * operators and Normalize change the object in place. The normalizing and clamping methods test
 * the squared length first, so they take a square root only for a vector they are about to
 * rescale. The shared constants are declared inside the struct and defined after it.
 */
#pragma once
// TVector2<T>: the 2D vector behind FVector2D (double) and FVector2f (float).
// Used for screen and overlay space (x right, y down) as well as world XY.

#include "Core/Math/MathUtility.h"
#include "Core/Strings.h"

template <std::floating_point T>
struct TVector2
{
    T X = T(0);
    T Y = T(0);

    constexpr TVector2() = default;
    constexpr TVector2(T InX, T InY) : X(InX), Y(InY) {}
    // Explicit, so a bare number is not silently turned into a vector; TVector2(2) gives (2, 2).
    explicit constexpr TVector2(T InF) : X(InF), Y(InF) {}
    // Between precisions the conversion is spelled out.
    template <std::floating_point U>
        requires(!std::is_same_v<T, U>)
    explicit constexpr TVector2(const TVector2<U>& V) : X(static_cast<T>(V.X)), Y(static_cast<T>(V.Y)) {}
    // The X and Y of a 3D vector (FVector, FVector3f); Z is dropped.
    template <typename V>
        requires requires(const V& In) { In.X; In.Y; In.Z; }
    // TVector2 itself has no Z, so the constraint keeps this overload from competing with the copy
    // and precision conversions.
    explicit constexpr TVector2(const V& In) : X(static_cast<T>(In.X)), Y(static_cast<T>(In.Y)) {}

    static const TVector2 ZeroVector;
    static const TVector2 UnitVector;
    static const TVector2 UnitX;
    static const TVector2 UnitY;

    [[nodiscard]] constexpr TVector2 operator+(const TVector2& V) const { return {X + V.X, Y + V.Y}; }
    [[nodiscard]] constexpr TVector2 operator-(const TVector2& V) const { return {X - V.X, Y - V.Y}; }
    [[nodiscard]] constexpr TVector2 operator*(const TVector2& V) const { return {X * V.X, Y * V.Y}; }
    // Divides per component without a check; on IEEE floats a zero component in V gives infinity
    // or NaN on that axis.
    [[nodiscard]] constexpr TVector2 operator/(const TVector2& V) const { return {X / V.X, Y / V.Y}; }
    [[nodiscard]] constexpr TVector2 operator*(T S) const { return {X * S, Y * S}; }
    [[nodiscard]] constexpr TVector2 operator/(T S) const { return {X / S, Y / S}; }
    [[nodiscard]] constexpr TVector2 operator+(T S) const { return {X + S, Y + S}; }
    [[nodiscard]] constexpr TVector2 operator-(T S) const { return {X - S, Y - S}; }
    [[nodiscard]] constexpr TVector2 operator-() const { return {-X, -Y}; }
    // Defined as a friend inside the struct, so T is already fixed and 2 * V converts the int to T
    // instead of failing deduction.
    [[nodiscard]] friend constexpr TVector2 operator*(T S, const TVector2& V) { return {V.X * S, V.Y * S}; }
    constexpr TVector2& operator+=(const TVector2& V) { X += V.X; Y += V.Y; return *this; }
    constexpr TVector2& operator-=(const TVector2& V) { X -= V.X; Y -= V.Y; return *this; }
    constexpr TVector2& operator*=(const TVector2& V) { X *= V.X; Y *= V.Y; return *this; }
    constexpr TVector2& operator/=(const TVector2& V) { X /= V.X; Y /= V.Y; return *this; }
    constexpr TVector2& operator*=(T S) { X *= S; Y *= S; return *this; }
    constexpr TVector2& operator/=(T S) { X /= S; Y /= S; return *this; }
    // Exact comparison per component: 0 equals -0, and a vector holding NaN does not equal itself.
    // Use Equals for computed values.
    [[nodiscard]] constexpr bool operator==(const TVector2& V) const = default;
    // There is no range check: 0 selects X and any other index selects Y.
    [[nodiscard]] constexpr T& operator[](int32 I) { return I == 0 ? X : Y; }
    [[nodiscard]] constexpr T operator[](int32 I) const { return I == 0 ? X : Y; }

    // Dot product.
    [[nodiscard]] constexpr T operator|(const TVector2& V) const { return X * V.X + Y * V.Y; }
    // 2D cross product (Z of the 3D cross): X*V.Y - Y*V.X.
    [[nodiscard]] constexpr T operator^(const TVector2& V) const { return X * V.Y - Y * V.X; }
    [[nodiscard]] static constexpr T DotProduct(const TVector2& A, const TVector2& B) { return A | B; }
    // The sign gives the turn from A to B: UnitX with UnitY gives 1, swapping them gives -1, and
    // parallel vectors give 0.
    [[nodiscard]] static constexpr T CrossProduct(const TVector2& A, const TVector2& B) { return A ^ B; }

    [[nodiscard]] T Size() const { return std::sqrt(X * X + Y * Y); }
    [[nodiscard]] T Length() const { return Size(); }
    [[nodiscard]] constexpr T SizeSquared() const { return X * X + Y * Y; }
    [[nodiscard]] constexpr T SquaredLength() const { return SizeSquared(); }
    [[nodiscard]] static T Distance(const TVector2& A, const TVector2& B) { return (B - A).Size(); }
    // Saves the square root when only comparing, but the limit must be squared too: (0, 0) to (3,
    // 4) gives 25, within a radius of 6 because 25 < 36.
    [[nodiscard]] static constexpr T DistSquared(const TVector2& A, const TVector2& B) { return (B - A).SizeSquared(); }

    // Unit vector, or zero when the squared length is below Tolerance.
    [[nodiscard]] TVector2 GetSafeNormal(T Tolerance = T(UE_SMALL_NUMBER)) const
    {
        // Tolerance is held against the squared length, so 0.01 zeroes vectors shorter than 0.1.
        // Keep it above zero, so that a zero vector returns before the division.
        const T SquareSum = SizeSquared();
        if (SquareSum < Tolerance)
            return ZeroVector;
        // For (3, 4) the squared length is 25, the factor 1 / 5 = 0.2, and the result (0.6, 0.8).
        return *this * (T(1) / std::sqrt(SquareSum));
    }
    // Normalizes in place; a vector too short is zeroed (unlike FVector::Normalize) and false is returned.
    bool Normalize(T Tolerance = T(UE_SMALL_NUMBER))
    {
        // The test below is strict, so a zero vector fails it even with a Tolerance of 0, and a
        // NaN sum also ends as the zero vector.
        const T SquareSum = SizeSquared();
        if (SquareSum > Tolerance)
        {
            *this *= T(1) / std::sqrt(SquareSum);
            return true;
        }
        *this = ZeroVector;
        return false;
    }
    [[nodiscard]] bool IsNearlyZero(T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
    {
        // Each axis is tested alone, so the accepted region is a square: with a Tolerance of 1,
        // (1, 1) passes although its length is about 1.41.
        return std::fabs(X) <= Tolerance && std::fabs(Y) <= Tolerance;
    }
    [[nodiscard]] constexpr bool IsZero() const { return X == T(0) && Y == T(0); }
    [[nodiscard]] bool Equals(const TVector2& V, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
    {
        return std::fabs(X - V.X) <= Tolerance && std::fabs(Y - V.Y) <= Tolerance;
    }
    // Infinity counts as well as NaN, since the test is for any component that is not finite.
    [[nodiscard]] bool ContainsNaN() const { return !std::isfinite(X) || !std::isfinite(Y); }

    [[nodiscard]] constexpr T GetMax() const { return FMath::Max(X, Y); }
    [[nodiscard]] constexpr T GetMin() const { return FMath::Min(X, Y); }
    [[nodiscard]] constexpr T GetAbsMax() const { return FMath::Max(FMath::Abs(X), FMath::Abs(Y)); }
    [[nodiscard]] constexpr TVector2 GetAbs() const { return {FMath::Abs(X), FMath::Abs(Y)}; }
    [[nodiscard]] constexpr TVector2 ComponentMin(const TVector2& V) const { return {FMath::Min(X, V.X), FMath::Min(Y, V.Y)}; }
    [[nodiscard]] constexpr TVector2 ComponentMax(const TVector2& V) const { return {FMath::Max(X, V.X), FMath::Max(Y, V.Y)}; }
    [[nodiscard]] constexpr TVector2 ClampAxes(T Lo, T Hi) const { return {FMath::Clamp(X, Lo, Hi), FMath::Clamp(Y, Lo, Hi)}; }
    [[nodiscard]] TVector2 GetClampedToMaxSize(T MaxSize) const
    {
        // Also catches a negative MaxSize, whose square would otherwise look like a valid limit
        // (-5 squares to 25).
        if (MaxSize < T(UE_KINDA_SMALL_NUMBER))
            return ZeroVector;
        const T SquareSum = SizeSquared();
        // Squares are compared so that short vectors skip the root. For (6, 8) and a MaxSize of 5,
        // 100 > 25, the factor is 5 / 10 = 0.5 and the result (3, 4).
        if (SquareSum > MaxSize * MaxSize)
            return *this * (MaxSize / std::sqrt(SquareSum));
        return *this;
    }
    // Rotated by AngleDegrees, turning +X toward +Y.
    [[nodiscard]] TVector2 GetRotated(T AngleDegrees) const
    {
        // The standard sine and cosine take radians. At 90 degrees S is 1 and C almost 0, so (1,
        // 0) becomes about (0, 1); with y down that looks clockwise.
        const T R = FMath::DegreesToRadians(AngleDegrees);
        const T S = std::sin(R), C = std::cos(R);
        return {C * X - S * Y, S * X + C * Y};
    }

    // Rounds to three decimals, so the text does not carry the full value.
    [[nodiscard]] FString ToString() const { return Printf("X=%3.3f Y=%3.3f", double(X), double(Y)); }
};

// The constants are defined here because the struct is incomplete inside its own body and cannot
// hold constexpr members of its own type; inline lets several source files include them.
template <std::floating_point T> inline constexpr TVector2<T> TVector2<T>::ZeroVector{T(0), T(0)};
// Both components are 1, so its length is about 1.414; it is not a normalized direction.
template <std::floating_point T> inline constexpr TVector2<T> TVector2<T>::UnitVector{T(1), T(1)};
template <std::floating_point T> inline constexpr TVector2<T> TVector2<T>::UnitX{T(1), T(0)};
template <std::floating_point T> inline constexpr TVector2<T> TVector2<T>::UnitY{T(0), T(1)};
