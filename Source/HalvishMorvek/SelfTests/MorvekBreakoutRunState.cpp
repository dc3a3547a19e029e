/*
 * Builds the shared run state on the first call and returns that same object afterwards.
 */
#include "SelfTests/MorvekBreakoutRunState.h"

FMorvekBreakoutRunState& FMorvekBreakoutRunState::Get()
{
    static FMorvekBreakoutRunState State;
    return State;
}
