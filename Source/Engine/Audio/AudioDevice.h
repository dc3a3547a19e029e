#pragma once
// The audio device: plays decoded sounds as voices and owns everything below the gameplay layer
// (audio components and the play-sound calls are built on it).
//
// Units: distances and locations in centimetres (world space, X forward, Y right, Z up), times
// in seconds, volumes and levels as factors 0..1, pitch as a playback-rate factor.
//
// Loudness of a voice = Volume x Level x attenuation, then the master volume on top:
//  - Volume is the voice's own factor (FAudioPlayParams::Volume, SetVolume);
//  - Level is what fades move (FadeTo, FadeIn, FadeOutAndStop), 1 at the start;
//  - attenuation (spatial voices only) is 1 inside the inner radius and falls linearly to 0 over
//    the falloff distance beyond it, computed here from the listener distance. The back end is
//    given only the direction from the listener, for panning. Stereo sounds are attenuated but
//    not panned.
// Products above 1 are clamped at the output.
//
// Voices are named by handles (slot id + serial): a handle to a voice that has ended reads as
// not playing and its operations do nothing, so holding one is always safe.
// Everything runs on the game thread; Update once per frame after rendering.

#include "Audio/AudioBackend.h"
#include "Audio/SoundCache.h"
#include "Audio/SoundData.h"
#include "Audio/WavWriter.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

struct FAudioVoiceHandle
{
    uint32 Id = 0;       // slot index + 1; 0 is the invalid handle
    uint32 Serial = 0;

    [[nodiscard]] bool IsValid() const { return Id != 0; }
    friend bool operator==(const FAudioVoiceHandle&, const FAudioVoiceHandle&) = default;
};

struct FAudioPlayParams
{
    float Volume = 1.0f;
    float Pitch = 1.0f;
    double StartTime = 0.0;        // seconds into the sound; past the end of a one-shot it ends at once
    bool bLooping = false;
    bool bUISound = false;         // keeps playing while the game is paused
    bool bPersistAcrossMapLoad = false;   // survives FlushForMapChange
    bool bSpatial = false;         // heard at Location with sphere attenuation; otherwise 2D
    FVector Location = FVector(0.0, 0.0, 0.0);
    float AttenuationInnerRadius = 400.0f;      // cm of full volume round Location
    float AttenuationFalloffDistance = 3600.0f; // cm over which it fades to silence beyond that
};

// A voice as the bookkeeping queries report it.
struct FAudioVoiceInfo
{
    FAudioVoiceHandle Handle;
    FString SoundPath;
    float Volume = 1.0f;
    float Level = 1.0f;         // current fade level
    float Attenuation = 1.0f;   // 1 for 2D voices
    float Gain = 1.0f;          // Volume x Level x Attenuation, clamped to 0..1 (master excluded)
    float Pitch = 1.0f;
    bool bSpatial = false;
    FVector Location = FVector(0.0, 0.0, 0.0);
    bool bLooping = false;
    bool bUISound = false;
    bool bPersistAcrossMapLoad = false;
    bool bPaused = false;       // held by the game pause
    bool bStopping = false;     // fading out to stop
    double PlaybackTime = 0.0;
};

struct FAudioDeviceSettings
{
    bool bNullBackend = false;   // -NoSound
    // OpenAL mixes in memory, one frame delta per Update, and nothing is heard: for fixed-step
    // runs without a display that still want real mixing (a recording that follows game time).
    bool bRenderInGameTime = false;
    int32 MaxVoices = 128;       // Play fails beyond this many voices
};

class FAudioDevice
{
public:
    // Called once when a voice ends for any reason (its end, Stop, a fade-out, a map flush),
    // during the next Update. The handle is already invalid; playing new sounds from it is fine.
    using FFinishedCallback = std::function<void(FAudioVoiceHandle)>;

    // Opens OpenAL Soft on the default output, or the null back end when asked for or when no
    // device opens.
    explicit FAudioDevice(const FAudioDeviceSettings& Settings = {});
    // For tests: a given back end.
    explicit FAudioDevice(std::unique_ptr<IAudioBackend> Backend, const FAudioDeviceSettings& Settings = {});
    ~FAudioDevice();
    FAudioDevice(const FAudioDevice&) = delete;
    FAudioDevice& operator=(const FAudioDevice&) = delete;

    [[nodiscard]] const char* GetBackendName() const;
    [[nodiscard]] bool IsNullBackend() const;

    // Sounds decoded from files, each once (see FSoundCache). Null when the file is unusable.
    std::shared_ptr<const FSoundData> LoadSound(const FString& Path) { return Cache.Load(Path); }
    [[nodiscard]] FSoundCache& GetSoundCache() { return Cache; }

    // ---- Voices ----------------------------------------------------------------------------
    // Starts a voice; the invalid handle when the sound is unusable or no voice is free. A voice
    // started while the game is paused waits for the pause to end unless it is a UI sound.
    FAudioVoiceHandle Play(const std::shared_ptr<const FSoundData>& Sound, const FAudioPlayParams& Params = {});
    // Ends the voice at once; its finished callback runs at the next Update.
    void Stop(FAudioVoiceHandle Handle);
    void SetVolume(FAudioVoiceHandle Handle, float Volume);
    void SetPitch(FAudioVoiceHandle Handle, float Pitch);
    // Moves the level linearly from its current value to Level over Seconds (at once when
    // Seconds <= 0). Ignored for a voice that is fading out to stop.
    void FadeTo(FAudioVoiceHandle Handle, float Level, float Seconds);
    // Level to 0, then FadeTo(Level, Seconds).
    void FadeIn(FAudioVoiceHandle Handle, float Seconds, float Level = 1.0f);
    // Fades the level to 0 over Seconds and then stops the voice (at once when Seconds <= 0).
    void FadeOutAndStop(FAudioVoiceHandle Handle, float Seconds);
    // Replaces the voice's finished callback. False for a voice that has ended.
    bool SetFinishedCallback(FAudioVoiceHandle Handle, FFinishedCallback Callback);

    // True from Play until the voice ends (a paused voice is still playing).
    [[nodiscard]] bool IsPlaying(FAudioVoiceHandle Handle) const;
    // Seconds into the sound (wrapping for a loop); 0 for an ended voice.
    [[nodiscard]] double GetPlaybackTime(FAudioVoiceHandle Handle) const;

    // Ends every voice, or every voice not marked bPersistAcrossMapLoad (the world calls this
    // when it is torn down for a map change).
    void StopAll();
    void FlushForMapChange();

    // ---- Listener, volume, pause -------------------------------------------------------------
    // Forward and Up need not be unit length; degenerate axes keep the previous orientation.
    void SetListener(const FVector& Location, const FVector& Forward, const FVector& Up);
    [[nodiscard]] const FVector& GetListenerLocation() const { return ListenerLocation; }
    // The primary device volume, 0..1.
    void SetMasterVolume(float Volume);
    // The game's name for the same setting (not saved: the game keeps its own volume options).
    void SetTransientPrimaryVolume(float Volume) { SetMasterVolume(Volume); }
    [[nodiscard]] float GetMasterVolume() const { return MasterVolume; }
    // Holds every voice but UI sounds (their fades hold too) until unpaused.
    void SetPaused(bool bPaused);
    [[nodiscard]] bool IsPaused() const { return bGamePaused; }

    // Once per frame: advances fades and spatial gains, starts new voices, records the mix and
    // delivers finished callbacks.
    void Update(double DeltaSeconds);

    // ---- Recording ------------------------------------------------------------------------------
    // Records the mixed output (after the master volume) into a 16-bit WAV file at Path, one
    // frame delta of sound per Update, so the file follows game time. The file appears under
    // Path when StopRecording finishes it. False when already recording or the file cannot be made.
    bool StartRecording(const FString& Path);
    bool StopRecording();
    [[nodiscard]] bool IsRecording() const { return Recorder.IsOpen(); }
    [[nodiscard]] double GetRecordedSeconds() const;

    // ---- Bookkeeping for tests and the debug views -------------------------------------------
    [[nodiscard]] std::vector<FAudioVoiceInfo> GetActiveVoices() const;
    [[nodiscard]] bool GetVoiceInfo(FAudioVoiceHandle Handle, FAudioVoiceInfo& Out) const;
    [[nodiscard]] int32 GetNumActiveVoices() const { return NumActive; }
    // Successful Play calls per sound path, for the life of the device.
    [[nodiscard]] int32 GetPlayCount(const FString& SoundPath) const;
    [[nodiscard]] const std::unordered_map<FString, int32>& GetPlayCounts() const { return PlayCounts; }

    // 1 within InnerRadius, linear to 0 over FalloffDistance beyond it (0 beyond the inner
    // radius when FalloffDistance <= 0).
    [[nodiscard]] static float GetAttenuationGain(double Distance, float InnerRadius, float FalloffDistance);

private:
    struct FVoice;

    FVoice* Find(FAudioVoiceHandle Handle);
    const FVoice* Find(FAudioVoiceHandle Handle) const;
    void EndVoice(FVoice& Voice);
    void RefreshSpatial(FVoice& Voice);
    void PushParams(FVoice& Voice);
    FAudioVoiceInfo MakeInfo(const FVoice& Voice, uint32 Index) const;

    std::unique_ptr<IAudioBackend> Backend;
    FAudioDeviceSettings Settings;
    FSoundCache Cache;
    std::vector<FVoice> Voices;          // slots; ended voices wait for reuse
    std::vector<uint32> FreeSlots;
    int32 NumActive = 0;
    int32 DroppedWhileFull = 0;          // sounds refused since the voices last filled up
    std::unordered_map<FString, int32> PlayCounts;

    FVector ListenerLocation = FVector(0.0, 0.0, 0.0);
    FVector ListenerForward = FVector(1, 0, 0);
    FVector ListenerRight = FVector(0, 1, 0);
    FVector ListenerUp = FVector(0, 0, 1);
    float MasterVolume = 1.0f;
    bool bGamePaused = false;

    FWavWriter Recorder;
    int32 CaptureChannels = 0;
    int32 CaptureRate = 0;
    double RecordedSeconds = 0.0;
    int64 RecordedFrames = 0;
    std::vector<int16> CaptureBuffer;
};
