#pragma once
// ACutSeam: a standing slab (12 x 120 x 260 cm) that the player cuts with the sword to switch
// between the side view and 3D. It shows as a glowing, pulsing crack of eight jagged segments (or,
// without its materials, as a pulsing slab). It blocks nothing: the sword's overlap query finds it.
// Only the player character's strikes count; the super shot passes through. Game thread only.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Player/RealityMode.h"
#include "Player/SwordHittable.h"

class UMaterialInstanceDynamic;
class UStaticMeshComponent;

class ACutSeam : public AActor, public ISwordHittable
{
    MORVEK_CLASS(ACutSeam, AActor)
public:
    ACutSeam();

    bool bToggle = true;                                 // a hit asks for the other mode
    ERealityMode TargetMode = ERealityMode::FirstPerson3D;   // else this one
    TObjectPtr<UStaticMeshComponent> Mesh;
    TObjectPtr<UMaterialInstanceDynamic> Material;       // the pulsing material

    int32 SeamUses = 0;                                  // shifts started by hits on this seam
    bool bCrackBuilt = false;

    // The damage is ignored.
    void OnSwordHit(AActor* Striker, float Damage) override;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
};
