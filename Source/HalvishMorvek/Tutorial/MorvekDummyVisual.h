#pragma once
// UMorvekDummyVisual: the training dummy's own look on a harmless boss. A body mesh and an axe
// from the visual slot table ("Dummy.Body", "Dummy.Axe") replace the boss's body; the axe rests,
// rises, strikes and recovers with the boss's attack states, the body leans with it, and a glowing
// disc on the floor in front grows brighter as the blow comes (it replaces the boss's own floor
// warnings). Without the "Dummy.Body" slot nothing is built and the boss keeps its own look.
//
// Angles in degrees (pitch about the pivots' Y axis), lengths in cm, times in seconds.

#include "CoreMinimal.h"
#include "Framework/ActorComponent.h"

class USceneComponent;
class UStaticMeshComponent;
class UMaterialInstanceDynamic;

class UMorvekDummyVisual : public UActorComponent
{
    MORVEK_CLASS(UMorvekDummyVisual, UActorComponent)
public:
    UMorvekDummyVisual();

    // ---- Reflected ----
    FVector AxeGrip = FVector(26.0, 42.0, 112.0);   // axe pivot on the body pivot
    float RestDegrees = -14.0f;
    float RaisedDegrees = 30.0f;
    float RaiseLift = 70.0f;
    float StruckDegrees = -108.0f;
    float RaiseShare = 0.7f;          // of the windup spent raising the axe
    float StrikeShare = 0.35f;        // of the active time spent on the swing
    float LeanDegrees = 9.0f;
    FLinearColor WarningColor = FLinearColor(1.0f, 0.55f, 0.14f, 1.0f);
    FLinearColor WarningCueColor = FLinearColor(1.0f, 0.93f, 0.7f, 1.0f);
    float WarningCueSeconds = 0.13f;  // before the first hit, the disc takes the cue colour
    float WarningDiameter = 260.0f;
    float WarningForward = 120.0f;
    float WarningIntensity = 2.2f;
    TObjectPtr<USceneComponent> BodyPivot;   // at the boss's feet
    TObjectPtr<USceneComponent> AxePivot;    // child of the body pivot
    TObjectPtr<UStaticMeshComponent> Body;
    TObjectPtr<UStaticMeshComponent> Axe;
    TObjectPtr<UStaticMeshComponent> Warning;
    TObjectPtr<UMaterialInstanceDynamic> WarningGlow;

    // ---- Run-time state ----
    bool bBuilt = false;
    uint8 LastState = 255;            // 255: the first frame counts as a change
    float StateSeconds = 0.0f;
    float AxeAngle = 0.0f;
    float BodyLean = 0.0f;
    float AxeLift = 0.0f;
    float StateStartAngle = 0.0f;
    float WarningStrength = 0.0f;     // the disc's last strength o (0 while hidden)

    // A mesh component of that name owned by the boss on Parent: no collision, no overlaps, no
    // effect on navigation, registered at once.
    UStaticMeshComponent* AddMeshPart(FName Name, USceneComponent* Parent);

    void BeginPlay() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    void UpdateWarning(class AMorvekBoss* Boss, float FirstHitIn, float Windup);
};
