/*
 * Turns a scene and one view into the ordered list of mesh sections to draw, plus lists of shadow
 * casters and custom depth primitives. Build visits each primitive once: it tests visibility,
 * finds a world bounding sphere, culls it against the view and emits an item per filled section.
 * Items gather in three groups, which are sorted separately and then joined. They hold pointers to
 * the scene's primitive records, so the list must be used before the scene changes.
 */
#include "Render/SceneDrawList.h"

#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/RenderScene.h"

#include <algorithm>
#include <cmath>

namespace
{
// A primitive without a mesh counts as hidden, and Build relies on this before it reads the mesh.
// The no-see rule skips owner 0, or unowned primitives would vanish from a view whose owner is
// also 0. The only-owner rule has no such exception, so there 0 matches 0.
bool IsHiddenFromView(const FPrimitiveDesc& Desc, FPrimitiveHandle Handle, const FSceneView& View)
{
    if (!Desc.bVisible || !Desc.bRenderInMainPass || !Desc.Mesh)
        return true;
    if (View.bIsSceneCapture ? Desc.bHiddenInSceneCapture : Desc.bVisibleInSceneCaptureOnly)
        return true;
    if (Desc.bOwnerNoSee && Desc.OwnerId != 0 && Desc.OwnerId == View.ViewOwnerId)
        return true;
    if (Desc.bOnlyOwnerSee && Desc.OwnerId != View.ViewOwnerId)
        return true;
    return std::find(View.HiddenPrimitives.begin(), View.HiddenPrimitives.end(), Handle) != View.HiddenPrimitives.end();
}

// Determinant of the rotation and scale part, without translation. Its sign shows mirroring and a
// value near zero shows a collapsed axis: scale (2, 3, -1) gives -6.
double Determinant3(const FMatrix& M)
{
    return M.M[0][0] * (M.M[1][1] * M.M[2][2] - M.M[1][2] * M.M[2][1]) -
           M.M[0][1] * (M.M[1][0] * M.M[2][2] - M.M[1][2] * M.M[2][0]) +
           M.M[0][2] * (M.M[1][0] * M.M[2][1] - M.M[1][1] * M.M[2][0]);
}

// Length of the longest of the three axis rows. Scale (2, 3, -1) gives 3, by which a local radius
// grows to cover the mesh in its widest direction.
double MaxAxisScale(const FMatrix& M)
{
    double Max = 0.0;
    for (int32 R = 0; R < 3; ++R)
        Max = std::max(Max, std::sqrt(M.M[R][0] * M.M[R][0] + M.M[R][1] * M.M[R][1] + M.M[R][2] * M.M[R][2]));
    return Max;
}

// World bounding sphere of a primitive (all its instances for instanced meshes).
// OutUnscaledRadius: the same sphere without BoundsScale.
bool ComputeWorldSphere(const FPrimitiveSceneInfo& Info, FVector& OutCentre, double& OutRadius, double& OutUnscaledRadius,
                        int32& OutInstances)
{
    // The mesh is read without a test, so callers must have ruled out a null one.
    const FMeshData& Mesh = *Info.Desc.Mesh;
    const FVector LocalCentre = Mesh.Bounds.Origin;
    const double LocalRadius = Mesh.Bounds.SphereRadius * Info.Desc.BoundsScale;
    const FMatrix& L2W = Info.Desc.LocalToWorld;
    if (Info.Desc.Kind != EPrimitiveKind::InstancedMesh)
    {
        OutCentre = L2W.TransformPosition(LocalCentre);
        OutRadius = LocalRadius * MaxAxisScale(L2W);
        OutUnscaledRadius = Mesh.Bounds.SphereRadius * MaxAxisScale(L2W);
        OutInstances = 1;
        return true;
    }
    // The box starts inside out, so the first instance's centre sets both corners.
    FVector Min(1e300, 1e300, 1e300), Max(-1e300, -1e300, -1e300);
    double MaxInstanceRadius = 0.0;
    double MaxInstanceScale = 0.0;
    OutInstances = 0;
    for (const FMeshInstance& I : Info.Instances)
    {
        // A parked instance must not stretch the sphere towards wherever it was left.
        if (SceneDrawList::IsInstanceParked(I.Transform))
            continue;
        ++OutInstances;
        // The instance's own transform applies first, then the primitive's.
        const FMatrix World = I.Transform * L2W;
        const FVector C = World.TransformPosition(LocalCentre);
        Min = FVector(std::min(Min.X, C.X), std::min(Min.Y, C.Y), std::min(Min.Z, C.Z));
        Max = FVector(std::max(Max.X, C.X), std::max(Max.Y, C.Y), std::max(Max.Z, C.Z));
        MaxInstanceRadius = std::max(MaxInstanceRadius, LocalRadius * MaxAxisScale(World));
        MaxInstanceScale = std::max(MaxInstanceScale, MaxAxisScale(World));
    }
    // With all instances parked, or none at all, there is no sphere. The centre and radii stay
    // unset, and Build leaves the primitive out without counting it as culled.
    if (OutInstances == 0)
        return false;
    OutCentre = (Min + Max) * 0.5;
    // Half the diagonal of the box of centres, plus the largest instance radius. Centres at X 0
    // and 100 with radii 10 and 20 give centre 50 and radius 50 + 20 = 70, which reaches from -20
    // to 120.
    OutRadius = (Max - Min).Size() * 0.5 + MaxInstanceRadius;
    OutUnscaledRadius = (Max - Min).Size() * 0.5 + Mesh.Bounds.SphereRadius * MaxInstanceScale;
    return true;
}
}

// Counts items, not instances: a mesh with two filled sections and an overlay material gives 4.
int32 FViewDrawList::CountPrimitiveDraws(FPrimitiveHandle Primitive) const
{
    return static_cast<int32>(std::count_if(Items.begin(), Items.end(),
                                            [&](const FMeshDrawItem& I) { return I.Primitive == Primitive; }));
}

// The first match in draw order, or null. The pointer leads into Items and ends with any change
// that moves its elements.
const FMeshDrawItem* FViewDrawList::FindFirst(FPrimitiveHandle Primitive, EMeshDrawPass Pass) const
{
    for (const FMeshDrawItem& I : Items)
        if (I.Primitive == Primitive && I.Pass == Pass)
            return &I;
    return nullptr;
}

namespace SceneDrawList
{
bool IsInstanceParked(const FMatrix& T)
{
    return std::abs(Determinant3(T)) < 1e-12;
}

std::shared_ptr<const FMaterialInstance> GetDefaultMaterialInstance()
{
    // Made on the first call and then shared for the rest of the process, so the default material
    // must be available by that first call.
    static const std::shared_ptr<const FMaterialInstance> Default =
        FMaterialInstance::Create(FMaterialRegistry::GetDefaultMaterial());
    return Default;
}

FViewDrawList Build(const FRenderScene& Scene, const FSceneView& View, const FViewMatrices& Matrices)
{
    FViewDrawList List;
    std::vector<FMeshDrawItem> Opaque, Translucent, Overlay;
    const auto DefaultMaterial = GetDefaultMaterialInstance();

    Scene.GetPrimitives().ForEach([&](FPrimitiveHandle Handle, const FPrimitiveSceneInfo& Info) {
        const FPrimitiveDesc& Desc = Info.Desc;
        const bool bHidden = IsHiddenFromView(Desc, Handle, View);
        // Collected before culling, since something outside the view can still throw a shadow into
        // it. The mesh is tested here because bHidden may be true for lack of one.
        if (Desc.Mesh && Desc.bCastShadow && (!bHidden || Desc.bCastHiddenShadow))
            List.ShadowCasters.push_back(Handle);
        // The order matters: bHidden is also true for a null mesh, so the triangle count is read
        // only when there is one.
        if (bHidden || Desc.Mesh->GetNumTriangles() == 0)
            return;
        FVector Centre;
        double Radius = 0.0;
        int32 NumInstances = 0;
        double UnscaledRadius = 0.0;
        if (!ComputeWorldSphere(Info, Centre, Radius, UnscaledRadius, NumInstances))
            return;
        // Skinned and dynamic meshes move past their mesh bounds: BoundsScale is what covers them.
        const bool bRigid = Desc.Kind == EPrimitiveKind::StaticMesh || Desc.Kind == EPrimitiveKind::InstancedMesh;
        // The smaller radius is taken because BoundsScale may also shrink the sphere. For a mesh
        // radius of 10 at scale 1, BoundsScale 3 gives Radius 30 and geometry 10, while 0.5 gives
        // 5 for both.
        const double GeometryRadius = bRigid ? std::min(UnscaledRadius, Radius) : Radius;
        // A draw sphere holds every vertex the vertex stage places: culled and lit by it.
        const bool bDrawSphere = Desc.bDrawSphere && Desc.Kind != EPrimitiveKind::InstancedMesh;
        const FVector GeometryCentre = bDrawSphere ? Desc.DrawSphereCentre : Centre;
        if (bDrawSphere ? !Matrices.IntersectsSphere(GeometryCentre, Desc.DrawSphereRadius) : !Matrices.IntersectsSphere(Centre, Radius))
        {
            // Counts primitives, however many sections or instances they have.
            ++List.NumCulled;
            return;
        }
        // Added once per primitive and only after the view test, unlike the shadow casters.
        if (Desc.bRenderCustomDepth)
            List.CustomDepthPrimitives.push_back(Handle);
        // Squared distance sorts the same as distance and saves a root. All sections of a
        // primitive share it, so the stable sort keeps them in mesh order when they fall in the
        // same group.
        const double Distance = (Centre - Matrices.ViewOrigin).SizeSquared();
        const bool bMirrored = Determinant3(Desc.LocalToWorld) < 0.0;
        for (size_t S = 0; S < Desc.Mesh->Sections.size(); ++S)
        {
            const FMeshSection& Section = Desc.Mesh->Sections[S];
            if (Section.NumIndices == 0)
                continue;
            FMeshDrawItem Item;
            Item.Primitive = Handle;
            Item.Info = &Info;
            Item.Section = static_cast<int32>(S);
            Item.MaterialSlot = Section.MaterialSlot;
            // A negative slot turns into a huge unsigned number, so it fails the size test and
            // gets the default material, like a slot past the end or an empty one.
            const size_t Slot = static_cast<size_t>(Section.MaterialSlot);
            Item.Material = Slot < Desc.Materials.size() && Desc.Materials[Slot] ? Desc.Materials[Slot] : DefaultMaterial;
            Item.Definition = Item.Material->GetDefinition();
            Item.SortPriority = Desc.TranslucencySortPriority;
            Item.SortDistance = Distance;
            Item.NumInstances = NumInstances;
            Item.NumTriangles = static_cast<int32>(Section.NumIndices / 3);
            Item.bReverseWinding = bMirrored;
            Item.BoundsCentre = Centre;
            Item.BoundsRadius = Radius;
            // A vertex stage places the vertices itself (cards, waves): only the culling bounds hold them.
            Item.GeometryCentre = GeometryCentre;
            Item.GeometryRadius = bDrawSphere ? Desc.DrawSphereRadius : Item.Definition->VertexSource.empty() ? GeometryRadius : Radius;
            Item.Pass = Item.Definition->IsTranslucent() ? EMeshDrawPass::Translucent : EMeshDrawPass::Opaque;
            (Item.Pass == EMeshDrawPass::Opaque ? Opaque : Translucent).push_back(Item);
            if (Desc.OverlayMaterial)
            {
                // An extra draw of the same section on top of its normal item. The copy keeps the
                // sort keys and spheres, and only material, definition and pass differ.
                FMeshDrawItem OverlayItem = Item;
                OverlayItem.Material = Desc.OverlayMaterial;
                OverlayItem.Definition = Desc.OverlayMaterial->GetDefinition();
                OverlayItem.Pass = EMeshDrawPass::MeshOverlay;
                Overlay.push_back(OverlayItem);
            }
        }
    });

    // Only the definition's path decides; items that share it stay in the order the scene gave
    // them, which needs the stable sort.
    std::stable_sort(Opaque.begin(), Opaque.end(), [](const FMeshDrawItem& A, const FMeshDrawItem& B) {
        // By name index, not address, so the order is the same on every run.
        return A.Definition->Path.GetIndex() < B.Definition->Path.GetIndex();
    });
    // Lower priorities draw first, so higher ones land on top whatever their distance. Items with
    // (priority, distance) of (1, 900), (0, 100) and (0, 400) draw as (0, 400), (0, 100), (1,
    // 900).
    const auto BackToFront = [](const FMeshDrawItem& A, const FMeshDrawItem& B) {
        if (A.SortPriority != B.SortPriority)
            return A.SortPriority < B.SortPriority;
        return A.SortDistance > B.SortDistance;
    };
    std::stable_sort(Translucent.begin(), Translucent.end(), BackToFront);
    std::stable_sort(Overlay.begin(), Overlay.end(), BackToFront);

    List.Items.reserve(Opaque.size() + Translucent.size() + Overlay.size());
    // The group order is the draw order: translucent items blend over finished opaque ones, and
    // overlay materials come last. The items are moved out, so the three vectors are not to be
    // read afterwards.
    for (auto* Group : {&Opaque, &Translucent, &Overlay})
        List.Items.insert(List.Items.end(), std::make_move_iterator(Group->begin()), std::make_move_iterator(Group->end()));
    return List;
}
}
