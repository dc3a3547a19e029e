/*
 * Computes where points of a bent claw arm lie, bounds the bent mesh and blends poses. ArmPoint is
 * the core: it bends a point in the arm's own plane, then turns that plane to the yaw and places
 * it at the base. RingReaches reduces a mesh to one reach per height; that needs no pose, so its
 * result can be reused while BentSphere runs ArmPoint on each ring's axis point for the current
 * pose.
 */
#include "Arena/MorvekClawPose.h"

#include "Core/Math/MathUtility.h"
#include "Render/MeshData.h"

#include <algorithm>
#include <cmath>

namespace FMorvekClawMath
{
FVector ArmPoint(double BaseX, double BaseY, const FMorvekClawPose& Pose, double Along, double Across, double Off)
{
    double U = Along;
    double V = Off;
    // Joints go from last to first, so a bend near the base carries the part beyond it, already
    // bent. The weight uses the unbent Along, never the moving U.
    for (int32 J = 3; J >= 0; --J)
    {
        const FMorvekClawJoint& Joint = Pose.Joints[size_t(J)];
        double W;
        // With a Radius of 0 one of these two tests always holds, so the division below is not
        // reached.
        if (Along < Joint.At - Joint.Radius)
            W = 0.0;
        else if (Along >= Joint.At + Joint.Radius)
            W = 1.0;
        else
        {
            const double T = (Along - (Joint.At - Joint.Radius)) / (2.0 * Joint.Radius);
            W = (3.0 - 2.0 * T) * T * T;
        }
        const double A = W * Joint.Angle;
        const double C = std::cos(A);
        const double S = std::sin(A);
        // Du keeps the old U, which V still needs after U is overwritten. With At 100, Along 300,
        // Off 0 and a full quarter turn, Du is 200 and the point lands at U 100, V 200.
        const double Du = U - Joint.At;
        U = Joint.At + C * Du - S * V;
        V = S * Du + C * V;
    }
    const double Q = double(Pose.Yaw) * UE_PI / 180.0;
    return FVector(BaseX + V * std::cos(Q) + Across * std::sin(Q),
                   BaseY + V * std::sin(Q) - Across * std::cos(Q),
                   double(Pose.BaseZ) + U);
}

std::vector<FVector2D> RingReaches(const FMeshData& Mesh, const FMeshMapping& Mapping)
{
    std::vector<std::pair<float, double>> Points;
    Points.reserve(Mesh.Positions.size());
    for (const FVector3f& P : Mesh.Positions)
        Points.emplace_back(P.Z, std::hypot(double(P.X), double(P.Y)) * Mapping.CrossScale);
    // Sorting brings equal z values together, so comparing with the last ring is enough. X stays
    // in mesh units; only the reach is in cm.
    std::sort(Points.begin(), Points.end());
    std::vector<FVector2D> Rings;
    for (const auto& [Z, Reach] : Points)
        if (Rings.empty() || Rings.back().X != double(Z))
            Rings.emplace_back(double(Z), Reach);
        else
            Rings.back().Y = std::max(Rings.back().Y, Reach);
    return Rings;
}

void BentSphere(double BaseX, double BaseY, const FMorvekClawPose& Pose, const std::vector<FVector2D>& Rings, const FMeshMapping& Mapping,
                FVector& OutCentre, double& OutRadius)
{
    OutCentre = FVector(BaseX, BaseY, double(Pose.BaseZ));
    OutRadius = 0.0;
    if (Rings.empty())
        return;
    std::vector<FVector> Axis(Rings.size());
    FVector Min(1e300, 1e300, 1e300), Max(-1e300, -1e300, -1e300);
    for (size_t I = 0; I < Rings.size(); ++I)
    {
        Axis[I] = ArmPoint(BaseX, BaseY, Pose, (Mapping.BaseAlong - Rings[I].X) * Mapping.AlongScale, 0.0, 0.0);
        const FVector Reach(Rings[I].Y);
        Min = Min.ComponentMin(Axis[I] - Reach);
        Max = Max.ComponentMax(Axis[I] + Reach);
    }
    // The box only picks the centre. The radius is then measured from it to each ring's far side,
    // so the sphere holds them all.
    OutCentre = (Min + Max) * 0.5;
    for (size_t I = 0; I < Rings.size(); ++I)
        OutRadius = std::max(OutRadius, (Axis[I] - OutCentre).Size() + Rings[I].Y);
    // The shader bends in single precision (about 1e-7 of the arm's reach a step); 4 cm covers it.
    OutRadius += 4.0;
}

FMorvekClawPose Lerp(const FMorvekClawPose& A, const FMorvekClawPose& B, float T)
{
    FMorvekClawPose Out;
    Out.BaseZ = A.BaseZ + T * (B.BaseZ - A.BaseZ);
    // fmod keeps the sign of its input, hence the correction. From 170 to -170: -340 + 180 = -160,
    // then 200, so the turn is +20 and ends at 190; the yaw is not wrapped back. Exactly opposite
    // yaws turn by -180.
    float D = std::fmod(B.Yaw - A.Yaw + 180.0f, 360.0f);
    if (D < 0.0f)
        D += 360.0f;
    Out.Yaw = A.Yaw + T * (D - 180.0f);
    for (size_t J = 0; J < Out.Joints.size(); ++J)
    {
        Out.Joints[J].At = A.Joints[J].At + T * (B.Joints[J].At - A.Joints[J].At);
        Out.Joints[J].Angle = A.Joints[J].Angle + T * (B.Joints[J].Angle - A.Joints[J].Angle);
        Out.Joints[J].Radius = A.Joints[J].Radius + T * (B.Joints[J].Radius - A.Joints[J].Radius);
    }
    return Out;
}

float Smooth(float X)
{
    X = std::clamp(X, 0.0f, 1.0f);
    return (3.0f - 2.0f * X) * X * X;
}
}
