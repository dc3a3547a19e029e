// The flow's settings: getters with their defaults for a missing profile, setters that clamp or
// wrap and mark the profile to be written, and the hand-over to audio and console variables.

#include "Flow/MorvekFlowSubsystem.h"

#include "Audio/MorvekAudio.h"
#include "Flow/MorvekConsoleVariables.h"
#include "Flow/MorvekFlowProfileSave.h"
#include "Flow/MorvekFlowSettings.h"

#include "Core/ConsoleManager.h"
#include "Core/Math/MathUtility.h"
#include "Core/PlatformTime.h"
#include "Audio/AudioDevice.h"
#include "Framework/EngineGlobals.h"
#include "Framework/GameEngine.h"

#include <unordered_set>

// Settings calls work directly on the loaded profile object, so a getter sees a new value at once
// while the write to disk comes later. DirtyProfile sets the flag and the time this delay is
// measured from, and SaveProfile clears the flag. Values needed elsewhere are also pushed on:
// volumes and voice switches through ApplyAudio, movement profile and pixel look through
// ApplySettingsToConsoleVars, menu keys and bindings through OnSettingsChanged. The art style
// stays in the flow for the run and the voice option goes to the audio service, so neither marks
// the profile.
void UMorvekFlowSubsystem::DirtyProfile()
{
    bProfileDirty = true;
    // Every change restarts the wait, so dragging a slider does not cost a write per step: changes
    // at 10.0 s and 10.4 s become due together at 11.0 s.
    LastSettingsChangeSeconds = Now();
}

void UMorvekFlowSubsystem::SetArtStyle(int32 Style)
{
    // Five choices, 0 to 4: the scene's own look plus four picture styles. An auto test is held at
    // 0 whatever is asked for.
    ArtStyle = bAutoTest ? 0 : FMorvekFlowSettings::Wrap(Style, 5);
}

float UMorvekFlowSubsystem::GetMasterVolume() const
{
    return Profile ? Profile->MasterVolume : 1.f;
}

void UMorvekFlowSubsystem::SetMasterVolume(float Value)
{
    if (!Profile)
        return;
    Profile->MasterVolume = FMath::Clamp(Value, 0.f, 1.f);
    // ApplyAudio takes its values from the profile, so the new one has to be stored before this
    // call.
    ApplyAudio();
    DirtyProfile();
}

float UMorvekFlowSubsystem::GetAudioVolume(int32 Channel) const
{
    if (!Profile)
        return 1.f;
    // Only 0 and 1 are tested, so 2, 7 and -1 all answer the voice volume.
    return Channel == 0 ? Profile->MusicVolume : Channel == 1 ? Profile->EffectsVolume : Profile->VoiceVolume;
}

void UMorvekFlowSubsystem::SetAudioVolume(int32 Channel, float Value)
{
    if (!Profile)
        return;
    // A reference, so the clamped value lands in the profile itself. The channel mapping must stay
    // the same as in GetAudioVolume, or a slider would show one volume and change another.
    float& Field = Channel == 0 ? Profile->MusicVolume : Channel == 1 ? Profile->EffectsVolume : Profile->VoiceVolume;
    Field = FMath::Clamp(Value, 0.f, 1.f);
    ApplyAudio();
    DirtyProfile();
}

float UMorvekFlowSubsystem::GetMouseSensitivity() const
{
    return Profile ? Profile->MouseSensitivity : 1.f;
}

void UMorvekFlowSubsystem::SetMouseSensitivity(float Value)
{
    if (!Profile)
        return;
    Profile->MouseSensitivity =
        FMath::Clamp(Value, FMorvekFlowSettings::MinMouseSensitivity, FMorvekFlowSettings::MaxMouseSensitivity);
    DirtyProfile();
}

int32 UMorvekFlowSubsystem::GetMovementProfile() const
{
    // Profile is a public member that other code can write, so the range is enforced on reading as
    // well: a stored 7 answers 2 and a stored -1 answers 0. The answer without a profile is 2
    // here, not 0 as for the menu keys and the boss bar style.
    return Profile ? FMath::Clamp(Profile->MovementProfile, 0, 2) : 2;
}

void UMorvekFlowSubsystem::SetMovementProfile(int32 InProfile)
{
    if (!Profile)
        return;
    Profile->MovementProfile = FMorvekFlowSettings::Wrap(InProfile, 3);
    DirtyProfile();
    // The console variable is filled through GetMovementProfile, so this has to follow the store
    // above.
    ApplySettingsToConsoleVars();
}

// Without a profile the dream vignette, screen shake and voices read as on, the other five
// switches as off.
bool UMorvekFlowSubsystem::IsArrowKeyLook() const { return Profile ? Profile->bArrowKeyLook : false; }
bool UMorvekFlowSubsystem::IsDreamVignetteEnabled() const { return Profile ? Profile->bDreamVignette : true; }
bool UMorvekFlowSubsystem::IsPixelFilterOnWebArt() const { return Profile ? Profile->bPixelFilterOnWebArt : false; }
bool UMorvekFlowSubsystem::IsReducedEffects() const { return Profile ? Profile->bReducedEffects : false; }
bool UMorvekFlowSubsystem::IsScreenShakeEnabled() const { return Profile ? Profile->bScreenShake : true; }
bool UMorvekFlowSubsystem::IsQuietWhenTalking() const { return Profile ? Profile->bQuietWhenTalking : false; }
bool UMorvekFlowSubsystem::IsSubtitleDialogue() const { return Profile ? Profile->bSubtitleDialogue : false; }
bool UMorvekFlowSubsystem::IsVoicesOn() const { return Profile ? Profile->bVoices : true; }

void UMorvekFlowSubsystem::SetArrowKeyLook(bool bValue)
{
    if (!Profile)
        return;
    Profile->bArrowKeyLook = bValue;
    DirtyProfile();
}

void UMorvekFlowSubsystem::SetDreamVignetteEnabled(bool bValue)
{
    if (!Profile)
        return;
    Profile->bDreamVignette = bValue;
    DirtyProfile();
}

void UMorvekFlowSubsystem::SetPixelFilterOnWebArt(bool bValue)
{
    if (!Profile)
        return;
    Profile->bPixelFilterOnWebArt = bValue;
    DirtyProfile();
    ApplySettingsToConsoleVars();
}

void UMorvekFlowSubsystem::SetReducedEffects(bool bValue)
{
    if (!Profile)
        return;
    Profile->bReducedEffects = bValue;
    DirtyProfile();
}

void UMorvekFlowSubsystem::SetScreenShakeEnabled(bool bValue)
{
    if (!Profile)
        return;
    Profile->bScreenShake = bValue;
    DirtyProfile();
}

void UMorvekFlowSubsystem::SetQuietWhenTalking(bool bValue)
{
    if (Profile)
    {
        Profile->bQuietWhenTalking = bValue;
        DirtyProfile();
    }
    // Runs without a profile too; ApplyAudio then leaves the audio service alone and only hands
    // the device the default master volume of 1.
    ApplyAudio();
}

void UMorvekFlowSubsystem::SetSubtitleDialogue(bool bValue)
{
    if (!Profile)
        return;
    Profile->bSubtitleDialogue = bValue;
    DirtyProfile();
}

void UMorvekFlowSubsystem::SetVoices(bool bValue)
{
    if (Profile)
    {
        Profile->bVoices = bValue;
        DirtyProfile();
    }
    ApplyAudio();
}

int32 UMorvekFlowSubsystem::GetBossBarStyle() const
{
    return Profile ? FMath::Clamp(Profile->BossBarStyle, 0, 2) : 0;
}

void UMorvekFlowSubsystem::SetBossBarStyle(int32 Style)
{
    if (!Profile)
        return;
    Profile->BossBarStyle = FMorvekFlowSettings::Wrap(Style, 3);
    DirtyProfile();
}

int32 UMorvekFlowSubsystem::GetMenuKeys() const
{
    return Profile ? FMath::Clamp(Profile->MenuKeys, 0, 2) : 0;
}

void UMorvekFlowSubsystem::SetMenuKeys(int32 Layout)
{
    if (!Profile)
        return;
    Profile->MenuKeys = FMorvekFlowSettings::Wrap(Layout, 3);
    DirtyProfile();
    // Raised after the store, so a listener that calls GetMenuKeys from its handler already gets
    // the new layout.
    OnSettingsChanged.Broadcast();
}

int32 UMorvekFlowSubsystem::GetVoiceOption() const
{
    // The voice set is kept by the audio service in its own configuration.
    const UMorvekAudio* Audio = UMorvekAudio::Get(this);
    return Audio ? Audio->GetVoiceOption() : 0;
}

void UMorvekFlowSubsystem::SetVoiceOption(int32 Option)
{
    // Needs no profile and does not mark one, because the choice is not part of it. Without the
    // audio service the request is dropped.
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->SetVoiceOption(FMorvekFlowSettings::Wrap(Option, 2));
}

FKey UMorvekFlowSubsystem::GetBinding(FName Action, FKey Default) const
{
    if (!Profile)
        return Default;
    // Bindings are stored as text under the action id. An action without an entry uses the
    // caller's default, so only keys that were actually set take up room in the profile.
    const auto It = Profile->KeyBindings.find(Action.ToString());
    if (It == Profile->KeyBindings.end())
        return Default;
    const FKey Bound(It->second);
    if (Bound.IsValid())
        return Bound;
    // A saved name that is no key falls back to the default; said once per id per run.
    static std::unordered_set<FName> Warned;
    // insert reports true only the first time an id is added, which keeps repeated lookups of the
    // same binding from flooding the log. The set is static, so it is shared by all flows of the
    // process and is not emptied by ResetKeyBindings.
    if (Warned.insert(Action).second)
        UE_LOG(LogMorvekFlow, Warning, "Flow: the saved key \"%s\" of %s is no key; using %s", It->second.c_str(), Action.ToString().c_str(),
               Default.ToString().c_str());
    return Default;
}

void UMorvekFlowSubsystem::SetBinding(FName Action, FKey Key)
{
    if (!Profile || !Key.IsValid())
        return;
    // Adds the entry or replaces the one already there. The key's name is stored, and GetBinding
    // builds the key from that name again. An invalid key was turned away above, so it cannot wipe
    // an existing binding.
    Profile->KeyBindings[Action.ToString()] = Key.ToString();
    DirtyProfile();
    OnSettingsChanged.Broadcast();
}

void UMorvekFlowSubsystem::ResetKeyBindings()
{
    if (!Profile)
        return;
    // No defaults are written back: with the map empty, GetBinding answers the default passed by
    // each caller.
    Profile->KeyBindings.clear();
    DirtyProfile();
    OnSettingsChanged.Broadcast();
}

FString UMorvekFlowSubsystem::GetArtStyleName(int32 Style) const { return FMorvekFlowSettings::GetArtStyleName(Style); }
FString UMorvekFlowSubsystem::GetLetteringName(int32 Lettering) const { return FMorvekFlowSettings::GetLetteringName(Lettering); }
FString UMorvekFlowSubsystem::GetMovementProfileName(int32 InProfile) const { return FMorvekFlowSettings::GetMovementProfileName(InProfile); }
FString UMorvekFlowSubsystem::GetVoiceOptionName(int32 Option) const { return FMorvekFlowSettings::GetVoiceOptionName(Option); }

void UMorvekFlowSubsystem::ApplyAudio()
{
    UMorvekAudio* Audio = UMorvekAudio::Get(this);
    // Without a profile the service keeps the values it has. The master volume below is outside
    // this condition, so it reaches the device even when the service or the profile is missing.
    if (Audio && Profile)
    {
        Audio->SetMusicVolume(Profile->MusicVolume);
        Audio->SetEffectsVolume(Profile->EffectsVolume);
        Audio->SetVoiceVolume(Profile->VoiceVolume);
        Audio->bVoices = Profile->bVoices;
        Audio->bQuietWhenTalking = Profile->bQuietWhenTalking;
    }
    // The master setting goes to the device, so the audio service's own master stays 1.
    if (GEngine)
        if (FAudioDevice* Device = GEngine->GetMainAudioDevice().GetAudioDevice())
            Device->SetMasterVolume(GetMasterVolume());
}

void UMorvekFlowSubsystem::ApplySettingsToConsoleVars()
{
    IConsoleManager& Console = IConsoleManager::Get();
    // Looked up by name on each call; a variable that is not registered is skipped without an
    // error. The value comes from the getter, so it is always within 0 to 2, and is 2 without a
    // profile.
    if (IConsoleVariable* Var = Console.FindConsoleVariable("morvek.Movement.Profile"))
        Var->Set(GetMovementProfile(), ECVF_SetByCode);
    if (IConsoleVariable* Var = Console.FindConsoleVariable("morvek.Vfx.PixelLookOnWebArt"))
        Var->Set(IsPixelFilterOnWebArt() ? 1 : 0, ECVF_SetByCode);
}
