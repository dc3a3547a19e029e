#pragma once
// The auto test: spawned by the game mode under "-MorvekAutoTest", then drives the game alone.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

class AMorvekAutoTest : public AActor
{
    MORVEK_CLASS(AMorvekAutoTest, AActor)
public:
    // Spawns one at the origin when the command line asks for it ("-MorvekAutoTest"); the game mode calls it at the
    // end of StartPlay.
    static void SpawnIfAsked(UWorld& World);
};
