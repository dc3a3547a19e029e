#pragma once
// AMorvekFlipShotsActor: the flip shots capture ("-MorvekFlipShots", in a world with the boss and
// the player, such as ?Scene=Boss). In four set-ups it stands the player and the boss at fixed
// spots, starts the player in 3D, asks for the flip to the side view and takes six pictures at
// fixed times after the flip began, one log line each; then writes <Saved>/FlipShots/flipshots.txt
// and asks for a normal exit. World cm, seconds. Ticks after movement and the cameras.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <vector>

struct FMorvekFlipShotsSetup
{
    const char* Name;
    double PlayerX, PlayerY, BossX, BossY;
};

class AMorvekFlipShotsActor : public AActor
{
    MORVEK_CLASS(AMorvekFlipShotsActor, AActor)
public:
    AMorvekFlipShotsActor();

    int32 CaseIndex = 0;                  // 0..3; 4 done
    int32 ShotIndex = 0;                  // next picture 0..5
    float CaseStartSeconds = -1.0f;
    float FlipSeconds = -1.0f;
    float StartSeconds = -1.0f;
    std::vector<FString> Lines;

    void Tick(float DeltaSeconds) override;

    [[nodiscard]] static const std::vector<FMorvekFlipShotsSetup>& GetSetups();
    // Seconds after the flip of the six pictures.
    [[nodiscard]] static const std::vector<float>& GetShotTimes();
    // "<setup>_%04d.png" with the picture time in whole milliseconds, rounded.
    [[nodiscard]] static FString MakeFileName(const char* Setup, float ShotSeconds);
    [[nodiscard]] static FString GetFolder();
};
