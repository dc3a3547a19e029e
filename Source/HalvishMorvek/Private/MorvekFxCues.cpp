#include "MorvekFxCues.h"

// The audio service is not part of the build yet: until it is, the effects stay silent.
void FMorvekFxCues::Play(const UObject*, FName) {}

int32 FMorvekFxCues::GetPlayCount(const UObject*, FName)
{
    return 0;
}
