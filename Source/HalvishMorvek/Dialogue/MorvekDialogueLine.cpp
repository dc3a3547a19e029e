/*
 * Lists the dialogue line's fields for the reflection macros, one property per field.
 */
#include "Dialogue/MorvekDialogueLine.h"

MORVEK_IMPLEMENT_STRUCT(FMorvekDialogueLine)
{
    MORVEK_PROPERTY(Key);
    MORVEK_PROPERTY(Speaker);
    MORVEK_PROPERTY(Text);
    MORVEK_PROPERTY(Seconds);
    MORVEK_PROPERTY(Take);
    MORVEK_PROPERTY(StartSeconds);
    MORVEK_PROPERTY(Reveal);
    MORVEK_PROPERTY(Cue);
}
