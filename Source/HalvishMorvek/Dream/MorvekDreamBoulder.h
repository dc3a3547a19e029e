#pragma once
// AMorvekDreamBoulder (kind "boulder"): blocks the way until a blow of super strength breaks it;
// the ordinary sword only cracks it. The record's x is its left edge; sizes in dream pixels.

#include "CoreMinimal.h"
#include "Player/SwordHittable.h"

#include "Framework/Actor.h"

class UBoxComponent;
class UMorvekDreamSprite;
class USceneComponent;
struct FMorvekDreamSpawnInfo;

class AMorvekDreamBoulder : public AActor, public ISwordHittable
{
    MORVEK_CLASS(AMorvekDreamBoulder, AActor)
public:
    AMorvekDreamBoulder();

    float SuperDamage = 2.5f;              // a blow at least this strong (health points) breaks it
    TObjectPtr<USceneComponent> Root;
    TObjectPtr<UBoxComponent> Block;
    TObjectPtr<UMorvekDreamSprite> Sprite;

    float WidthPx = 44.0f;                 // record "w"
    float HeightPx = 48.0f;                // record "h"
    bool bBroken = false;
    int32 CrackCount = 0;
    float FlashTimer = 0.0f;

    void ReadRecord(const FMorvekDreamSpawnInfo& Info);
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    // Any striker counts (the sword, the super shot).
    void OnSwordHit(AActor* Striker, float Damage) override;
};
