#pragma once
// UMorvekWebMoveTestSubsystem: in every world, at begin play, spawns the side-view movement tools
// whose switches are on: the pogo test ("-MorvekPogoTest", AMorvekPogoTestActor), the web-movement
// comparison ("-MorvekWebMoveTest", AMorvekWebMoveTestActor) and the pan capture ("-MorvekPanCapture",
// AMorvekPanCaptureActor).

#include "CoreMinimal.h"
#include "Framework/WorldSubsystem.h"

class UMorvekWebMoveTestSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekWebMoveTestSubsystem, UWorldSubsystem)
public:
    void OnWorldBeginPlay(UWorld& InWorld) override;
};
