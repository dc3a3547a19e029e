#pragma once
// AMorvekDreamCampfire (kind "campfire"): a burning fire whose warm light flickers.

#include "CoreMinimal.h"

#include "Framework/Actor.h"

class UMorvekDreamSprite;
class UPointLightComponent;
class USceneComponent;

class AMorvekDreamCampfire : public AActor
{
    MORVEK_CLASS(AMorvekDreamCampfire, AActor)
public:
    AMorvekDreamCampfire();

    TObjectPtr<USceneComponent> Root;
    TObjectPtr<UMorvekDreamSprite> Sprite;
    TObjectPtr<UPointLightComponent> Light;   // "Glow", candelas
    float Time = 0.0f;                        // s since start

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
};
