#pragma once
// FRotator: orientation as (Pitch, Yaw, Roll) in degrees, applied roll first, then pitch, then yaw.
//   Yaw   turns +X toward +Y about +Z (yaw 90 looks along +Y, yaw -90 along -Y).
//   Pitch lifts +X toward +Z (pitch 90 looks straight up).
//   Roll  turns +Z toward +Y about the forward axis (roll 90 drops the right side).
// The rotation of a vector v is v * Roll * Pitch * Yaw with row vectors; Vector() is the rotated +X.

#include "Core/Math/Vector.h"

struct FQuat;

struct FRotator
{
    double Pitch = 0.0;
    double Yaw = 0.0;
    double Roll = 0.0;

    constexpr FRotator() = default;
    constexpr FRotator(double InPitch, double InYaw, double InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
    explicit constexpr FRotator(double InF) : Pitch(InF), Yaw(InF), Roll(InF) {}
    explicit FRotator(const FQuat& Q);

    static const FRotator ZeroRotator;

    [[nodiscard]] constexpr FRotator operator+(const FRotator& R) const { return {Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll}; }
    [[nodiscard]] constexpr FRotator operator-(const FRotator& R) const { return {Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll}; }
    [[nodiscard]] constexpr FRotator operator*(double S) const { return {Pitch * S, Yaw * S, Roll * S}; }
    [[nodiscard]] constexpr FRotator operator-() const { return {-Pitch, -Yaw, -Roll}; }
    [[nodiscard]] friend constexpr FRotator operator*(double S, const FRotator& R) { return R * S; }
    constexpr FRotator& operator+=(const FRotator& R) { Pitch += R.Pitch; Yaw += R.Yaw; Roll += R.Roll; return *this; }
    constexpr FRotator& operator-=(const FRotator& R) { Pitch -= R.Pitch; Yaw -= R.Yaw; Roll -= R.Roll; return *this; }
    constexpr FRotator& operator*=(double S) { Pitch *= S; Yaw *= S; Roll *= S; return *this; }
    [[nodiscard]] constexpr bool operator==(const FRotator& R) const = default;

    constexpr FRotator& Add(double DeltaPitch, double DeltaYaw, double DeltaRoll)
    {
        Pitch += DeltaPitch;
        Yaw += DeltaYaw;
        Roll += DeltaRoll;
        return *this;
    }

    // ---- Axis helpers --------------------------------------------------------------------------
    // Into [0, 360).
    [[nodiscard]] static double ClampAxis(double Angle)
    {
        Angle = std::fmod(Angle, 360.0);
        if (Angle < 0.0)
            Angle += 360.0;
        return Angle >= 360.0 ? 0.0 : Angle;
    }
    // Into (-180, 180]: -180 becomes 180.
    [[nodiscard]] static double NormalizeAxis(double Angle)
    {
        Angle = ClampAxis(Angle);
        if (Angle > 180.0)
            Angle -= 360.0;
        return Angle;
    }

    // Every axis in (-180, 180].
    [[nodiscard]] FRotator GetNormalized() const { return {NormalizeAxis(Pitch), NormalizeAxis(Yaw), NormalizeAxis(Roll)}; }
    void Normalize() { *this = GetNormalized(); }
    // Every axis in [0, 360).
    [[nodiscard]] FRotator GetDenormalized() const { return {ClampAxis(Pitch), ClampAxis(Yaw), ClampAxis(Roll)}; }
    [[nodiscard]] FRotator Clamp() const { return GetDenormalized(); }

    // Same rotation within Tolerance degrees per axis, comparing angles modulo 360.
    [[nodiscard]] bool Equals(const FRotator& R, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return std::fabs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance && std::fabs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance &&
            std::fabs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
    }
    [[nodiscard]] bool IsNearlyZero(double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return std::fabs(NormalizeAxis(Pitch)) <= Tolerance && std::fabs(NormalizeAxis(Yaw)) <= Tolerance &&
            std::fabs(NormalizeAxis(Roll)) <= Tolerance;
    }
    [[nodiscard]] bool IsZero() const { return ClampAxis(Pitch) == 0.0 && ClampAxis(Yaw) == 0.0 && ClampAxis(Roll) == 0.0; }
    [[nodiscard]] bool ContainsNaN() const { return !std::isfinite(Pitch) || !std::isfinite(Yaw) || !std::isfinite(Roll); }

    // ---- Conversions ---------------------------------------------------------------------------
    // Unit vector this rotation looks along: (cos P cos Y, cos P sin Y, sin P).
    [[nodiscard]] FVector Vector() const;
    [[nodiscard]] FQuat Quaternion() const;
    // Euler as (Roll, Pitch, Yaw).
    [[nodiscard]] constexpr FVector Euler() const { return {Roll, Pitch, Yaw}; }
    [[nodiscard]] static constexpr FRotator MakeFromEuler(const FVector& Euler) { return {Euler.Y, Euler.Z, Euler.X}; }
    // Rotates V from this rotation's local frame into the world.
    [[nodiscard]] FVector RotateVector(const FVector& V) const;
    // Rotates V from the world into this rotation's local frame.
    [[nodiscard]] FVector UnrotateVector(const FVector& V) const;
    // The opposite rotation, as a rotator.
    [[nodiscard]] FRotator GetInverse() const;

    [[nodiscard]] FString ToString() const { return Printf("P=%f Y=%f R=%f", Pitch, Yaw, Roll); }
};

inline constexpr FRotator FRotator::ZeroRotator{0.0, 0.0, 0.0};
