#pragma once
// The shape of one claw arm: a straight arm standing up from its base, bent at four joints in the
// vertical plane that points along Yaw. Joint angles are radians (positive bends toward Yaw), At
// and Radius are cm along the arm from its base (Radius: half length of the smooth bend zone).
// The arm's material bends its mesh by the same rule (FMorvekClawMath::ArmPoint).

#include "CoreMinimal.h"

#include <array>

struct FMorvekClawJoint
{
    double At = 0.0;
    double Angle = 0.0;
    double Radius = 100.0;
};

struct FMorvekClawPose
{
    float BaseZ = -1500.0f;   // world height of the base point, cm
    float Yaw = 0.0f;         // degrees
    std::array<FMorvekClawJoint, 4> Joints;
};

namespace FMorvekClawMath
{
// The point at distance Along from the base, Across to the side (right of Yaw) and Off away from
// the axis in the bend plane (toward Yaw while unbent), for an arm based at (BaseX, BaseY).
[[nodiscard]] FVector ArmPoint(double BaseX, double BaseY, const FMorvekClawPose& Pose, double Along, double Across, double Off);
// Linear blend; the yaw takes the short way round.
[[nodiscard]] FMorvekClawPose Lerp(const FMorvekClawPose& A, const FMorvekClawPose& B, float T);
// (3 - 2x) x^2 of x clamped to 0..1.
[[nodiscard]] float Smooth(float X);
}
