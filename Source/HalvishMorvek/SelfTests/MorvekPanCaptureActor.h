#pragma once
// AMorvekPanCaptureActor: the pan capture ("-MorvekPanCapture"): short numbered series of pictures of
// the player, without the UI, in Saved/PanCapture, counted in rendered frames after
// "-PanCaptureAfter=" seconds of game time (8): the pan (slid 1.3 cm along +X every frame, pan_0..7),
// "-PanCaptureWalk" (walking right, walk_0..7), "-PanCaptureMoves" (a frame-counted script of his
// moves, 20 pictures named after the pose) or "-PanCaptureCut" (up to 8 pictures inside the cut to
// 3D, cut_0..7); the first of cut, moves, walk wins. "-PanCaptureName=" replaces the series' name
// when it is one plain name. Then the exit; the list of pictures goes to Saved/PanCapture/shots.txt.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "SelfTests/MorvekCaptureShots.h"

class AMorvekPlayerCharacter;

class AMorvekPanCaptureActor : public AActor
{
    MORVEK_CLASS(AMorvekPanCaptureActor, AActor)
public:
    AMorvekPanCaptureActor();

    enum class ESeries { Pan, Walk, Moves, Cut };
    // The series the command line asks for, and its default name.
    [[nodiscard]] static ESeries SeriesFor(const FString& CommandLine);
    [[nodiscard]] static const char* DefaultName(ESeries Series);
    // "-PanCaptureName=" when it is one plain name, else the series' default (a warning once).
    [[nodiscard]] FString SeriesName(const FString& CommandLine, ESeries Series);

    void Tick(float DeltaSeconds) override;
    void TakePoseShot(const FString& Pose);

    int32 Frame = -1;
    int32 CutShots = 0;
    FVector MovesStart = FVector::ZeroVector;
    FMorvekCaptureShots Shots;

private:
    void RunMoves(AMorvekPlayerCharacter& Player);
    void Exit();
    FString Name;
    bool bWarnedName = false;
};
