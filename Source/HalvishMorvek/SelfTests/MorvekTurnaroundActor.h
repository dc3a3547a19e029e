#pragma once
// AMorvekTurnaroundActor: the model turnaround ("-MorvekTurnaround"): the boss, held still and alone
// in view, turned in steps of 30 degrees and pictured without the UI in three series of twelve in
// Saved/Turnaround: nolegs_000..330 (legs in), legs_000..330 (legs out), then firstmodel_000..330 (the
// static rest-pose model SM_Morvek standing 760 cm tall in her place); the shot named k*30 shows a
// yaw of 180 + 30k. Without the model the run ends after 24 shots. 6 s of game time and a boss
// first; 2.5 s before each series, 0.6 s between shots. The list goes to Saved/Turnaround/shots.txt.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "SelfTests/MorvekCaptureShots.h"

class AMorvekBoss;
class AStaticMeshActor;

class AMorvekTurnaroundActor : public AActor
{
    MORVEK_CLASS(AMorvekTurnaroundActor, AActor)
public:
    AMorvekTurnaroundActor();

    static constexpr const char* ModelPath = "/Game/MorvekDemo/Art/Characters/Morvek/morvek_v1/StaticMeshes/SM_Morvek.SM_Morvek";
    static constexpr int32 ShotsPerSeries = 12;

    // "nolegs_000" .. "firstmodel_330": the series' name and the angle of shot Index.
    [[nodiscard]] static FString ShotName(const FString& Series, int32 Index);

    void Tick(float DeltaSeconds) override;

    int32 ShotIndex = -1;
    float StepStart = 0.0f;
    bool bSetUp = false;
    bool bLegsOut = false;
    TWeakObjectPtr<AStaticMeshActor> Model;
    FMorvekCaptureShots Shots;

private:
    void Turn(AMorvekBoss& Boss, double Yaw);
};
