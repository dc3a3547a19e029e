#pragma once
// UMorvekAudio: every sound of the game, asked for by cue name ("ui_menu_move",
// "Dream.Crab.Defeat"). The cue table (Content/Data/audio_cues.json, read on first use) says
// which files a cue has, how one is picked, how loud it is and on which bus it plays. A name
// that is not in the table plays nothing; nothing here ever reports an error to the caller.
//
// Volumes are factors 0..1 multiplied along a chain:
//   effects one-shot       EffectsDuck x MasterVolume x cue Volume x EffectsVolume
//   music one-shot (2D)    factor MasterVolume x Volume, level max(MusicVolume x MusicDuck, 0.001)
//   loop                   factor MasterVolume x Volume, level GetLoopVolume (never below 0.001)
//   voice line             factor max(VoiceGain, 0) x MasterVolume, level max(VoiceVolume, 0.001)
// The ducks are lowered while a voice line speaks. Components never go below level 0.001, so a
// silenced loop keeps its place in the music.
//
// Loops are audio components kept by cue name; every level change stops them all, and the
// audio director starts the next scene's. Voice lines follow the dialogue's line event and are
// found by name ("/Game/MorvekDemo/Audio/VoiceFinal/vo_<line>_<take>[_alt]", else the voice set
// of the option). Game thread only.

#include "CoreMinimal.h"
#include "Framework/GameInstanceSubsystem.h"
#include "Audio/MorvekAudioCue.h"

#include <memory>
#include <unordered_set>
#include <vector>

class FStreamableManager;
class UAudioComponent;
class USoundAttenuation;
class USoundBase;
class UWorld;
struct FMorvekDialogueLine;

class UMorvekAudio : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekAudio, UGameInstanceSubsystem)
public:
    UMorvekAudio();
    ~UMorvekAudio() override;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // The audio of the context's game instance; null without one.
    [[nodiscard]] static UMorvekAudio* Get(const UObject* WorldContextObject);

    // ---- Cue table ----------------------------------------------------------------------------
    // Reads the table on the first call only (a missing or malformed file leaves it empty).
    void LoadCues();
    // Replaces the table with the rows of Text (the file's format); false when Text is not a JSON
    // object (the table is then empty and the director settings at their defaults).
    bool ParseCueTable(const FString& Text, const FString& SourceName = "Data/audio_cues.json");
    // The first row whose CueID equals the name without regard to case.
    [[nodiscard]] const FMorvekAudioCue* FindCue(FName CueID);
    [[nodiscard]] bool HasCue(FName CueID);
    [[nodiscard]] float GetCueMark(FName CueID, FName MarkName, float Default);
    [[nodiscard]] const FMorvekAudioDirectorSettings& GetDirectorSettings();

    // ---- One-shots ------------------------------------------------------------------------------
    // Picks a file of the cue (updating its pick memory) and loads it through the cache; null when
    // the cue has no files, is inside its MinGapSeconds or the file does not load.
    USoundBase* PickCueSound(const FMorvekAudioCue& Cue, const UObject* WorldContext);
    // True when a sound was picked and the engine started it (only then is it counted).
    bool PlayCue(const UObject* WorldContext, FName CueID);
    bool PlayCueAtLocation(const UObject* WorldContext, FName CueID, const FVector& Location);
    // Context: a game-instance subsystem. Plays the fallback when CueID did not play.
    static void PlayCueWithFallback(const UObject* Context, FName CueID, FName FallbackCueID);
    [[nodiscard]] int32 GetPlayCount(FName CueID) const;

    // ---- Loops and buses ----------------------------------------------------------------------
    void StartLoop(const UObject* WorldContext, FName CueID, float FadeInSeconds);
    void StopLoop(FName CueID, float FadeOutSeconds);
    void StopAllLoops(float FadeOutSeconds);
    // Level 0..1 of a running loop (ignored for a loop that is not running).
    void SetLoopLevel(FName CueID, float Level, float FadeSeconds);
    // min(1, max(0.001, level x bus x duck)).
    [[nodiscard]] float GetLoopVolume(FName CueID);
    void ApplyLoopVolume(FName CueID, float FadeSeconds);
    void ApplyMusicOneShotVolume(float FadeSeconds);
    // Lowers every loop but KeepCueID to at most MaxLevel, remembering the levels once.
    void QuietLoopsExcept(FName KeepCueID, float MaxLevel, float FadeSeconds);
    void RestoreLoopLevels(float FadeSeconds);
    void SetMusicVolume(float Value);
    void SetEffectsVolume(float Value);
    void SetVoiceVolume(float Value);
    // Glides the music's pitch to Pitch (0.3..2) over Seconds (at once when <= 0.01).
    void SetMusicPitch(float Pitch, float Seconds);
    void TickMusicPitch(float DeltaSeconds);

    // ---- Voices -------------------------------------------------------------------------------
    void OnDialogueLine(const FMorvekDialogueLine& Line);
    void HandleVoiceFinished();
    void OnWorldCleanup(UWorld* World, bool bSessionEnded, bool bCleanupResources);
    void SetVoiceDucking(bool bVoicePlaying, float FadeSeconds);
    void StopVoice(float FadeOutSeconds);
    void StopVoiceWithEcho(float FadeSeconds);
    void CarryNextVoiceLine(float FadeSeconds, float HoldSeconds);
    void PlayVoicePreview();
    // 0: the set "Turbo", 1 (any value above 0): "Base"; written to the game-user-settings ini,
    // except under "MorvekUITest" (bVoiceSetInMemory), where it is neither read nor written.
    void SetVoiceOption(int32 Option);
    [[nodiscard]] int32 GetVoiceOption() const { return bVoiceSetBase ? 1 : 0; }
    [[nodiscard]] static FString GetVoiceSetName(int32 Option);
    [[nodiscard]] static FString MakeVoiceFinalPath(FName Line, int32 Take, bool bAlt);
    [[nodiscard]] static FString MakeVoiceSetPath(int32 Option, FName Line, int32 Take);
    // "Boss.Hurt" -> "boss_hurt".
    [[nodiscard]] static FString MakeVoiceLineName(FName Line);
    USoundBase* LoadVoiceSound(const FString& Path);
    // Once a frame (the audio director): the carried line's fade, then the preload.
    void TickVoices();

    static constexpr const char* ConfigSection = "MorvekAudio";
    static constexpr const char* ConfigKey = "VoiceOption";
    static constexpr const char* ConfigFile = "GameUserSettings";

    // ---- State (read by the director, the flow and the self-tests) ------------------------------
    float MasterVolume = 1.0f;
    float VoiceVolume = 1.0f;
    std::vector<FMorvekAudioCue> Cues;
    // Keyed by lower-case file path. An entry reads null once the loader released its sound at a
    // travel, and the sound loads again when next asked for; a file that failed is in FailedSounds
    // and is never tried again. Preloaded sounds are kept loaded through travels.
    std::unordered_map<FString, TObjectPtr<USoundBase>> LoadedSounds;
    std::unordered_set<FString> FailedSounds;
    std::vector<FString> PreloadPaths;
    int32 PreloadNextIndex = 0;
    std::vector<FMorvekVoicePreloadRequest> PreloadRequests;
    std::unique_ptr<FStreamableManager> PreloadManager;
    bool bPreloadStarted = false;
    TMap<FName, TObjectPtr<UAudioComponent>> Loops;
    TObjectPtr<USoundAttenuation> Attenuation;
    FMorvekAudioDirectorSettings DirectorSettings;
    TObjectPtr<UAudioComponent> VoiceComponent;
    TObjectPtr<UAudioComponent> CarriedVoice;
    bool bCarryNextLine = false;
    float CarryFadeSeconds = 3.5f;
    float CarryHoldSeconds = 0.5f;
    float LineCarryFadeSeconds = 0.0f;
    float LineHoldSeconds = 0.5f;
    float CarriedFadeSeconds = 0.0f;
    float CarriedHoldSeconds = 0.0f;
    double CarriedHoldStartSeconds = -1.0;
    TMap<FName, FMorvekAudioPickState> PickStates;
    TMap<FName, float> LoopLevels;
    TMap<FName, float> SavedLoopLevels;
    float MusicDuck = 1.0f;
    float MusicPitch = 1.0f;
    float MusicPitchTarget = 1.0f;
    float MusicPitchRate = 1.0f;
    float EffectsDuck = 1.0f;
    std::vector<TWeakObjectPtr<UAudioComponent>> MusicOneShots;
    float MusicVolume = 1.0f;
    float EffectsVolume = 1.0f;
    bool bVoiceSetBase = false;
    bool bVoiceSetInMemory = false;   // "MorvekUITest": the voice set stays off the ini
    int32 LinesHeard = 0;
    int32 VoiceLinesPlayed = 0;
    bool bVoices = true;
    bool bQuietWhenTalking = false;
    TObjectPtr<USoundBase> VoiceSound;
    double VoiceStartSeconds = 0.0;
    bool bVoicePersists = false;
    TObjectPtr<UAudioComponent> PreviewComponent;
    TMap<FName, int32> PlayCounts;
    bool bCuesLoaded = false;

private:
    USoundBase* LoadSoundFile(const FString& File, bool bCheckPackage);
    [[nodiscard]] float GetCategoryVolume(const FMorvekAudioCue& Cue) const;
    [[nodiscard]] float GetCategoryDuck(const FMorvekAudioCue& Cue) const;
    [[nodiscard]] float DrawPitch(const FMorvekAudioCue& Cue) const;
    [[nodiscard]] UWorld* GetVoiceWorld() const;
    void UnbindVoice(UAudioComponent* Component);
    void StartPreload();
    void TickPreload();

    FDelegateHandle WorldCleanupHandle;
    FDelegateHandle DialogueLineHandle;
};
