#pragma once
// The records of the sound service: one row of the cue table (Content/Data/audio_cues.json, its
// property names being the JSON keys), the director's tuning from the same file, the pick memory
// of a cue and one voice or effect preload in flight.

#include "CoreMinimal.h"

#include <map>
#include <memory>
#include <vector>

class FStreamableHandle;

struct FMorvekAudioCue
{
    MORVEK_STRUCT(FMorvekAudioCue)

    FString CueID;                     // rows with an empty id are dropped
    FString Category;                  // "Music" (any case): the music bus; else the effects bus
    std::vector<FString> Files;        // package paths, "/Game/MorvekDemo/Audio/SFX/ui_back"
    float Volume = 1.0f;
    float PitchVariance = 0.0f;        // pitch uniform in 1 -+ this
    bool Looping = false;              // kept with the row; loops are whatever StartLoop starts
    bool Spatialized = false;          // PlayCueAtLocation places it in the world
    FString PickMode;                  // "Fixed", "Sequence", anything else: random, no repeat
    int32 PickIndex = 0;               // the file of "Fixed"
    float SequenceResetSeconds = 1.5f; // "Sequence" starts over after a longer pause
    float MinGapSeconds = 0.0f;        // > 0: sooner requests are dropped
    std::map<FString, float> Marks;    // named times (s) in the sound; names any case

    [[nodiscard]] bool IsMusic() const;
};

struct FMorvekAudioDirectorSettings
{
    MORVEK_STRUCT(FMorvekAudioDirectorSettings)

    float DiningFullDistance = 300.0f;     // cm from the dinner table at which its tune is full
    float DiningSilentDistance = 1600.0f;  // cm at which it is silent
    float DiningVoidMusicLevel = 0.3f;     // the void music's level under a full dining tune
    bool CutUsesDreamShift = true;
    float VoiceMusicLevel = 0.5f;          // music duck while a line speaks
    float QuietMusicLevel = 0.2f;          // ... with the quiet-when-talking option
    float QuietEffectsLevel = 0.3f;
    float VoiceGain = 1.0f;
};

struct FMorvekAudioPickState
{
    MORVEK_STRUCT(FMorvekAudioPickState)

    int32 LastIndex = -1;               // -1: never picked
    double LastPlaySeconds = -1e9;      // world game time of the last pick
};

struct FMorvekVoicePreloadRequest
{
    FString Path;
    std::shared_ptr<FStreamableHandle> Handle;
};
