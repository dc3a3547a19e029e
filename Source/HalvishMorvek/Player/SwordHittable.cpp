/*
 * Registers the sword-hit interface; what a hit does lives in its implementers.
 */
#include "Player/SwordHittable.h"

MORVEK_IMPLEMENT_INTERFACE(USwordHittable, ISwordHittable)
