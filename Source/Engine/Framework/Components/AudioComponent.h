#pragma once
// UAudioComponent: one sound it starts, steers and reports on. The voice lives in the engine's
// audio device (FEngineDevices); the component holds its handle, so it works registered on an
// actor or free-standing (SpawnSound2D makes it outered to the world, or to the game instance
// when it persists across a level transition).
//
// Volume = VolumeMultiplier x the fade level; fades are linear over the given seconds and
// advance with the device's Update (once per frame). OnAudioFinished is broadcast once per
// play when the sound ends for any reason (its end, Stop, a fade-out), at the device's next
// Update; a play replaced by another Play ends silently. With bAutoDestroy the component is
// destroyed after that broadcast. Unregistering, destroying or freeing the component stops its
// sound. A located sound stays where it started (the component's location at Play).

#include "Audio/AudioDevice.h"
#include "Core/Delegate.h"
#include "Framework/SceneComponent.h"
#include "Object/DelegateWeakCheck.h"
#include "Object/ObjectPtr.h"

class USoundAttenuation;
class USoundBase;

class UAudioComponent : public USceneComponent
{
    MORVEK_CLASS(UAudioComponent, USceneComponent)
public:
    DECLARE_MULTICAST_DELEGATE(FOnAudioFinished);

    UAudioComponent();

    TObjectPtr<USoundBase> Sound;
    float VolumeMultiplier = 1.0f;
    float PitchMultiplier = 1.0f;
    bool bAutoDestroy = false;
    bool bIsUISound = false;           // keeps playing while the game is paused
    bool bIgnoreForFlushing = false;   // the voice survives map loads
    // With attenuation (and bAllowSpatialization) the sound is heard at the component's location.
    bool bAllowSpatialization = true;
    TObjectPtr<USoundAttenuation> AttenuationSettings;

    FOnAudioFinished OnAudioFinished;

    // A new sound stops the current one.
    void SetSound(USoundBase* NewSound);
    // Starts the sound StartTime seconds in, replacing a sound already playing. Nothing happens
    // (logged) without a playable sound. True when a voice started.
    bool Play(float StartTime = 0.0f);
    void Stop();
    // Plays from silence up to FadeVolumeLevel over FadeInDuration seconds.
    bool FadeIn(float FadeInDuration, float FadeVolumeLevel = 1.0f, float StartTime = 0.0f);
    // Fades to silence over FadeOutDuration seconds, then stops. FadeVolumeLevel is accepted for
    // the callers' sake; the fade always ends silent since the sound stops there.
    void FadeOut(float FadeOutDuration, float FadeVolumeLevel = 0.0f);
    // Moves the fade level linearly to AdjustVolumeLevel over AdjustVolumeDuration seconds.
    void AdjustVolume(float AdjustVolumeDuration, float AdjustVolumeLevel);
    void SetVolumeMultiplier(float NewVolumeMultiplier);
    void SetPitchMultiplier(float NewPitchMultiplier);
    // True from Play until the sound ends (also while paused).
    [[nodiscard]] bool IsPlaying() const;

    // The device voice (invalid when not playing), for tests and debug views.
    [[nodiscard]] FAudioVoiceHandle GetVoiceHandle() const { return Voice; }

    // Stops the sound at once.
    void DestroyComponent(bool bPromoteChildren = false) override;
    void BeginDestroy() override;

protected:
    void OnUnregister() override;

private:
    bool StartVoice(float StartTime, float FadeInSeconds, float FadeLevel);
    void HandleVoiceFinished(FAudioVoiceHandle Finished);

    FAudioVoiceHandle Voice;
};
