#pragma once
// The auto test: spawned by the game mode under "-MorvekAutoTest", then drives the game alone.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

class AMorvekAutoTest : public AActor
{
    MORVEK_CLASS(AMorvekAutoTest, AActor)
};
