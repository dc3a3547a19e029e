/*
 * Expands the implementation macro for the interface that the header declares.
 */
#include "Player/MorvekCombatOwner.h"

MORVEK_IMPLEMENT_INTERFACE(UMorvekCombatOwner, IMorvekCombatOwner)
