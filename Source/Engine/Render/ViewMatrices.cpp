/*
 * Builds the matrices and frustum planes for a camera view, and uses them to cull spheres and to
 * convert between world points and pixels. Compute comes first: the sphere test reads its planes,
 * and both conversions read its ViewProjection.
 */
#include "Render/ViewMatrices.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double DegToRad = 3.14159265358979323846 / 180.0;
}

// Rejects a sphere only when it lies wholly outside one plane: at signed distance -3 a radius of 5
// stays, a radius of 2 goes. A sphere just outside a corner can still pass. Planes are not unit
// length, hence the division by Len.
bool FViewMatrices::IntersectsSphere(const FVector& Centre, double Radius) const
{
    for (const auto& P : FrustumPlanes)
    {
        const double Len = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
        if (Len < 1e-12)
            continue;   // a degenerate plane (no far plane) bounds nothing
        if ((P[0] * Centre.X + P[1] * Centre.Y + P[2] * Centre.Z + P[3]) / Len < -Radius)
            return false;
    }
    return true;
}

namespace ViewMatrices
{
// Clip w becomes view Z and clip z the constant Near, so depth is Near / Z: with Near 10 it is 1
// at 10 cm and 0.1 at 100 cm. The clamp keeps the tangent finite and above zero.
FMatrix MakePerspective(double FovXDegrees, double Aspect, double Near)
{
    const double HalfFov = std::clamp(FovXDegrees, 0.001, 179.0) * 0.5 * DegToRad;
    const double SX = 1.0 / std::tan(HalfFov);
    const double SY = SX * std::max(Aspect, 1e-6);
    FMatrix M;
    M.M[0][0] = SX;
    M.M[1][1] = SY;
    M.M[2][3] = 1.0;
    M.M[3][2] = std::max(Near, 0.01);
    return M;
}

// Depth is (Far - Z) / (Far - Near): for 0..1000 it is 1 at 0, 0.75 at 250 and 0 at 1000.
FMatrix MakeOrtho(double Width, double Height, double Near, double Far)
{
    FMatrix M;
    M.M[0][0] = 2.0 / std::max(Width, 1e-6);
    M.M[1][1] = 2.0 / std::max(Height, 1e-6);
    const double Range = std::max(Far - Near, 1e-6);
    M.M[2][2] = -1.0 / Range;
    M.M[3][2] = Far / Range;
    M.M[3][3] = 1.0;
    return M;
}

FViewMatrices Compute(const FSceneView& View, int32 TargetWidth, int32 TargetHeight)
{
    FViewMatrices Out;
    Out.ViewOrigin = View.Location;
    Out.View = FMatrix::MakeView(View.Location, View.Rotation);
    const double Aspect = View.AspectRatio > 0.0f ? View.AspectRatio
                                                  : double(std::max(TargetWidth, 1)) / double(std::max(TargetHeight, 1));
    // A custom projection wins over OrthoWidth and is used as it stands, without Aspect.
    if (View.bUseCustomProjection)
        Out.Projection = View.CustomProjection;
    else if (View.OrthoWidth > 0.0f)
        Out.Projection = MakeOrtho(View.OrthoWidth, View.OrthoWidth / Aspect, 0.0, View.OrthoFarPlane);
    else
        Out.Projection = MakePerspective(View.FOV, Aspect, View.NearClipPlane);
    Out.ViewProjection = Out.View * Out.Projection;

    // Planes from the columns of the row-vector matrix: -w <= x, y <= w and 0 <= z <= w.
    const auto& M = Out.ViewProjection.M;
    // With row vectors, each clip component is the point's dot product with one column, so w + x
    // >= 0 becomes the plane C3 + C0.
    auto Column = [&](int32 C) { return std::array<double, 4>{M[0][C], M[1][C], M[2][C], M[3][C]}; };
    const auto C0 = Column(0), C1 = Column(1), C2 = Column(2), C3 = Column(3);
    for (int32 I = 0; I < 4; ++I)
    {
        Out.FrustumPlanes[0][I] = C3[I] + C0[I];
        Out.FrustumPlanes[1][I] = C3[I] - C0[I];
        Out.FrustumPlanes[2][I] = C3[I] + C1[I];
        Out.FrustumPlanes[3][I] = C3[I] - C1[I];
        Out.FrustumPlanes[4][I] = C3[I] - C2[I];   // near (depth 1)
        Out.FrustumPlanes[5][I] = C2[I];           // far (depth 0); degenerate when infinite
    }
    return Out;
}

bool ProjectWorldToScreen(const FViewMatrices& Matrices, int32 TargetWidth, int32 TargetHeight,
                          const FVector& WorldPosition, FVector2D& OutScreen)
{
    const auto Clip = Matrices.ViewProjection.TransformVector4(WorldPosition.X, WorldPosition.Y, WorldPosition.Z, 1.0);
    if (Clip[3] <= 1e-9)
        return false;
    const double NX = Clip[0] / Clip[3], NY = Clip[1] / Clip[3];
    // Maps -1..1 to pixels and flips Y: on a 1920 wide target NX = 0 gives 960. Points beyond the
    // sides still return true, with a pixel outside the target.
    OutScreen = FVector2D((NX * 0.5 + 0.5) * TargetWidth, (0.5 - NY * 0.5) * TargetHeight);
    return true;
}

void DeprojectScreenToWorld(const FViewMatrices& Matrices, int32 TargetWidth, int32 TargetHeight,
                            const FVector2D& Screen, FVector& OutOrigin, FVector& OutDirection)
{
    const double NX = Screen.X / std::max(TargetWidth, 1) * 2.0 - 1.0;
    const double NY = 1.0 - Screen.Y / std::max(TargetHeight, 1) * 2.0;
    const FMatrix Inverse = Matrices.ViewProjection.Inverse();
    auto Unproject = [&](double Depth) {
        const auto P = Inverse.TransformVector4(NX, NY, Depth, 1.0);
        return FVector(P[0] / P[3], P[1] / P[3], P[2] / P[3]);
    };
    const FVector Near = Unproject(1.0);
    // Depth 0 is infinitely far in the default perspective and would divide by zero, so a middle
    // depth gives the second point on the ray.
    const FVector Far = Unproject(0.5);
    OutOrigin = Near;
    OutDirection = (Far - Near).GetSafeNormal();
}
}
