/*
 * Registers the abstract base class from which interface class tokens derive.
 */
#include "Object/Interface.h"

MORVEK_IMPLEMENT_CLASS(UInterface, CLASS_Abstract | CLASS_Interface) {}
