#pragma once
// AMorvekSuperShot: the super move's projectile. Flies Range cm along Direction at Speed, sweeping
// one box overlap per frame over the stretch it covers, and strikes every sword-hittable actor in
// its path once for Damage (cut seams excepted: the shot never shifts the view). Destroys itself at
// the end of its range or when its shooter is gone. Ticks after physics. Game thread only.
// Its impacts and trail are drawn by the world's effects director.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <functional>
#include <vector>

class AMorvekPlayerCharacter;

class AMorvekSuperShot : public AActor
{
    MORVEK_CLASS(AMorvekSuperShot, AActor)
public:
    AMorvekSuperShot();

    TWeakObjectPtr<AMorvekPlayerCharacter> Shooter;
    FVector Direction = FVector(1.0, 0.0, 0.0);
    float Speed = 3000.0f;
    float Range = 3000.0f;
    float Damage = 6.0f;
    FVector HalfSize = FVector(60.0, 90.0, 150.0);
    float Travelled = 0.0f;
    float Age = 0.0f;
    int32 EffectCard = 0;   // the sprite's card drawing the shot; 0 = none
    bool bActive = false;
    std::vector<TObjectPtr<AActor>> HitActors;

    // Answers in place of the world's overlap query when set (tests): actors in the box.
    std::function<std::vector<AActor*>(const FVector& Center, const FQuat& Rotation, const FVector& HalfExtent)> OverlapQuery;

    void Tick(float DeltaSeconds) override;
};
