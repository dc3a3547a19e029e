#pragma once
// AMorvekPogoTestActor: the pogo test ("-MorvekPogoTest"). Drops the player over a target (the
// dream's first spiked crab, else the gray-box room's parry dummy) holding down, swings on the way
// down and checks that it is the down swing, that the sprite shows it, that it strikes and bounces
// him up at the combat component's PogoSpeed to the height that speed reaches under 4352 cm/s²,
// and that down + attack on the ground is a side swing. It plays under the Classic2D profile,
// whose numbers those are. Six "PASS text" lines, last
// "RESULT: %d failed", in Saved/PogoTest/results.txt; pictures swing.png and peak.png. Game time.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <vector>

class AMorvekPogoTestActor : public AActor
{
    MORVEK_CLASS(AMorvekPogoTestActor, AActor)
public:
    AMorvekPogoTestActor();

    // The rise PogoSpeed gives under the side view's gravity (4352 cm/s²): v² / 8704.
    [[nodiscard]] static float ExpectedRise(float PogoSpeed) { return PogoSpeed * PogoSpeed / 8704.0f; }

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;
    void ReportCheck(bool bPass, const FString& Text);
    void Finish();

    int32 State = 0;   // 0 set-up, 1 drop and down swing, 2 ground swing, 99 finished
    float Clock = 0.0f;
    float DropZ = 0.0f;
    float BounceZ = 0.0f;
    int32 PogoCountAtStart = 0;
    int32 HitCountAtStart = 0;
    bool bDownSwingSeen = false;
    bool bSpriteClipSeen = false;
    bool bBounced = false;
    float UpwardSpeed = 0.0f;
    float PeakZ = -1e9f;
    bool bGroundSwingWasDown = true;
    bool bGroundSwingSeen = false;
    bool bSwingShotTaken = false;
    bool bPeakShotTaken = false;
    FString TargetName;
    std::vector<FString> Lines;
    int32 Failed = 0;
};
