/*
 * Registers the slot record's members for reflection; a new stored field needs an entry here too.
 */
#include "Flow/MorvekFlowSlotSave.h"

MORVEK_IMPLEMENT_CLASS(UMorvekFlowSlotSave, CLASS_None)
{
    MORVEK_PROPERTY(SchemaVersion);
    MORVEK_PROPERTY(RecordName);
    MORVEK_PROPERTY(FurthestScene);
    MORVEK_PROPERTY(PlaySeconds);
    MORVEK_PROPERTY(Deaths);
    MORVEK_PROPERTY(bPreexisting);
    MORVEK_PROPERTY(bCleared);
}
