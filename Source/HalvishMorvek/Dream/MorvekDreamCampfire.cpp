/*
 * Loops a burning sprite and varies a point light over it. BeginPlay starts the clip once, and
 * Tick alone drives the light from the accumulated time.
 */
#include "Dream/MorvekDreamCampfire.h"

#include "Props/MorvekDreamSprite.h"

#include "Framework/Components/PointLightComponent.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamCampfire, CLASS_None)
{
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Sprite);
    MORVEK_PROPERTY(Light);
}

AMorvekDreamCampfire::AMorvekDreamCampfire()
{
    PrimaryActorTick.bCanEverTick = true;
    Root = CreateDefaultSubobject<USceneComponent>("Feet");
    SetRootComponent(Root);
    Sprite = CreateDefaultSubobject<UMorvekDreamSprite>("Sprite");
    Sprite->SetupAttachment(Root);
    Light = CreateDefaultSubobject<UPointLightComponent>("Glow");
    Light->SetupAttachment(Root);
    Light->SetRelativeLocation(FVector(0.0, 60.0, 80.0));
    Light->SetIntensityUnits(ELightUnits::Candelas);
    Light->SetIntensity(30.0f);
    Light->SetAttenuationRadius(900.0f);
    Light->SetLightColor(FLinearColor(1.0f, 0.62f, 0.32f, 1.0f), true);
    Light->SetCastShadows(false);
}

void AMorvekDreamCampfire::BeginPlay()
{
    AActor::BeginPlay();
    Sprite->SetSheet(FName("campfire"));
    Sprite->PlayClip(FName("burn"), true);
}

void AMorvekDreamCampfire::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    Time += DeltaSeconds;
    // Two sines of different speed overlap so the flicker doesn't look like a plain pulse. The
    // intensity stays within 25.5 plus or minus 4.5, that is 21 to 30 candelas, so the
    // constructor's 30 is the upper limit.
    Light->SetIntensity(25.5f + 3.0f * std::sin(9.0f * Time) + 1.5f * std::sin(23.0f * Time));
}
