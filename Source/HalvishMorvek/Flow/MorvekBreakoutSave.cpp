/*
 * Registers the seen flag under its member name for reflection.
 */
#include "Flow/MorvekBreakoutSave.h"

MORVEK_IMPLEMENT_CLASS(UMorvekBreakoutSave, CLASS_None)
{
    MORVEK_PROPERTY(bSeen);
}
