#pragma once
// AMorvekDreamBits: a pool of up to 64 short-lived flip-book quads of the side view (leaves,
// petals, rocks, sand, motes, fireflies, embers, drops and the mirror's shards) that fly under
// gravity, spin and fade. The sheet "UI/Dream/cave_fx.png" holds 11 rows of 8 x 8 frames, one row
// a kind. Bits show only in the side view, 49 cm in front of the play plane. Positions are dream
// pixels (+y down), velocities dream pixels a second, angles radians.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <vector>

class UMaterialInstanceDynamic;
class USceneComponent;
class UStaticMeshComponent;
class UTexture2D;

struct FMorvekDreamBit
{
    TWeakObjectPtr<UStaticMeshComponent> Component;
    TWeakObjectPtr<UMaterialInstanceDynamic> Material;
    FVector2D Position = FVector2D::ZeroVector;
    FVector2D Velocity = FVector2D::ZeroVector;
    float Lifetime = 0.01f;
    float Age = 0.0f;
    float Gravity = 0.0f;
    float Drag = 0.0f;
    float FramesPerSecond = 0.0f;   // 0 spreads the frames over the lifetime
    float Angle = 0.0f;
    float Spin = 0.0f;
    int32 Row = 0;
    int32 FrameCount = 1;
    int32 CurrentFrame = -1;
    bool bAlive = false;
};

class AMorvekDreamBits : public AActor
{
    MORVEK_CLASS(AMorvekDreamBits, AActor)
public:
    static constexpr int32 MaxBits = 64;

    AMorvekDreamBits();

    void Tick(float DeltaSeconds) override;

    TObjectPtr<USceneComponent> Root;
    TObjectPtr<UTexture2D> Sheet;
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> Materials;
    std::vector<FMorvekDreamBit> Bits;
    int32 EmittedCount = 0;
    bool bSheetTried = false;

    // One bit of Kind ("leaf_a" ... "shard", without regard to case); nothing for an unknown
    // kind, without the sheet, or with all 64 bits in flight. A lifetime below 0.01 s is 0.01 s.
    void Emit(FName Kind, const FVector2D& Position, const FVector2D& Velocity, float Lifetime, float Gravity, float Drag,
              float Fps, float Angle, float Spin);
    // Count shards from around Position flying away along -Direction (the striker's side is
    // +Direction), drawn from the process-wide generator.
    void BurstShards(int32 Count, const FVector2D& Position, float Direction);

private:
    FMorvekDreamBit* AcquireBit();
};
