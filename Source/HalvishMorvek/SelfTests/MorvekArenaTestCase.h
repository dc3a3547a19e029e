#pragma once
// FMorvekArenaTestCase: one case of the arena hazard self-test. Setup runs once when the case
// starts; Run is called every frame with the seconds since the case began and answers true when
// the case is done. A case that runs past LimitSeconds fails "finished in time" and ends.

#include "CoreMinimal.h"

#include <functional>

struct FMorvekArenaTestCase
{
    FString Name;                              // the case's title: in every line and for the filter
    std::function<void()> Setup;
    std::function<bool(float /*CaseSeconds*/)> Run;
    float LimitSeconds = 45.0f;
};
