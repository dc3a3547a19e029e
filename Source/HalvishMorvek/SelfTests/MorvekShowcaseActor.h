#pragma once
// AMorvekShowcaseActor: the showcase capture ("-MorvekShowcase"): four pictures of the player's view
// with the UI, in Saved/Showcase: 01_side_view, 02_mid_cut (halfway through the cut to 3D),
// 03_first_person and 04_over_shoulder, then the exit. "-ShowcaseX=<cm>" first places the player
// at that X. Steps in game time; nothing until player 0's pawn is the player character. The list of
// pictures goes to Saved/Showcase/shots.txt, the 3D ones with "arm <share>": how much of the
// over-the-shoulder arm the camera still had (0.00: at the eyes).

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "SelfTests/MorvekCaptureShots.h"

class AMorvekShowcaseActor : public AActor
{
    MORVEK_CLASS(AMorvekShowcaseActor, AActor)
public:
    AMorvekShowcaseActor();

    void Tick(float DeltaSeconds) override;
    void TakeShot(const FString& Name, const FString& Note = FString());

    // The third-person blend at which the first-person camera counts as arrived.
    static constexpr float ArrivedBlend = 0.005f;

    int32 Step = 0;
    float StepStart = 0.0f;
    bool bPlaced = false;
    FMorvekCaptureShots Shots;
};
