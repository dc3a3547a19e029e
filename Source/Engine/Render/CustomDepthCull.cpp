#include "Render/CustomDepthCull.h"

#include "Render/MaterialDefinition.h"
#include "Render/MeshData.h"
#include "Render/RenderScene.h"
#include "Render/SceneDrawList.h"
#include "Render/ViewMatrices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
struct FRange
{
    double Near = 0.0, Far = 0.0;
};

// How far a draw reaches from the camera, as a linear function of world position that grows
// away from it: clip w in perspective (the view depth), minus clip z in an orthographic view
// (reversed depth). A static mesh whose material leaves its vertices alone is held by its
// transformed bounds box; anything else by the draw's sphere.
FRange DepthRange(const FMeshDrawItem& Item, const FViewMatrices& Matrices)
{
    const auto& VP = Matrices.ViewProjection.M;
    const int32 Column = Matrices.Projection.M[3][3] == 0.0 ? 3 : 2;
    const double Sign = Column == 3 ? 1.0 : -1.0;
    const FVector Gradient(VP[0][Column] * Sign, VP[1][Column] * Sign, VP[2][Column] * Sign);
    const auto At = [&](const FVector& P) { return FVector::DotProduct(Gradient, P) + VP[3][Column] * Sign; };
    const FPrimitiveDesc& Desc = Item.Info->Desc;
    if (Desc.Kind == EPrimitiveKind::StaticMesh && Desc.Mesh && Item.Definition && Item.Definition->VertexSource.empty())
    {
        const FMeshBounds& Bounds = Desc.Mesh->Bounds;
        const FMatrix& M = Desc.LocalToWorld;
        const double Centre = At(M.TransformPosition(Bounds.Origin));
        double Reach = 0.0;
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            const FVector Edge = FVector(M.M[Axis][0], M.M[Axis][1], M.M[Axis][2]) * Bounds.BoxExtent[Axis];
            Reach += std::abs(FVector::DotProduct(Gradient, Edge));
        }
        return {Centre - Reach, Centre + Reach};
    }
    const double Centre = At(Item.BoundsCentre), Reach = Item.BoundsRadius * Gradient.Size();
    return {Centre - Reach, Centre + Reach};
}
}

namespace CustomDepthCull
{
std::vector<bool> PickDraws(const std::vector<const FMeshDrawItem*>& Items, const FViewMatrices& Matrices)
{
    std::vector<bool> Picked(Items.size(), true);
    std::vector<FRange> Ranges(Items.size());
    double FarthestShown = -std::numeric_limits<double>::infinity();
    for (size_t I = 0; I < Items.size(); ++I)
    {
        Ranges[I] = DepthRange(*Items[I], Matrices);
        if (!Items[I]->Info->Desc.bCustomDepthOnlyHides)
            FarthestShown = std::max(FarthestShown, Ranges[I].Far);
    }
    // With nothing else in custom depth there is nothing to hide; else a margin well above the
    // rounding of the depths the rasteriser compares.
    const bool bAnyShown = FarthestShown > -std::numeric_limits<double>::infinity();
    const double Limit = bAnyShown ? FarthestShown + 1e-5 * std::max(std::abs(FarthestShown), 1.0) : FarthestShown;
    for (size_t I = 0; I < Items.size(); ++I)
        if (Items[I]->Info->Desc.bCustomDepthOnlyHides)
            Picked[I] = !(Ranges[I].Near > Limit);
    return Picked;
}
}
