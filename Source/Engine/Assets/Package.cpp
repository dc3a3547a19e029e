/*
 * Implements the package class, which adds no behaviour to UObject.
 */
#include "Assets/Package.h"

#include "Object/Class.h"

MORVEK_IMPLEMENT_CLASS(UPackage, CLASS_None)
{
}
