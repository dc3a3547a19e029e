/*
 * Keeps one render scene primitive in step with a mesh component. Registering builds a description
 * from the mesh, materials and flags and adds it; later changes to materials or render state
 * rebuild the whole description, while a move sends only the matrix. GetRenderScene gates these
 * updates: it answers null while there is no valid handle, so setters called before registration
 * just store their values. Materials are resolved per slot, override first and then the mesh's
 * default.
 */
#include "Framework/Components/MeshComponent.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Framework/Actor.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/FrameworkLog.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(UMeshComponent, CLASS_Abstract)
{
    MORVEK_PROPERTY(OverrideMaterials);
    MORVEK_PROPERTY(OverlayMaterial);
}

UMeshComponent::UMeshComponent() = default;

// ---- Materials ----------------------------------------------------------------------------------

int32 UMeshComponent::GetNumMaterials() const
{
    const std::shared_ptr<const FMeshData> Mesh = GetRenderMesh();
    const int32 MeshSlots = Mesh ? Mesh->GetNumMaterialSlots() : 0;
    // A mesh with 2 slots and 5 override entries counts 5; without a mesh only the overrides
    // count.
    return std::max(MeshSlots, int32(OverrideMaterials.size()));
}

UMaterialInterface* UMeshComponent::GetMaterial(int32 ElementIndex) const
{
    if (ElementIndex < 0)
        return nullptr;
    // An entry that is null falls through to the default, so clearing a slot needs no change to
    // the list's length.
    if (ElementIndex < int32(OverrideMaterials.size()))
        if (UMaterialInterface* Override = OverrideMaterials[size_t(ElementIndex)].Get())
            return Override;
    return GetDefaultMaterial(ElementIndex);
}

UMaterialInterface* UMeshComponent::GetDefaultMaterial(int32 ElementIndex) const
{
    (void)ElementIndex;
    // No defaults at this level, so a slot without an override has no material unless a subclass
    // supplies one.
    return nullptr;
}

std::vector<UMaterialInterface*> UMeshComponent::GetMaterials() const
{
    std::vector<UMaterialInterface*> Out;
    for (int32 I = 0; I < GetNumMaterials(); ++I)
        Out.push_back(GetMaterial(I));
    return Out;
}

void UMeshComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* Material)
{
    if (ElementIndex < 0)
        return;
    // The list grows only for a real material: setting slot 4 on an empty list makes five entries,
    // the first four null and so still on their defaults. Clearing a slot past the end has no
    // override to drop and returns with the list unchanged.
    if (ElementIndex >= int32(OverrideMaterials.size()))
    {
        if (!Material)
            return;
        OverrideMaterials.resize(size_t(ElementIndex) + 1);
    }
    // Compared with the override, not with the material drawn, so setting a mesh's own default
    // explicitly still stores an override. A slot just added is null here and Material is not, so
    // it passes on to the assignment.
    if (OverrideMaterials[size_t(ElementIndex)].Get() == Material)
        return;
    OverrideMaterials[size_t(ElementIndex)] = Material;
    MarkRenderStateDirty();
}

void UMeshComponent::SetMaterialByName(FName MaterialSlotName, UMaterialInterface* Material)
{
    const int32 Index = GetMaterialIndex(MaterialSlotName);
    if (Index != INDEX_NONE)
        SetMaterial(Index, Material);
}

int32 UMeshComponent::GetMaterialIndex(FName MaterialSlotName) const
{
    const std::shared_ptr<const FMeshData> Mesh = GetRenderMesh();
    return Mesh ? Mesh->FindMaterialSlot(MaterialSlotName) : INDEX_NONE;
}

std::vector<FName> UMeshComponent::GetMaterialSlotNames() const
{
    const std::shared_ptr<const FMeshData> Mesh = GetRenderMesh();
    return Mesh ? Mesh->SlotNames : std::vector<FName>();
}

void UMeshComponent::EmptyOverrideMaterials()
{
    if (OverrideMaterials.empty())
        return;
    // The entries go as well as their values, so slots that existed only through overrides no
    // longer count in GetNumMaterials.
    OverrideMaterials.clear();
    MarkRenderStateDirty();
}

UMaterialInstanceDynamic* UMeshComponent::CreateDynamicMaterialInstance(int32 ElementIndex, UMaterialInterface* SourceMaterial,
                                                                        FName OptionalName)
{
    // Slot 0 is accepted even when there are no slots yet, so an instance can be set before the
    // mesh. With 3 slots, 0 to 2 pass; unlike SetMaterial, a higher index is refused instead of
    // growing the list.
    if (ElementIndex < 0 || ElementIndex >= std::max(GetNumMaterials(), 1))
    {
        UE_LOG(LogFramework, Warning, "%s: no material slot %d", GetName().c_str(), ElementIndex);
        return nullptr;
    }
    UMaterialInterface* Parent = SourceMaterial ? SourceMaterial : GetMaterial(ElementIndex);
    // A slot already holding a dynamic instance keeps it, as long as no other source was asked for.
    if (auto* Existing = Cast<UMaterialInstanceDynamic>(Parent); Existing && !SourceMaterial && Existing->GetOuter() == this)
        return Existing;
    // This component is passed as the outer, which the test above looks for on a repeated call. An
    // instance outered elsewhere is not reused but becomes the parent of a new one.
    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Parent, this, OptionalName);
    SetMaterial(ElementIndex, Instance);
    return Instance;
}

void UMeshComponent::SetOverlayMaterial(UMaterialInterface* NewOverlayMaterial)
{
    if (OverlayMaterial.Get() == NewOverlayMaterial)
        return;
    OverlayMaterial = NewOverlayMaterial;
    MarkRenderStateDirty();
}

// ---- Render state -------------------------------------------------------------------------------

FRenderScene* UMeshComponent::GetRenderScene() const
{
    URenderSceneSubsystem* Subsystem = RenderSubsystem.Get();
    // Both are needed: the weak pointer goes null when the subsystem is destroyed, even though the
    // handle may still look valid.
    return Subsystem && RenderHandle.IsValid() ? &Subsystem->GetScene() : nullptr;
}

FPrimitiveDesc UMeshComponent::BuildPrimitiveDesc() const
{
    FPrimitiveDesc Desc;
    Desc.Kind = GetPrimitiveKind();
    Desc.Mesh = GetRenderMesh();
    Desc.LocalToWorld = GetComponentTransform().ToMatrixWithScale();
    const int32 NumMaterials = GetNumMaterials();
    // One entry per slot, so that indices match the mesh's slots; a slot without a material keeps
    // its empty entry rather than shifting the later ones down.
    Desc.Materials.resize(size_t(NumMaterials));
    for (int32 I = 0; I < NumMaterials; ++I)
        if (UMaterialInterface* Material = GetMaterial(I))
            Desc.Materials[size_t(I)] = Material->GetRenderInstance();
    if (UMaterialInterface* Overlay = OverlayMaterial.Get())
        Desc.OverlayMaterial = Overlay->GetRenderInstance();
    Desc.bVisible = IsVisibleInGame();
    Desc.bRenderInMainPass = bRenderInMainPass;
    Desc.bRenderInDepthPass = bRenderInDepthPass;
    Desc.bCastShadow = CastShadow;
    Desc.bCastHiddenShadow = bCastHiddenShadow;
    Desc.bRenderCustomDepth = bRenderCustomDepth;
    // Clamped before narrowing: 300 becomes 255, where the bare cast would wrap it to 44, and
    // negative values become 0.
    Desc.CustomDepthStencilValue = uint8(std::clamp(CustomDepthStencilValue, 0, 255));
    Desc.bCustomDepthOnlyHides = bCustomDepthOnlyHides;
    Desc.bNativePixels = bNativePixels;
    Desc.bVisibleInSceneCaptureOnly = bVisibleInSceneCaptureOnly;
    Desc.bHiddenInSceneCapture = bHiddenInSceneCapture;
    Desc.bOwnerNoSee = bOwnerNoSee;
    Desc.bOnlyOwnerSee = bOnlyOwnerSee;
    Desc.OwnerId = URenderSceneSubsystem::GetOwnerId(GetOwner());
    Desc.TranslucencySortPriority = TranslucencySortPriority;
    Desc.LightingChannels = LightingChannels.ToMask();
    Desc.BoundsScale = BoundsScale;
    Desc.bDrawSphere = bDrawSphere;
    Desc.DrawSphereCentre = DrawSphereCentre;
    Desc.DrawSphereRadius = DrawSphereRadius;
    return Desc;
}

void UMeshComponent::CreateRenderState()
{
    URenderSceneSubsystem* Subsystem = URenderSceneSubsystem::Get(this);
    // The handle check keeps one primitive per component when this runs again without
    // DestroyRenderState in between.
    if (!Subsystem || RenderHandle.IsValid())
        return;
    RenderSubsystem = Subsystem;
    RenderHandle = Subsystem->GetScene().AddPrimitive(BuildPrimitiveDesc());
    // Comes after the subsystem and handle are stored, so an override can reach the new primitive
    // through GetRenderScene and RenderHandle.
    OnRenderStateCreated(Subsystem->GetScene());
}

void UMeshComponent::DestroyRenderState()
{
    // Removal comes before the resets below, since GetRenderScene needs both the handle and the
    // subsystem pointer.
    if (FRenderScene* Scene = GetRenderScene())
        Scene->RemovePrimitive(RenderHandle);
    RenderHandle.Reset();
    RenderSubsystem = nullptr;
}

void UMeshComponent::MarkRenderStateDirty()
{
    if (FRenderScene* Scene = GetRenderScene())
        Scene->UpdatePrimitive(RenderHandle, BuildPrimitiveDesc());
}

void UMeshComponent::OnRegister()
{
    UPrimitiveComponent::OnRegister();
    // After the base class has registered, as the description reads the component's transform and
    // visibility.
    CreateRenderState();
}

void UMeshComponent::OnUnregister()
{
    // The reverse of OnRegister: the primitive leaves the scene before the base class unregisters.
    DestroyRenderState();
    UPrimitiveComponent::OnUnregister();
}

void UMeshComponent::OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags)
{
    UPrimitiveComponent::OnUpdateTransform(UpdateTransformFlags);
    // Only the matrix is sent, so frequent moves do not resolve the materials or rebuild the
    // description.
    if (FRenderScene* Scene = GetRenderScene())
        Scene->SetPrimitiveTransform(RenderHandle, GetComponentTransform().ToMatrixWithScale());
}

void UMeshComponent::OnRenderStateDirty()
{
    UPrimitiveComponent::OnRenderStateDirty();
    // A virtual call, so a subclass that sends more than the description, as the instanced mesh
    // does, has its override run here too.
    MarkRenderStateDirty();
}
