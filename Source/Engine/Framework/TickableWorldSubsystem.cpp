/*
 * Supplies the class definition of the abstract ticking base; its methods are inline.
 */
#include "Framework/TickableWorldSubsystem.h"

MORVEK_IMPLEMENT_CLASS(UTickableWorldSubsystem, CLASS_Abstract) {}
