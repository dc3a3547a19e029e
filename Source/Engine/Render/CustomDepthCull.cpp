#include "Render/CustomDepthCull.h"

#include "Render/MaterialDefinition.h"
#include "Render/MeshData.h"
#include "Render/RenderScene.h"
#include "Render/SceneDrawList.h"
#include "Render/ViewMatrices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
// A draw's bounds as a box: centre and three half axes. A static mesh whose material leaves its
// vertices alone is held by its transformed bounds box; anything else by the box round the
// draw's sphere.
struct FBox
{
    FVector Centre;
    std::array<FVector, 3> Axes;
};

FBox BoundsBox(const FMeshDrawItem& Item)
{
    const FPrimitiveDesc& Desc = Item.Info->Desc;
    if (Desc.Kind == EPrimitiveKind::StaticMesh && Desc.Mesh && Item.Definition && Item.Definition->VertexSource.empty())
    {
        const FMeshBounds& Bounds = Desc.Mesh->Bounds;
        const FMatrix& M = Desc.LocalToWorld;
        FBox Box{M.TransformPosition(Bounds.Origin), {}};
        for (int32 Axis = 0; Axis < 3; ++Axis)
            Box.Axes[size_t(Axis)] = FVector(M.M[Axis][0], M.M[Axis][1], M.M[Axis][2]) * Bounds.BoxExtent[Axis];
        return Box;
    }
    const double R = Item.BoundsRadius;
    return {Item.BoundsCentre, {FVector(R, 0, 0), FVector(0, R, 0), FVector(0, 0, R)}};
}

struct FExtent
{
    double Near = 0.0, Far = 0.0;   // how far from the camera (see DepthAt)
    bool bWhole = false;            // reaches behind the camera: covers the whole view
    double MinX = 0.0, MinY = 0.0, MaxX = 0.0, MaxY = 0.0;
};

FExtent Extent(const FMeshDrawItem& Item, const FViewMatrices& Matrices)
{
    const auto& VP = Matrices.ViewProjection.M;
    const bool bPerspective = Matrices.Projection.M[3][3] == 0.0;
    const FBox Box = BoundsBox(Item);
    FExtent Out;
    Out.Near = std::numeric_limits<double>::infinity();
    Out.Far = -Out.Near;
    Out.MinX = Out.MinY = std::numeric_limits<double>::infinity();
    Out.MaxX = Out.MaxY = -Out.MinX;
    for (int32 Corner = 0; Corner < 8; ++Corner)
    {
        FVector P = Box.Centre;
        for (int32 Axis = 0; Axis < 3; ++Axis)
            P += Box.Axes[size_t(Axis)] * ((Corner >> Axis) & 1 ? 1.0 : -1.0);
        double Clip[4];
        for (int32 C = 0; C < 4; ++C)
            Clip[C] = P.X * VP[0][C] + P.Y * VP[1][C] + P.Z * VP[2][C] + VP[3][C];
        // How far from the camera, growing away from it: clip w in perspective (the view depth),
        // minus clip z in an orthographic view (reversed depth). Linear, so the box's corners
        // bound it.
        const double Depth = bPerspective ? Clip[3] : -Clip[2];
        Out.Near = std::min(Out.Near, Depth);
        Out.Far = std::max(Out.Far, Depth);
        if (Clip[3] <= 1e-6)
        {
            Out.bWhole = true;
            continue;
        }
        Out.MinX = std::min(Out.MinX, Clip[0] / Clip[3]);
        Out.MaxX = std::max(Out.MaxX, Clip[0] / Clip[3]);
        Out.MinY = std::min(Out.MinY, Clip[1] / Clip[3]);
        Out.MaxY = std::max(Out.MaxY, Clip[1] / Clip[3]);
    }
    return Out;
}
}

namespace CustomDepthCull
{
FDraw ScreenBounds(const FMeshDrawItem& Item, const FViewMatrices& Matrices)
{
    const FExtent E = Extent(Item, Matrices);
    FDraw Out;
    if (E.bWhole || (E.MinX <= -1.0 && E.MinY <= -1.0 && E.MaxX >= 1.0 && E.MaxY >= 1.0))
        return Out;
    Out.bWhole = false;
    Out.MinX = E.MinX;
    Out.MinY = E.MinY;
    Out.MaxX = E.MaxX;
    Out.MaxY = E.MaxY;
    return Out;
}

std::vector<FDraw> PickDraws(const std::vector<const FMeshDrawItem*>& Items, const FViewMatrices& Matrices)
{
    std::vector<FDraw> Out(Items.size());
    std::vector<FExtent> Extents(Items.size());
    for (size_t I = 0; I < Items.size(); ++I)
        Extents[I] = Extent(*Items[I], Matrices);
    for (size_t I = 0; I < Items.size(); ++I)
    {
        if (!Items[I]->Info->Desc.bCustomDepthOnlyHides)
            continue;
        // The union of the rectangles of what can lie behind it (a margin well above the
        // rounding of the depths the rasteriser compares).
        FDraw& Draw = Out[I];
        Draw.bDraw = false;
        Draw.bWhole = false;
        Draw.MinX = Draw.MinY = std::numeric_limits<double>::infinity();
        Draw.MaxX = Draw.MaxY = -Draw.MinX;
        for (size_t J = 0; J < Items.size(); ++J)
        {
            const FExtent& Other = Extents[J];
            if (Items[J]->Info->Desc.bCustomDepthOnlyHides ||
                Extents[I].Near > Other.Far + 1e-5 * std::max(std::abs(Other.Far), 1.0))
                continue;
            Draw.bDraw = true;
            Draw.bWhole = Draw.bWhole || Other.bWhole;
            Draw.MinX = std::min(Draw.MinX, Other.MinX);
            Draw.MinY = std::min(Draw.MinY, Other.MinY);
            Draw.MaxX = std::max(Draw.MaxX, Other.MaxX);
            Draw.MaxY = std::max(Draw.MaxY, Other.MaxY);
        }
        if (Draw.bWhole || (Draw.bDraw && Draw.MinX <= -1.0 && Draw.MinY <= -1.0 && Draw.MaxX >= 1.0 && Draw.MaxY >= 1.0))
        {
            Draw.bWhole = true;
            Draw.MinX = Draw.MinY = -1.0;
            Draw.MaxX = Draw.MaxY = 1.0;
        }
    }
    return Out;
}
}
