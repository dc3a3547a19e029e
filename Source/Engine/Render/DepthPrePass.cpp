#include "Render/DepthPrePass.h"

#include "Render/MaterialDefinition.h"
#include "Render/MeshData.h"
#include "Render/RenderScene.h"
#include "Render/SceneDrawList.h"
#include "Render/ViewMatrices.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// The radius of the sphere around the transformed bounds box: tighter than the bounds sphere
// times the largest axis scale for a flattened mesh (a quad keeps its unit normal axis).
double BoxRadius(const FMeshBounds& Bounds, const FMatrix& M)
{
    const FVector X = FVector(M.M[0][0], M.M[0][1], M.M[0][2]) * Bounds.BoxExtent.X;
    const FVector Y = FVector(M.M[1][0], M.M[1][1], M.M[1][2]) * Bounds.BoxExtent.Y;
    const FVector Z = FVector(M.M[2][0], M.M[2][1], M.M[2][2]) * Bounds.BoxExtent.Z;
    double Max = 0.0;
    for (const FVector& Corner : {X + Y + Z, X + Y - Z, X - Y + Z, X - Y - Z})
        Max = std::max(Max, Corner.Size());
    return Max;
}

double ItemShare(const FMeshDrawItem& Item, const FViewMatrices& Matrices)
{
    const FPrimitiveSceneInfo& Info = *Item.Info;
    const FPrimitiveDesc& Desc = Info.Desc;
    // Skinned and dynamic meshes move past their mesh bounds: their draw's sphere is what holds them.
    if (!Desc.Mesh || (Desc.Kind != EPrimitiveKind::StaticMesh && Desc.Kind != EPrimitiveKind::InstancedMesh))
        return DepthPrePass::ScreenShare(Matrices, Item.GeometryCentre, Item.GeometryRadius);
    const FMeshBounds& Bounds = Desc.Mesh->Bounds;
    if (Desc.Kind == EPrimitiveKind::StaticMesh)
        return DepthPrePass::ScreenShare(Matrices, Desc.LocalToWorld.TransformPosition(Bounds.Origin),
                                         BoxRadius(Bounds, Desc.LocalToWorld));
    // The draw's sphere holds every instance and so often the camera: count each instance.
    double Sum = 0.0;
    for (const FMeshInstance& Instance : Info.Instances)
    {
        if (SceneDrawList::IsInstanceParked(Instance.Transform))
            continue;
        const FMatrix World = Instance.Transform * Desc.LocalToWorld;
        const FVector Centre = World.TransformPosition(Bounds.Origin);
        const double Radius = BoxRadius(Bounds, World);
        if (Matrices.IntersectsSphere(Centre, Radius))
            Sum += DepthPrePass::ScreenShare(Matrices, Centre, Radius);
    }
    return Sum;
}
}

namespace DepthPrePass
{
bool CanDraw(const FMeshDrawItem& Item)
{
    return Item.Pass == EMeshDrawPass::Opaque && Item.Definition && !Item.Definition->IsTranslucent() &&
           !Item.Definition->DepthNeedsBody();
}

double ScreenShare(const FViewMatrices& Matrices, const FVector& Centre, double Radius)
{
    const auto& VP = Matrices.ViewProjection.M;
    const auto& P = Matrices.Projection.M;
    // Clip w: the view depth in perspective, 1 in an orthographic view.
    const double W = Centre.X * VP[0][3] + Centre.Y * VP[1][3] + Centre.Z * VP[2][3] + VP[3][3];
    double Distance = 1.0;
    if (P[3][3] == 0.0)
    {
        if (W <= Radius)
            return 1.0;
        Distance = std::sqrt(W * W - Radius * Radius);   // tangent of the sphere's half angle is R / this
    }
    // An ellipse of these half axes in normalised device units, where the view is 2 x 2.
    const double HalfX = Radius * std::abs(P[0][0]) / Distance;
    const double HalfY = Radius * std::abs(P[1][1]) / Distance;
    return std::min(1.0, std::numbers::pi * HalfX * HalfY / 4.0);
}

double ExpectedDepthComplexity(const FViewDrawList& List, const FViewMatrices& Matrices, double StopAt)
{
    double Sum = 0.0;
    for (const FMeshDrawItem& Item : List.Items)
    {
        if (Sum >= StopAt)
            break;
        if (CanDraw(Item) && Item.Info)
            Sum += ItemShare(Item, Matrices);
    }
    return Sum;
}

std::vector<bool> PickDraws(const FViewDrawList& List, const FViewMatrices& Matrices)
{
    std::vector<bool> Picked(List.Items.size(), false);
    if (ExpectedDepthComplexity(List, Matrices, MinDepthComplexity) < MinDepthComplexity)
        return Picked;
    for (size_t I = 0; I < List.Items.size(); ++I)
        Picked[I] = CanDraw(List.Items[I]);
    return Picked;
}
}
