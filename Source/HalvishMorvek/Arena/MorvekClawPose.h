#pragma once
// The shape of one claw arm: a straight arm standing up from its base, bent at four joints in the
// vertical plane that points along Yaw. Joint angles are radians (positive bends toward Yaw), At
// and Radius are cm along the arm from its base (Radius: half length of the smooth bend zone).
// The arm's material bends its mesh by the same rule (FMorvekClawMath::ArmPoint).

#include "CoreMinimal.h"

#include <array>
#include <vector>

struct FMeshData;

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
// How the arm's material maps its mesh: along the arm S = (BaseAlong - z) * AlongScale cm, and x
// (off) and y (across) times CrossScale cm (the material's Dim parameter).
struct FMeshMapping
{
    double BaseAlong = 0.0;
    double AlongScale = 1.0;
    double CrossScale = 1.0;
};
// Each distinct z of the mesh's vertices (X) with the farthest its vertices there lie from the
// axis (Y, cm, after the mapping). A bend moves all vertices at one z rigidly, so each stays
// that far from the bent axis point: these rings bound the bent mesh exactly.
[[nodiscard]] std::vector<FVector2D> RingReaches(const FMeshData& Mesh, const FMeshMapping& Mapping);
// A world sphere holding every vertex of the mesh (given by its rings) as the material bends
// it in Pose, with a few cm to spare for the shader's single-precision maths.
void BentSphere(double BaseX, double BaseY, const FMorvekClawPose& Pose, const std::vector<FVector2D>& Rings, const FMeshMapping& Mapping,
                FVector& OutCentre, double& OutRadius);
// Linear blend; the yaw takes the short way round.
[[nodiscard]] FMorvekClawPose Lerp(const FMorvekClawPose& A, const FMorvekClawPose& B, float T);
// (3 - 2x) x^2 of x clamped to 0..1.
[[nodiscard]] float Smooth(float X);
}
