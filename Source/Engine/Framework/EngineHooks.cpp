/*
 * Holds the single hook set, constructed on the first call.
 */
#include "Framework/EngineHooks.h"

FEngineHooks& FEngineHooks::Get()
{
    static FEngineHooks Hooks;
    return Hooks;
}
