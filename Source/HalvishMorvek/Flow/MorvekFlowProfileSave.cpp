/*
 * Lists the profile's members for reflection, one entry per stored setting. A new setting needs
 * its entry here as well as its member, and renaming a member changes the field name that existing
 * saves are matched by.
 */
#include "Flow/MorvekFlowProfileSave.h"

MORVEK_IMPLEMENT_CLASS(UMorvekFlowProfileSave, CLASS_None)
{
    MORVEK_PROPERTY(SchemaVersion);
    MORVEK_PROPERTY(bSeededFirstRun);
    MORVEK_PROPERTY(MasterVolume);
    MORVEK_PROPERTY(bDreamVignette);
    MORVEK_PROPERTY(bReducedEffects);
    MORVEK_PROPERTY(bScreenShake);
    MORVEK_PROPERTY(bPixelFilterOnWebArt);
    MORVEK_PROPERTY(bVoices);
    MORVEK_PROPERTY(bQuietWhenTalking);
    MORVEK_PROPERTY(bSubtitleDialogue);
    MORVEK_PROPERTY(bArrowKeyLook);
    MORVEK_PROPERTY(MusicVolume);
    MORVEK_PROPERTY(EffectsVolume);
    MORVEK_PROPERTY(VoiceVolume);
    MORVEK_PROPERTY(MenuKeys);
    MORVEK_PROPERTY(BossBarStyle);
    MORVEK_PROPERTY(KeyBindings);
    MORVEK_PROPERTY(MovementProfile);
    MORVEK_PROPERTY(MouseSensitivity);
    MORVEK_PROPERTY(LastSlot);
}
