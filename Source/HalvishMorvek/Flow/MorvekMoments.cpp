/*
 * Hands out one function-local static event by reference, shared by all callers.
 */
#include "Flow/MorvekMoments.h"

FMorvekMomentEvent& FMorvekMoments::Get()
{
    static FMorvekMomentEvent Event;
    return Event;
}
