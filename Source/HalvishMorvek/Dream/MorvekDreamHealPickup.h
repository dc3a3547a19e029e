#pragma once
// AMorvekDreamHealPickup (kind "flask"): a healing flask that sparkles now and then and makes a
// hurt player whole on touch, unless the flow carries a health share between scenes.

#include "CoreMinimal.h"

#include "Framework/Actor.h"

class UMorvekDreamSprite;
class USceneComponent;

class AMorvekDreamHealPickup : public AActor
{
    MORVEK_CLASS(AMorvekDreamHealPickup, AActor)
public:
    AMorvekDreamHealPickup();

    float ReachCm = 48.0f;                 // pick-up distance in X and in Y
    float GlintEverySeconds = 2.4f;
    TObjectPtr<USceneComponent> Root;      // "Feet"
    TObjectPtr<UMorvekDreamSprite> Flask;
    TObjectPtr<UMorvekDreamSprite> Shine;

    float GlintTimer = 1.0f;
    bool bTaken = false;
    float TakenTime = 0.0f;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
};
