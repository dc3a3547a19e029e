#pragma once
// AMorvekDreamFallRock (kind "fallrock"): hidden in the ceiling until the player passes TriggerX,
// then shakes loose over the player, falls after them and either hits (a hard, wholly recoverable
// blow no defence stops) or shatters on the floor. World cm.

#include "CoreMinimal.h"

#include "Framework/Actor.h"

class UMorvekDreamSprite;
class USceneComponent;
struct FMorvekDreamSpawnInfo;

class AMorvekDreamFallRock : public AActor
{
    MORVEK_CLASS(AMorvekDreamFallRock, AActor)
public:
    AMorvekDreamFallRock();

    float Damage = 20.0f;                  // damage units (record "dmg")
    float DamageScale = 0.1f;              // health points per damage unit
    TObjectPtr<USceneComponent> Root;      // "Centre"
    TObjectPtr<UMorvekDreamSprite> Sprite;

    float TriggerX = 0.0f;                 // world X the player must reach
    float CeilZ = 0.0f;                    // world Z it drops from
    float FallSpeed = 0.0f;                // cm/s downward
    float StateTime = 0.0f;
    FName State = FName("Waiting");        // Waiting, Shake, Fall, Shatter, Done
    bool bHitPlayer = false;
    bool bConfigured = false;

    void ReadRecord(const FMorvekDreamSpawnInfo& Info);
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

private:
    void Shatter(FName Cue);
};
