#pragma once
// UMeshComponent: a primitive drawn from a mesh with one material per slot, through one
// primitive of its world's render scene (URenderSceneSubsystem).
//
// The primitive is added on register, follows every transform change, is rebuilt from the
// component's state on every render-state change (visibility, flags, materials, mesh) and is
// removed on unregister. Materials: an override per slot (SetMaterial) over the mesh's default;
// the scene holds the materials' render instances, so parameter changes on a dynamic instance
// show at once with no update. The overlay material draws the mesh a second time over itself.

#include "Framework/Components/PrimitiveComponent.h"
#include "Object/ObjectPtr.h"
#include "Render/RenderHandles.h"
#include "Render/RenderScene.h"

#include <memory>
#include <vector>

class UMaterialInterface;
class UMaterialInstanceDynamic;
class URenderSceneSubsystem;

class UMeshComponent : public UPrimitiveComponent
{
    MORVEK_CLASS(UMeshComponent, UPrimitiveComponent)
public:
    UMeshComponent();

    // Per slot; a null entry (or none) draws the mesh's default material.
    std::vector<TObjectPtr<UMaterialInterface>> OverrideMaterials;
    TObjectPtr<UMaterialInterface> OverlayMaterial;

    // ---- Materials ----
    // Slots of the mesh (overrides past them count as slots too).
    [[nodiscard]] virtual int32 GetNumMaterials() const;
    // The override of slot Index, else the mesh's default; null out of range or without either.
    [[nodiscard]] virtual UMaterialInterface* GetMaterial(int32 ElementIndex) const;
    [[nodiscard]] std::vector<UMaterialInterface*> GetMaterials() const;
    // Null clears the override. A negative index does nothing.
    virtual void SetMaterial(int32 ElementIndex, UMaterialInterface* Material);
    // The slot of that name (without regard to case); nothing when the mesh has no such slot.
    void SetMaterialByName(FName MaterialSlotName, UMaterialInterface* Material);
    [[nodiscard]] int32 GetMaterialIndex(FName MaterialSlotName) const;
    [[nodiscard]] std::vector<FName> GetMaterialSlotNames() const;
    [[nodiscard]] bool IsMaterialSlotNameValid(FName MaterialSlotName) const { return GetMaterialIndex(MaterialSlotName) != INDEX_NONE; }
    // Drops every override.
    void EmptyOverrideMaterials();
    // A dynamic instance over SourceMaterial (null: the slot's current material), outered to this
    // component and set on the slot. Null for a bad index.
    UMaterialInstanceDynamic* CreateDynamicMaterialInstance(int32 ElementIndex, UMaterialInterface* SourceMaterial = nullptr,
                                                            FName OptionalName = NAME_None);
    UMaterialInstanceDynamic* CreateAndSetMaterialInstanceDynamic(int32 ElementIndex)
    {
        return CreateDynamicMaterialInstance(ElementIndex);
    }
    [[nodiscard]] UMaterialInterface* GetOverlayMaterial() const { return OverlayMaterial.Get(); }
    void SetOverlayMaterial(UMaterialInterface* NewOverlayMaterial);

    // ---- Render state ----
    // Rebuilds the scene's description from the component now.
    virtual void MarkRenderStateDirty();
    // The primitive in the world's render scene; invalid while unregistered.
    [[nodiscard]] FPrimitiveHandle GetPrimitiveHandle() const { return RenderHandle; }
    // The render scene the primitive lives in, or null.
    [[nodiscard]] FRenderScene* GetRenderScene() const;

protected:
    void OnRegister() override;
    void OnUnregister() override;
    void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags) override;
    void OnRenderStateDirty() override;

    // The mesh drawn (null: nothing is drawn, the primitive is still kept).
    [[nodiscard]] virtual std::shared_ptr<const FMeshData> GetRenderMesh() const { return nullptr; }
    // The mesh's own material of a slot.
    [[nodiscard]] virtual UMaterialInterface* GetDefaultMaterial(int32 ElementIndex) const;
    [[nodiscard]] virtual EPrimitiveKind GetPrimitiveKind() const { return EPrimitiveKind::StaticMesh; }
    // After the primitive was added (instanced and dynamic meshes send their data here).
    virtual void OnRenderStateCreated(FRenderScene& Scene) { (void)Scene; }
    // The description of the component as it is now.
    [[nodiscard]] FPrimitiveDesc BuildPrimitiveDesc() const;

    FPrimitiveHandle RenderHandle;

private:
    void CreateRenderState();
    void DestroyRenderState();

    TWeakObjectPtr<URenderSceneSubsystem> RenderSubsystem;
};
