#pragma once
// AMorvekBreakoutTest: the breakout self-test's actor, spawned under the breakout and ending test
// switches. It does nothing yet; the checks it runs come with the self-test harness.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

class AMorvekBreakoutTest : public AActor
{
    MORVEK_CLASS(AMorvekBreakoutTest, AActor)
public:
    // Spawns one at the origin when the command line asks for it ("-MorvekBreakoutTest",
    // "-MorvekBreakoutCapture" or "-MorvekEndingTest"); the breakout's world subsystem calls it
    // when the world begins play.
    static void SpawnIfAsked(UWorld& World);
};
