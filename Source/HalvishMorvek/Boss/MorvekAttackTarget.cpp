/*
 * Runs a strikeable target whose look, collision and strike counting follow one active flag. Setup
 * sizes the actor and picks either the slot's mesh or the root cube, leaving in Material whatever
 * instance Tick should animate. SetActive and SetPartsShown are independent: the first hides the
 * whole actor and switches its collision, the second only chooses which component is visible.
 * OnSwordHit records the strike before broadcasting, so listeners already see the new count and
 * damage.
 */
#include "Boss/MorvekAttackTarget.h"

#include "Boss/MorvekAttackShapes.h"
#include "Meshes/MorvekVisuals.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekAttackTarget, CLASS_None)
{
    MORVEK_PROPERTY(Brightness);
    MORVEK_PROPERTY(Mesh);
    MORVEK_PROPERTY(Visual);
    MORVEK_PROPERTY(Material);
}

AMorvekAttackTarget::AMorvekAttackTarget()
{
    PrimaryActorTick.bCanEverTick = true;
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    SetRootComponent(Mesh);
    static UStaticMesh* const Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"));
    static UMaterialInterface* const ShapeMaterial =
        LoadObject<UMaterialInterface>(nullptr, TEXT("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial"));
    if (Cube)
        Mesh->SetStaticMesh(Cube);
    if (ShapeMaterial)
        Mesh->SetMaterial(0, ShapeMaterial);
    Mesh->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    Mesh->SetCollisionObjectType(ECC_WorldDynamic);
    Mesh->SetCollisionResponseToAllChannels(ECR_Overlap);
    Mesh->SetGenerateOverlapEvents(false);
    Mesh->SetCastShadow(false);

    Visual = CreateDefaultSubobject<UStaticMeshComponent>("Visual");
    Visual->SetupAttachment(Mesh);
    // Absolute scale keeps the parent cube's stretch, which is the target's size, from distorting
    // the slot mesh.
    Visual->SetUsingAbsoluteScale(true);
    Visual->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Visual->SetGenerateOverlapEvents(false);
    Visual->SetCastShadow(false);
    Visual->SetVisibility(false);
}

void AMorvekAttackTarget::Setup(FName InKind, const FVector& SizeCm, const FLinearColor& InColour, FName VisualSlot, float InOverlayStrength)
{
    Kind = InKind;
    Colour = InColour;
    OverlayStrength = InOverlayStrength;
    const FVector Scale = SizeCm / 100.0;
    SetActorScale3D(Scale);

    UMaterialInterface* Base = LoadAttackMaterial(false);
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    bUseVisual = Visuals && Visual && Visuals->LoadSlotMesh(Visual, VisualSlot);
    if (bUseVisual)
    {
        // The slot's offset keeps its size in cm under the actor's scale.
        const FVector Offset = Visual->GetRelativeLocation();
        // A child's relative offset is multiplied by the parent's scale, so it is divided out
        // first: 35 cm at scale 0.7 is stored as 50. A zero axis gives 0 instead of a division by
        // zero.
        Visual->SetRelativeLocation(FVector(Scale.X != 0 ? Offset.X / Scale.X : 0, Scale.Y != 0 ? Offset.Y / Scale.Y : 0,
                                            Scale.Z != 0 ? Offset.Z / Scale.Z : 0));
        if (OverlayStrength > 0.0f && Base)
        {
            Material = UMaterialInstanceDynamic::Create(Base, this);
            Visual->SetOverlayMaterial(Material);
        }
        else
            Material = nullptr;
    }
    else if (Mesh)
    {
        // Base has to be in place first, because the dynamic instance is made from the material in
        // slot 0.
        if (Base)
            Mesh->SetMaterial(0, Base);
        Material = Mesh->CreateDynamicMaterialInstance(0);
    }
    // bUseVisual may have changed, so visibility is worked out again with the last requested flag.
    SetPartsShown(bShowParts);
}

void AMorvekAttackTarget::SetPartsShown(bool bShow)
{
    bShowParts = bShow;
    if (Mesh)
        Mesh->SetVisibility(bShow && !bUseVisual);
    if (Visual)
        Visual->SetVisibility(bShow && bUseVisual);
}

void AMorvekAttackTarget::SetActive(bool bNewActive)
{
    bActive = bNewActive;
    SetActorHiddenInGame(!bActive);
    SetActorEnableCollision(bActive);
}

void AMorvekAttackTarget::OnSwordHit(AActor* Striker, float Damage)
{
    if (!bActive)
        return;
    ++StrikeCount;
    LastDamage = Damage;
    OnStruck.Broadcast(this, Striker);
}

void AMorvekAttackTarget::BeginPlay()
{
    Super::BeginPlay();
    SetActive(bActive);
}

void AMorvekAttackTarget::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UMaterialInstanceDynamic* Glow = Material;
    // Material is null when the slot mesh is shown without an overlay; such a target does not
    // pulse.
    if (!bActive || !Glow)
        return;
    const UWorld* World = GetWorld();
    // F swings between 0.2 and 1.0 about every 0.7 seconds. Blue is not scaled by it, so the glow
    // turns bluer as it dims.
    const float F = 0.6f + 0.4f * float(std::sin(9.0 * (World ? World->GetTimeSeconds() : 0.0)));
    Glow->SetVectorParameterValue("Color", FLinearColor(F * Colour.R * Brightness, F * Colour.G * Brightness, Colour.B * Brightness, 1.0f));
    // The cube's opacity runs from 0.756 to 0.98, the overlay's from 0.56 to 1.0 times
    // OverlayStrength.
    Glow->SetScalarParameterValue("Opacity", bUseVisual ? (0.45f + 0.55f * F) * OverlayStrength : 0.7f + 0.28f * F);
}
