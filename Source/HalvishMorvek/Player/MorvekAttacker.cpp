/*
 * Supplies the single definition behind the interface that the header declares.
 */
#include "Player/MorvekAttacker.h"

MORVEK_IMPLEMENT_INTERFACE(UMorvekAttacker, IMorvekAttacker)
