/*
 * Registers the sweep-target interface; its default answers are inline in the header.
 */
#include "Player/MorvekSweepTarget.h"

MORVEK_IMPLEMENT_INTERFACE(UMorvekSweepTarget, IMorvekSweepTarget)
