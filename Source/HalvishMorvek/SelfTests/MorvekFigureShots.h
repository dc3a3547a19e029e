#pragma once
// The figure shots ("-MorvekFigureShots=2D" or "=3D", with -Offscreen -Screenshot): holds the
// player's view in the side view or in the third-person 3D view and, at CheckSeconds, checks what
// the render scene draws of the figures: in 2D the player's sprite card and no figure in the colour
// pass; in 3D the player's and every boss figure's skinned body posed (a bone palette) and no
// shape-body mesh they replace drawn. The result goes to <Saved>/SelfTests/FigureShots.txt ("PASS
// ..." or "FAIL ..."); the run's -QuitAfter takes the picture.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

class AMorvekFigureShots : public AActor
{
    MORVEK_CLASS(AMorvekFigureShots, AActor)
public:
    AMorvekFigureShots();

    // Spawns one at the origin when the command line asks for it ("-MorvekFigureShots="); the game mode calls it at the
    // end of StartPlay.
    static void SpawnIfAsked(UWorld& World);

    float CheckSeconds = 2.5f;
    bool b3D = true;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

private:
    [[nodiscard]] FString Check() const;
    bool bDone = false;
};
