#pragma once
// What one view of a render scene draws, after visibility and culling, in draw order:
// opaque items grouped by parent material then instance (so state changes stay few), then
// translucent items by sort priority and far to near, then mesh overlay-material passes.
// Built the same way for every back end; the null back end keeps it as its record.

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Render/RenderHandles.h"
#include "Render/ViewMatrices.h"

#include <memory>
#include <vector>

class FMaterialInstance;
class FRenderScene;
struct FMaterialDefinition;
struct FPrimitiveSceneInfo;

enum class EMeshDrawPass : uint8 { Opaque, Translucent, MeshOverlay };

struct FMeshDrawItem
{
    FPrimitiveHandle Primitive;
    const FPrimitiveSceneInfo* Info = nullptr;   // valid while the scene is unchanged
    int32 Section = 0;
    int32 MaterialSlot = 0;
    std::shared_ptr<const FMaterialInstance> Material;   // never null
    const FMaterialDefinition* Definition = nullptr;    // never null
    EMeshDrawPass Pass = EMeshDrawPass::Opaque;
    int32 SortPriority = 0;
    double SortDistance = 0.0;   // squared, from the view origin to the bounds centre
    int32 NumInstances = 1;      // instances drawn (parked ones left out)
    int32 NumTriangles = 0;      // per instance
    bool bReverseWinding = false;   // mirrored transform
    FVector BoundsCentre = FVector::ZeroVector;   // world bounding sphere (lights are picked by it)
    double BoundsRadius = 0.0;
    // The same sphere without BoundsScale where the mesh's own bounds hold every drawn vertex
    // (static and instanced meshes), or the primitive's draw sphere: what a light must touch to
    // add anything to the draw. The light slots are still taken by the sphere above.
    FVector GeometryCentre = FVector::ZeroVector;
    double GeometryRadius = 0.0;
};

struct FViewDrawList
{
    std::vector<FMeshDrawItem> Items;
    std::vector<FPrimitiveHandle> CustomDepthPrimitives;   // drawn into custom depth/stencil
    std::vector<FPrimitiveHandle> ShadowCasters;            // for the directional light's shadow
    int32 NumCulled = 0;

    [[nodiscard]] int32 CountPrimitiveDraws(FPrimitiveHandle Primitive) const;
    [[nodiscard]] const FMeshDrawItem* FindFirst(FPrimitiveHandle Primitive, EMeshDrawPass Pass) const;
};

namespace SceneDrawList
{
[[nodiscard]] FViewDrawList Build(const FRenderScene& Scene, const FSceneView& View, const FViewMatrices& Matrices);
// Parked instances (a zero scale) are not drawn.
[[nodiscard]] bool IsInstanceParked(const FMatrix& Transform);
// The default material's shared instance.
[[nodiscard]] std::shared_ptr<const FMaterialInstance> GetDefaultMaterialInstance();
}
