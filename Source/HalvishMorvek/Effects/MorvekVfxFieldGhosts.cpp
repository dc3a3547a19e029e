// Afterimages: frozen copies of an actor's visible meshes with the rim material, faded and
// destroyed by the field's tick.

#include "Effects/MorvekVfxField.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Framework/Components/InstancedStaticMeshComponent.h"
#include "Framework/Components/PoseableMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <algorithm>
#include <cmath>

// Turns the current look of an actor into afterimages that fade out on the spot. AddGhost copies
// each mesh that passes its filters into a component of the field, and AttachGhostMesh places that
// copy and gives it the ghost's material. The filled record then goes into Ghosts, where
// TickGhosts ages it, lowers its opacity and destroys the copies at the end of its life. The
// copies keep the world transform they were born with, so the source can move on without them.
void AMorvekVfxField::AddGhost(AActor* Source, const FLinearColor& Color, float Seconds, float Intensity, float Opacity)
{
    if (!Source || !GhostMaterial || int32(Ghosts.size()) >= MaxGhosts || bMuted)
        return;

    FMorvekVfxGhost Ghost;
    // TickGhosts divides by this value, so the lower bound also keeps zero out of that division.
    Ghost.Lifetime = std::max(Seconds, 0.02f);
    Ghost.Opacity = Opacity;
    Ghost.SpriteFade = 1.0f;
    Ghost.Age = 0.0f;
    // One instance per ghost, shared by its copies, lets each ghost fade at its own pace.
    UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(GhostMaterial.Get(), this);
    if (!Material)
        return;
    Material->SetVectorParameterValue("Color", Color);
    Material->SetScalarParameterValue("Intensity", Intensity);
    Material->SetScalarParameterValue("Opacity", Opacity);
    Material->SetScalarParameterValue("RimPower", 1.6f);
    Material->SetScalarParameterValue("Fill", 0.35f);
    Ghost.Material = Material;

    // Static meshes as they are, skinned figures as poseable copies frozen in their current pose;
    // sprite copies wait for the player's 2D sprite component.
    std::vector<USkeletalMeshComponent*> Figures;
    Source->GetComponents(Figures);
    for (USkeletalMeshComponent* Figure : Figures)
    {
        if (!Figure->IsVisible() || !Figure->bRenderInMainPass || Figure->bOwnerNoSee || !Figure->GetSkeletalMeshAsset() ||
            Figure->IsA<UPoseableMeshComponent>())
            continue;
        UPoseableMeshComponent* Copy = NewObject<UPoseableMeshComponent>(this);
        Copy->SetMobility(EComponentMobility::Movable);
        Copy->SetSkeletalMesh(Figure->GetSkeletalMeshAsset());
        AttachGhostMesh(Ghost, Copy, Figure->GetComponentTransform());
        // The mesh must already be set, as the pose is written onto its bones.
        Copy->CopyPoseFromSkeletalComponent(Figure);
    }
    std::vector<UStaticMeshComponent*> Meshes;
    Source->GetComponents(Meshes);
    for (UStaticMeshComponent* Mesh : Meshes)
    {
        if (!Mesh->IsVisible() || !Mesh->bRenderInMainPass || Mesh->bOwnerNoSee)
            continue;
        // An instanced component would come out as one mesh at the component's own transform, not
        // as its instances.
        if (!Mesh->GetStaticMesh() || Mesh->IsA<UInstancedStaticMeshComponent>())
            continue;
        UStaticMeshComponent* Copy = NewObject<UStaticMeshComponent>(this);
        Copy->SetMobility(EComponentMobility::Movable);
        Copy->SetStaticMesh(Mesh->GetStaticMesh());
        AttachGhostMesh(Ghost, Copy, Mesh->GetComponentTransform());
    }
    // A ghost without copies is dropped here, so it takes none of the MaxGhosts places.
    if (!Ghost.Meshes.empty())
        Ghosts.push_back(std::move(Ghost));
}

// Callers set the mesh on Copy first, because the loop over the material slots depends on it.
void AMorvekVfxField::AttachGhostMesh(FMorvekVfxGhost& Ghost, UMeshComponent* Copy, const FTransform& WorldTransform)
{
    Copy->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Copy->SetGenerateOverlapEvents(false);
    Copy->SetCastShadow(false);
    Copy->RegisterComponent();
    Copy->SetWorldTransform(WorldTransform);
    for (int32 Slot = 0; Slot < Copy->GetNumMaterials(); ++Slot)
        Copy->SetMaterial(Slot, Ghost.Material.Get());
    Ghost.Meshes.push_back(Copy);
}

void AMorvekVfxField::TickGhosts(float DeltaSeconds)
{
    bool bRemoved = false;
    // Going backwards, the ghost moved into a freed place has already been aged in this pass.
    for (size_t I = Ghosts.size(); I-- > 0;)
    {
        FMorvekVfxGhost& Ghost = Ghosts[I];
        Ghost.Age += DeltaSeconds;
        const float T = Ghost.Age / Ghost.Lifetime;
        if (T >= 1.0f)
        {
            for (const TObjectPtr<UMeshComponent>& Mesh : Ghost.Meshes)
                if (Mesh)
                    Mesh->DestroyComponent();
            Ghosts[I] = std::move(Ghosts.back());
            Ghosts.pop_back();
            bRemoved = true;
            continue;
        }
        // Tested T below 1 keeps the base of the power positive. With Opacity 0.8 and half the
        // life gone, this gives 0.354 × 0.8, about 0.28.
        if (Ghost.Material)
            Ghost.Material->SetScalarParameterValue("Opacity", std::pow(1.0f - T, 1.5f) * Ghost.Opacity);
        for (const TObjectPtr<UMaterialInstanceDynamic>& Sprite : Ghost.SpriteMaterials)
            if (Sprite)
                Sprite->SetScalarParameterValue("Fade", (1.0f - T) * Ghost.SpriteFade);
    }
    if (bRemoved)
        Ghosts.shrink_to_fit();
}
