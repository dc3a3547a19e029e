// UGameplayStatics: the sound calls, on the engine's audio device.
#include "Framework/GameplayStatics.h"

#include "Assets/SoundBase.h"
#include "Audio/AudioDevice.h"
#include "Framework/Components/AudioComponent.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/Components/SoundAttenuation.h"
#include "Framework/FrameworkLog.h"
#include "Framework/GameInstance.h"
#include "Framework/World.h"

namespace
{
// The common gate of the three sound calls. A null sound, a null context or a context without a
// world fails silently; only a sound that has no data is logged. The shared pointer keeps the data
// alive while the caller hands it to the device.
std::shared_ptr<const FSoundData> PlayableData(const UObject* WorldContextObject, USoundBase* Sound)
{
    if (!Sound || !WorldContextObject || !WorldContextObject->GetWorld())
        return nullptr;
    std::shared_ptr<const FSoundData> Data = Sound->GetSoundData();
    if (!Data)
        UE_LOG(LogFramework, Warning, "Sound %s has nothing to play", Sound->GetPathName().c_str());
    return Data;
}
}

bool UGameplayStatics::PlaySound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier,
                                   float PitchMultiplier, float StartTime, USoundConcurrency* ConcurrencySettings,
                                   const AActor* OwningActor, bool bIsUISound)
{
    (void)ConcurrencySettings;
    (void)OwningActor;
    std::shared_ptr<const FSoundData> Data = PlayableData(WorldContextObject, Sound);
    if (!Data)
        return false;
    FAudioPlayParams Params;
    Params.Volume = VolumeMultiplier;
    Params.Pitch = PitchMultiplier;
    Params.StartTime = StartTime;
    Params.bUISound = bIsUISound;
    // The voice handle is only tested and then dropped, so the caller cannot stop or change the
    // sound later; SpawnSound2D is the call for that.
    return FEngineDevices::GetAudioDevice().Play(Data, Params).IsValid();
}

UAudioComponent* UGameplayStatics::SpawnSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier,
                                                float PitchMultiplier, float StartTime, USoundConcurrency* ConcurrencySettings,
                                                bool bPersistAcrossLevelTransition, bool bAutoDestroy)
{
    (void)ConcurrencySettings;
    // The data is used only as a test here, since the component gets the sound itself. Passing it
    // also proves that the context and its world are not null, which the lines below rely on.
    if (!PlayableData(WorldContextObject, Sound))
        return nullptr;
    UWorld* World = WorldContextObject->GetWorld();
    UObject* Outer = World;
    // The outer decides how long the component can live: one outered to the world goes with that
    // world, while the game instance outlasts a map load.
    if (bPersistAcrossLevelTransition)
        Outer = World->GetGameInstance();   // null in bare worlds: then it lives until destroyed
    UAudioComponent* Component = NewObject<UAudioComponent>(Outer);
    if (!Component)
        return nullptr;
    // Everything is set before Play so that the voice starts with these values.
    Component->SetSound(Sound);
    Component->VolumeMultiplier = VolumeMultiplier;
    Component->PitchMultiplier = PitchMultiplier;
    Component->bIsUISound = true;
    // Goes together with the choice of outer above: the outer keeps the component across a level
    // change, and this flag is meant to keep its voice from being flushed.
    Component->bIgnoreForFlushing = bPersistAcrossLevelTransition;
    Component->bAutoDestroy = bAutoDestroy;
    // When no voice starts, the new component is destroyed at once; otherwise each failed call
    // would leave a silent one behind under its outer.
    if (!Component->Play(StartTime))
    {
        Component->DestroyComponent();
        return nullptr;
    }
    return Component;
}

// Rotation does not affect the result, so the overload without it sounds the same.
bool UGameplayStatics::PlaySoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound, const FVector& Location,
                                           const FRotator& Rotation, float VolumeMultiplier, float PitchMultiplier,
                                           float StartTime, USoundAttenuation* AttenuationSettings,
                                           USoundConcurrency* ConcurrencySettings, const AActor* OwningActor)
{
    (void)Rotation;
    (void)ConcurrencySettings;
    (void)OwningActor;
    std::shared_ptr<const FSoundData> Data = PlayableData(WorldContextObject, Sound);
    if (!Data)
        return false;
    FAudioPlayParams Params;
    Params.Volume = VolumeMultiplier;
    Params.Pitch = PitchMultiplier;
    Params.StartTime = StartTime;
    // Without settings, or with bAttenuate off, Location is never passed on and the parameters
    // keep their non-spatial defaults.
    if (AttenuationSettings && AttenuationSettings->Attenuation.bAttenuate)
    {
        Params.bSpatial = true;
        Params.Location = Location;
        // Only the X extent is read, as a radius. An X of 400 with a FalloffDistance of 3600 gives
        // the device exactly those two numbers, whatever Y and Z hold.
        Params.AttenuationInnerRadius = float(AttenuationSettings->Attenuation.AttenuationShapeExtents.X);
        Params.AttenuationFalloffDistance = AttenuationSettings->Attenuation.FalloffDistance;
    }
    return FEngineDevices::GetAudioDevice().Play(Data, Params).IsValid();
}
