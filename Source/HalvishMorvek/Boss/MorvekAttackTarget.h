#pragma once
// AMorvekAttackTarget: a small sword-hittable target (the boss's glint, time-hold fracture and
// shell seam). While active it is shown, collides, glows with a pulse and reports every strike
// through OnStruck; inactive, it is hidden, has no collision and ignores strikes. It shows either
// its plain cube or, when its visual slot loaded, the slot's mesh.

#include "CoreMinimal.h"
#include "Core/Delegate.h"
#include "Framework/Actor.h"
#include "Player/SwordHittable.h"

class UMaterialInstanceDynamic;
class UStaticMeshComponent;
class AMorvekAttackTarget;

DECLARE_MULTICAST_DELEGATE_TwoParams(FAttackTargetStruckEvent, AMorvekAttackTarget* /*Target*/, AActor* /*Striker*/);

class AMorvekAttackTarget : public AActor, public ISwordHittable
{
    MORVEK_CLASS(AMorvekAttackTarget, AActor)
public:
    AMorvekAttackTarget();

    float Brightness = 1.4f;                  // the boss sets its TelegraphBrightness every frame
    TObjectPtr<UStaticMeshComponent> Mesh;    // root: the plain cube
    TObjectPtr<UStaticMeshComponent> Visual;  // the slot's mesh, absolute scale
    TObjectPtr<UMaterialInstanceDynamic> Material;

    FAttackTargetStruckEvent OnStruck;
    FName Kind;                               // "Glint", "Fracture", "Seam"
    FLinearColor Colour = FLinearColor(0.6f, 0.95f, 1.0f, 1.0f);
    float OverlayStrength = 0.5f;             // <= 0: the slot visual gets no overlay
    bool bActive = false;
    bool bUseVisual = false;
    bool bShowParts = true;
    int32 StrikeCount = 0;
    float LastDamage = 0.0f;

    // Scale = SizeCm / 100; loads the slot's mesh into Visual when the table has it.
    void Setup(FName InKind, const FVector& SizeCm, const FLinearColor& InColour, FName VisualSlot, float InOverlayStrength);
    void SetPartsShown(bool bShow);
    // Active: shown and colliding; inactive: hidden without collision.
    void SetActive(bool bNewActive);

    void OnSwordHit(AActor* Striker, float Damage) override;
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
};
