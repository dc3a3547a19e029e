#pragma once
// The player's profile: every persistent setting and the key bindings. The reflected property
// names are the stored field names. Volumes are factors 0..1.

#include "CoreMinimal.h"
#include "Framework/SaveGame.h"

#include <map>

class UMorvekFlowProfileSave : public USaveGame
{
    MORVEK_CLASS(UMorvekFlowProfileSave, USaveGame)
public:
    int32 SchemaVersion = 2;
    bool bSeededFirstRun = false;   // slot 1 has been seeded
    float MasterVolume = 0.8f;
    bool bDreamVignette = true;
    bool bReducedEffects = false;
    bool bScreenShake = true;
    bool bPixelFilterOnWebArt = false;
    bool bVoices = true;
    bool bQuietWhenTalking = false;
    bool bSubtitleDialogue = true;
    bool bArrowKeyLook = false;
    float MusicVolume = 0.6f;
    float EffectsVolume = 0.8f;
    float VoiceVolume = 1.0f;
    int32 MenuKeys = 0;             // 0..2
    int32 BossBarStyle = 0;         // 0..2
    std::map<FString, FString> KeyBindings;   // action id -> key name
    int32 MovementProfile = 2;      // 0 Classic 2D, 1 3D, 2 Balanced
    float MouseSensitivity = 1.0f;  // 0.2..3.0
    int32 LastSlot = 0;             // 0..2
};
