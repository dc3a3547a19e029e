#pragma once
// The renderer's view and projection matrices. Row vectors (clip = world * View * Projection).
// View space: X right, Y up, Z forward (FMatrix::MakeView). Projections use reversed depth: the
// near plane maps to depth 1 and infinity (perspective) or the far plane (orthographic) to 0,
// which keeps precision at narrow fields of view over long distances. This is also the form of
// FSceneView::CustomProjection.

#include "Core/CoreTypes.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector2D.h"
#include "Render/SceneView.h"

#include <array>

struct FViewMatrices
{
    FMatrix View = FMatrix::Identity;
    FMatrix Projection = FMatrix::Identity;
    FMatrix ViewProjection = FMatrix::Identity;
    FVector ViewOrigin = FVector(0.0, 0.0, 0.0);
    // Frustum planes (a, b, c, d) with a*x + b*y + c*z + d >= 0 inside, in world space.
    std::array<std::array<double, 4>, 6> FrustumPlanes{};

    // True when the world-space sphere touches the frustum.
    [[nodiscard]] bool IntersectsSphere(const FVector& Centre, double Radius) const;
};

namespace ViewMatrices
{
// Infinite reversed-depth perspective; FovXDegrees across the width; Aspect = width / height.
[[nodiscard]] FMatrix MakePerspective(double FovXDegrees, double Aspect, double Near);
// Reversed-depth orthographic, Width x Height centimetres across, depth Near..Far.
[[nodiscard]] FMatrix MakeOrtho(double Width, double Height, double Near, double Far);
// The matrices of View drawn into a target of TargetWidth x TargetHeight pixels.
[[nodiscard]] FViewMatrices Compute(const FSceneView& View, int32 TargetWidth, int32 TargetHeight);
// Pixel position (origin top-left, Y down) of a world point; false when it is behind the camera.
bool ProjectWorldToScreen(const FViewMatrices& Matrices, int32 TargetWidth, int32 TargetHeight,
                          const FVector& WorldPosition, FVector2D& OutScreen);
// World-space origin and unit direction of the ray through a pixel.
void DeprojectScreenToWorld(const FViewMatrices& Matrices, int32 TargetWidth, int32 TargetHeight,
                            const FVector2D& Screen, FVector& OutOrigin, FVector& OutDirection);
}
