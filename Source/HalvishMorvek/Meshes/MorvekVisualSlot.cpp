/*
 * Registers the row's fields by name, which lets the JSON converter fill an FMorvekVisualSlot from
 * a table row.
 */
#include "Meshes/MorvekVisualSlot.h"

MORVEK_IMPLEMENT_STRUCT(FMorvekVisualSlot)
{
    MORVEK_PROPERTY(Slot);
    MORVEK_PROPERTY(Asset);
    MORVEK_PROPERTY(Scale);
    MORVEK_PROPERTY(Offset);
    MORVEK_PROPERTY(Rotation);
    MORVEK_PROPERTY(Bone);
    MORVEK_PROPERTY(Start);
    MORVEK_PROPERTY(Time);
    MORVEK_PROPERTY(End);
    MORVEK_PROPERTY(StrikeTimes);
}
