#pragma once
// AMorvekBreakoutTest: the breakout self-test's actor, spawned under the breakout and ending test
// switches. It does nothing yet; the checks it runs come with the self-test harness.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

class AMorvekBreakoutTest : public AActor
{
    MORVEK_CLASS(AMorvekBreakoutTest, AActor)
};
