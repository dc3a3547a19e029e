#pragma once
// AMorvekPropBrokenGlass: a prop without shape parts that lays a broken-glass look over the
// whole screen for about a second. Cracks spread from Center over the first SpreadShare of the life, hold, and clear after
// ClearFromShare; the shards drift a little against camera turns and shake with a fading jitter.
// The picture is the post-process material M_MorvekVoid_BrokenGlass on an unbound post-process
// volume the prop spawns and owns; the prop destroys itself at the end of its life (or at once
// when the material or the volume cannot be made), and the volume goes with it.
// Spawn it with SpawnGlass / SpawnEdgeGlass, which set its parameters before it begins play.

#include "CoreMinimal.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector2D.h"
#include "Props/MorvekPropActor.h"

class APostProcessVolume;
class UMaterialInstanceDynamic;

class AMorvekPropBrokenGlass : public AMorvekPropActor
{
    MORVEK_CLASS(AMorvekPropBrokenGlass, AMorvekPropActor)
public:
    static constexpr const TCHAR* MaterialPath = TEXT("/Game/MorvekDemo/Art/Tutorial/M_MorvekVoid_BrokenGlass.M_MorvekVoid_BrokenGlass");

    AMorvekPropBrokenGlass();

    // Spawned at the identity transform in the context's world with Seconds = max(Seconds, 0.1),
    // Center and MaxSpread = Spread clamped to 0.02..1; null without a world.
    static AMorvekPropBrokenGlass* SpawnGlass(const UObject* WorldContext, float InSeconds, FVector2D InCenter, float Spread);
    // A glass near the middle of the screen that shatters only the edges; spread
    // clamp(Spread / 0.42, 0.05, 1).
    static AMorvekPropBrokenGlass* SpawnEdgeGlass(const UObject* WorldContext, float InSeconds, float Spread);

    // EdgeOnly = 1, on the material too when it exists.
    void SetEdgeOnly();

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // ---- Reflected ----
    float Seconds = 1.1f;                    // whole life
    FVector2D Center = FVector2D(0.5, 0.5);  // screen fractions
    float SpreadShare = 0.16f;               // share of the life over which the cracks spread
    float ClearFromShare = 0.6f;             // share of the life after which the glass clears
    float MaxSpread = 1.0f;
    float EdgeOnly = 0.0f;                   // 1: only the screen's edges shatter
    TObjectPtr<APostProcessVolume> Volume;
    TObjectPtr<UMaterialInstanceDynamic> Glass;

    // ---- Run-time ----
    float Elapsed = 0.0f;
    float Amount = 0.0f;                     // current visibility 0..1
    bool bHasBaseRotation = false;
    FRotator BaseRotation = FRotator::ZeroRotator;   // the camera's rotation when first seen
};
