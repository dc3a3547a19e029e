#pragma once
// AMorvekForceDome: the boss's force dome. A translucent sphere shell rises around a point,
// pulses, can keep the player inside, draws a warm ring on the ground at its rim and breaks
// apart. The boss (and its self-test) drive it; it shows only in the 3D view, but it holds the
// player in the side view too. Ticks after physics, so the hold corrects the player's position
// after the character has moved in that frame.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

class UMaterialInstanceDynamic;
class USceneComponent;
class UStaticMeshComponent;

class AMorvekForceDome : public AActor
{
    MORVEK_CLASS(AMorvekForceDome, AActor)
public:
    AMorvekForceDome();

    float BreakSeconds = 0.55f;
    float PulseSeconds = 0.6f;
    float HoldInsetCm = 55.0f;    // the player is held this far inside the shell
    float Intensity = 0.9f;
    TObjectPtr<UStaticMeshComponent> Shell;
    TObjectPtr<UMaterialInstanceDynamic> Material;

    // Restarts the dome from any state: rising around Center (radius at least 100 cm, rise at
    // least 0.01 s). A solid dome keeps the player inside.
    void Raise(const FVector& InCenter, float InRadiusCm, float InRiseSeconds, bool bInSolid);
    // Only while not off.
    void Pulse(float Strength);
    // Only while rising or up.
    void Break();
    // Off at once, without the break.
    void HideNow();
    void UpdateMaterial();

    void Tick(float DeltaSeconds) override;

    // 0 off, 1 rising, 2 up, 3 breaking.
    int32 State = 0;
    FVector Center = FVector::ZeroVector;
    float RadiusCm = 650.0f;
    float RiseSeconds = 0.45f;
    float Rise = 0.0f;
    float BreakAlpha = 0.0f;
    bool bSolid = true;
    float PulseTime = 100.0f;     // seconds since the last pulse; 100: none
    float PulseStrength = 0.0f;
    int32 PulseCount = 0;
    int32 PushCount = 0;
    float LastPushTime = -1000.0f;

private:
    TObjectPtr<USceneComponent> Root;
};
