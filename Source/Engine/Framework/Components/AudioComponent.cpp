/*
 * Turns the component's sound settings into one voice on the engine's audio device and steers it
 * through the stored handle. Play and FadeIn both go through StartVoice, which drops an old voice,
 * fills the parameters, starts the new voice and registers a finished callback. Stop and FadeOut
 * only ask the device to end the voice; the handle is cleared when that callback reaches
 * HandleVoiceFinished. The teardown overrides call Stop before the base class runs.
 */
#include "Framework/Components/AudioComponent.h"

#include "Assets/SoundBase.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/Components/SoundAttenuation.h"
#include "Framework/FrameworkLog.h"
#include "Object/WeakObjectPtr.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(UAudioComponent, CLASS_None)
{
    MORVEK_PROPERTY(Sound);
    MORVEK_PROPERTY(VolumeMultiplier);
    MORVEK_PROPERTY(PitchMultiplier);
    MORVEK_PROPERTY(bAutoDestroy);
    MORVEK_PROPERTY(bIsUISound);
    MORVEK_PROPERTY(bIgnoreForFlushing);
}

UAudioComponent::UAudioComponent() = default;

void UAudioComponent::SetSound(USoundBase* NewSound)
{
    if (NewSound == Sound.Get())
        return;
    Stop();
    Sound = NewSound;
}

bool UAudioComponent::Play(float StartTime)
{
    // -1 marks a start without a fade: StartVoice skips the FadeIn call for negative times.
    return StartVoice(StartTime, -1.0f, 1.0f);
}

bool UAudioComponent::FadeIn(float FadeInDuration, float FadeVolumeLevel, float StartTime)
{
    // Clamped to 0 so that a negative duration is not taken for Play's "no fade" mark.
    return StartVoice(StartTime, std::max(FadeInDuration, 0.0f), FadeVolumeLevel);
}

bool UAudioComponent::StartVoice(float StartTime, float FadeInSeconds, float FadeLevel)
{
    FAudioDevice& Device = FEngineDevices::GetAudioDevice();
    if (Voice.IsValid())
    {
        // The replaced play ends without a finished event: the callback no longer matches Voice.
        const FAudioVoiceHandle Old = Voice;
        // Cleared before the device call, so even a callback made inside Device.Stop would not
        // match. This also silences a voice that Stop has ended but whose callback is still due.
        Voice = FAudioVoiceHandle();
        Device.Stop(Old);
    }
    USoundBase* Playing = Sound.Get();
    std::shared_ptr<const FSoundData> Data = Playing ? Playing->GetSoundData() : nullptr;
    // The old voice is already gone here, so a failed start leaves the component silent with an
    // invalid handle.
    if (!Data)
    {
        UE_LOG(LogFramework, Warning, "%s: no playable sound", GetName().c_str());
        return false;
    }
    FAudioPlayParams Params;
    Params.Volume = VolumeMultiplier;
    Params.Pitch = PitchMultiplier;
    Params.StartTime = std::max(double(StartTime), 0.0);
    Params.bUISound = bIsUISound;
    Params.bPersistAcrossMapLoad = bIgnoreForFlushing;
    // All three conditions must hold; otherwise the spatial fields of Params keep their defaults.
    if (const USoundAttenuation* Attenuation = AttenuationSettings.Get();
        Attenuation && bAllowSpatialization && Attenuation->Attenuation.bAttenuate)
    {
        Params.bSpatial = true;
        Params.Location = GetComponentLocation();
        // Only X of the shape extents is used, as the radius of a sphere.
        Params.AttenuationInnerRadius = float(Attenuation->Attenuation.AttenuationShapeExtents.X);
        Params.AttenuationFalloffDistance = Attenuation->Attenuation.FalloffDistance;
    }
    Voice = Device.Play(Data, Params);
    if (!Voice.IsValid())
        return false;
    // 0 passes as well, so FadeLevel still reaches the device when the fade has no length.
    if (FadeInSeconds >= 0.0f)
        Device.FadeIn(Voice, FadeInSeconds, FadeLevel);
    // The device may hold the callback longer than the component lives, so it captures a weak
    // pointer instead of this.
    TWeakObjectPtr<UAudioComponent> Self(this);
    Device.SetFinishedCallback(Voice, [Self](FAudioVoiceHandle Finished) {
        if (UAudioComponent* Component = Self.Get())
            Component->HandleVoiceFinished(Finished);
    });
    return true;
}

void UAudioComponent::HandleVoiceFinished(FAudioVoiceHandle Finished)
{
    if (!(Finished == Voice))
        return;
    // Cleared before the broadcast: a listener that calls Play then stores a fresh handle, which
    // nothing here overwrites.
    Voice = FAudioVoiceHandle();
    OnAudioFinished.Broadcast();
    // A listener may have started the sound again.
    if (bAutoDestroy && !Voice.IsValid())
        DestroyComponent();
}

void UAudioComponent::Stop()
{
    // Voice keeps its value after this; clearing it here would make HandleVoiceFinished ignore the
    // callback and lose the broadcast.
    if (Voice.IsValid())
        FEngineDevices::GetAudioDevice().Stop(Voice);
}

void UAudioComponent::FadeOut(float FadeOutDuration, float FadeVolumeLevel)
{
    (void)FadeVolumeLevel;
    if (Voice.IsValid())
        FEngineDevices::GetAudioDevice().FadeOutAndStop(Voice, FadeOutDuration);
}

void UAudioComponent::AdjustVolume(float AdjustVolumeDuration, float AdjustVolumeLevel)
{
    if (Voice.IsValid())
        FEngineDevices::GetAudioDevice().FadeTo(Voice, std::max(AdjustVolumeLevel, 0.0f), AdjustVolumeDuration);
}

void UAudioComponent::SetVolumeMultiplier(float NewVolumeMultiplier)
{
    // Stored even without a voice, so the next StartVoice picks it up.
    VolumeMultiplier = std::max(NewVolumeMultiplier, 0.0f);
    if (Voice.IsValid())
        FEngineDevices::GetAudioDevice().SetVolume(Voice, VolumeMultiplier);
}

void UAudioComponent::SetPitchMultiplier(float NewPitchMultiplier)
{
    PitchMultiplier = NewPitchMultiplier;
    if (Voice.IsValid())
        FEngineDevices::GetAudioDevice().SetPitch(Voice, PitchMultiplier);
}

bool UAudioComponent::IsPlaying() const
{
    // After Stop the handle stays valid until the callback arrives, so the device has to be asked
    // too.
    return Voice.IsValid() && FEngineDevices::GetAudioDevice().IsPlaying(Voice);
}

void UAudioComponent::DestroyComponent(bool bPromoteChildren)
{
    Stop();
    USceneComponent::DestroyComponent(bPromoteChildren);
}

void UAudioComponent::BeginDestroy()
{
    Stop();
    USceneComponent::BeginDestroy();
}

void UAudioComponent::OnUnregister()
{
    Stop();
    USceneComponent::OnUnregister();
}
