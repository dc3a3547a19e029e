/*
 * Builds a blocking pane from engine basic shapes and passes sword hits on to the Dream scene that
 * spawned it. It keeps no count and never ticks; the scene decides what a hit means.
 */
#include "Dream/MorvekDreamMirrorStub.h"

#include "Dream/MorvekDreamScene.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/StaticMeshComponent.h"

MORVEK_IMPLEMENT_CLASS(AMorvekDreamMirrorStub, CLASS_None)
{
    MORVEK_PROPERTY(Pane);
}

AMorvekDreamMirrorStub::AMorvekDreamMirrorStub()
{
    PrimaryActorTick.bCanEverTick = false;
    Pane = CreateDefaultSubobject<UStaticMeshComponent>("Pane");
    SetRootComponent(Pane);
    // Function statics, so the assets are looked up once and shared by later panes.
    static UStaticMesh* const Cube = LoadObject<UStaticMesh>(nullptr, "/Engine/BasicShapes/Cube.Cube");
    static UMaterialInterface* const Material =
        LoadObject<UMaterialInterface>(nullptr, "/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial");
    Pane->SetStaticMesh(Cube);
    if (Material)
        Pane->SetMaterial(0, Material);
    Pane->SetRelativeScale3D(FVector(0.48, 0.3, 2.56));
    Pane->SetCollisionProfileName(FName("BlockAllDynamic"));
    Pane->SetCastShadow(false);
}

void AMorvekDreamMirrorStub::OnSwordHit(AActor* Striker, float Damage)
{
    (void)Striker;
    (void)Damage;
    // Scene is weak and set only after spawning, so a hit without a living scene does nothing.
    if (AMorvekDreamScene* Owner = Scene.Get())
        Owner->OnMirrorStubHit();
}
