/*
 * Supplies the class implementation macro for UInputAction, with an empty body.
 */
#include "Input/InputAction.h"

#include "Object/Class.h"

MORVEK_IMPLEMENT_CLASS(UInputAction, CLASS_None)
{
}
