#pragma once
// AMorvekClimbShots: the climb shots ("-MorvekClimbShots"): in the 3D view (over the shoulder) puts a
// 420 cm ladder 160 cm in front of the player, walks him onto it and films him climbing at 45 %
// from a camera and a light of its own: 26 pictures without the UI, climb_00..25, 0.12 s apart, in
// Saved/ClimbShots, and for each a line of holds.txt: the feet's height on the ladder and, for each
// hand and foot, its hold's height above the ladder's base and how far the figure's bone of that
// name is from it (-1 without such a bone). "FAIL: the player did not get on the ladder" alone
// when he never climbs within 4 s. Counts the frames' delta times, also while paused.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "SelfTests/MorvekCaptureShots.h"

#include <vector>

class ACameraActor;
class AMorvekPlayerCharacter;
class AMorvekPropLadder;
class APointLight;
class UWorld;

class AMorvekClimbShots : public AActor
{
    MORVEK_CLASS(AMorvekClimbShots, AActor)
public:
    AMorvekClimbShots();

    static constexpr int32 ShotCount = 26;
    static constexpr const char* NoClimbLine = "FAIL: the player did not get on the ladder";

    // "%02d feet %.0f:" and for each limb "  %s z %.0f off %.0f" (LeftHand, RightHand, LeftFoot, RightFoot).
    [[nodiscard]] static FString FormatHoldLine(int32 Shot, float Feet, const float HoldZ[4], const float Off[4]);
    // The world's begin-play hook: spawns the tool under "-MorvekClimbShots".
    static void SpawnIfAsked(UWorld& World);

    void Tick(float DeltaSeconds) override;

    float Elapsed = 0.0f;
    int32 ShotIndex = 0;
    int32 State = 0;   // 0 waiting, 1 approach, 2 climb, 3 settle, 4 write, 5 done
    std::vector<FString> Lines;
    TWeakObjectPtr<AMorvekPropLadder> Ladder;
    TWeakObjectPtr<ACameraActor> ShotCamera;
    TWeakObjectPtr<APointLight> ShotLight;
    FMorvekCaptureShots Shots;

private:
    void Climb(AMorvekPlayerCharacter& Player, class APlayerController& Controller);
    void Write();
};
