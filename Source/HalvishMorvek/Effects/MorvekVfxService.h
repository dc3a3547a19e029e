#pragma once
// UMorvekVfxService: the effects director as the actors below it see it: the world's shared
// particle field and the super shot's effects. The director, which watches those actors from
// above, is its one subclass; Get finds it. Positions and sizes in cm, ages in seconds. Game thread only.

#include "CoreMinimal.h"
#include "Framework/TickableWorldSubsystem.h"

class AActor;
class AMorvekVfxField;

class UMorvekVfxService : public UTickableWorldSubsystem
{
    MORVEK_CLASS(UMorvekVfxService, UTickableWorldSubsystem)
public:
    [[nodiscard]] static UMorvekVfxService* Get(const UObject* WorldContext);
    // The world's field, spawned at the origin on first need; null without a world. A failed spawn
    // is tried again at the next call.
    AMorvekVfxField* GetField();

    // The super shot striking Target at Location, travelling along Direction.
    virtual void PlaySuperImpact(AActor* Shooter, AActor* Target, const FVector& Location, const FVector& Direction) = 0;
    // One step of the super shot's trail from PrevLocation to Location; bEnding on its last step.
    virtual void SuperShotTrail(AActor* Shooter, const FVector& PrevLocation, const FVector& Location,
                                const FVector& Direction, float Size, float AgeSeconds, bool bEnding) = 0;

    TObjectPtr<AMorvekVfxField> Field;
};
