// Loops by cue name with their own levels, the bus volumes, the quieting of all loops but one,
// and the music pitch glide.

#include "Audio/MorvekAudio.h"

#include "Core/Math/MathUtility.h"
#include "Framework/Components/AudioComponent.h"
#include "Framework/GameplayStatics.h"

#include <cmath>

namespace
{
// PlayCue writes the same floor as a literal, so the two must change together.
constexpr float MinLevel = 0.001f;
}

void UMorvekAudio::StartLoop(const UObject* WorldContext, FName CueID, float FadeInSeconds)
{
    // A loop already playing is left as it is, with its level, and the new fade-in is ignored.
    if (const auto It = Loops.find(CueID); It != Loops.end() && It->second && It->second->IsPlaying())
        return;
    const FMorvekAudioCue* Cue = FindCue(CueID);
    if (!Cue)
        return;
    // Loops are picked like one-shots, so a cue inside its MinGapSeconds does not start.
    USoundBase* Sound = PickCueSound(*Cue, WorldContext);
    if (!Sound)
        return;
    // Starting at the current MusicPitch lets a new music loop join a glide already under way.
    UAudioComponent* Component = UGameplayStatics::SpawnSound2D(WorldContext, Sound, Cue->Volume * MasterVolume,
                                                                Cue->IsMusic() ? MusicPitch : 1.0f, 0.0f, nullptr, false, false);
    if (!Component)
        return;
    // As with one-shots, only a loop the engine started counts as played.
    ++PlayCounts[CueID];
    // The old component is replaced only after the new one exists; a failed spawn leaves the entry
    // as it was.
    if (const auto Old = Loops.find(CueID); Old != Loops.end() && Old->second)
        Old->second->Stop();
    Loops[CueID] = Component;
    // Must be set before GetLoopVolume, which would otherwise use a level left from an earlier
    // run.
    LoopLevels[CueID] = 1.0f;
    const float Volume = GetLoopVolume(CueID);
    if (FadeInSeconds > 0.0f)
    {
        // Drops to silence at once, so the fade rises from 0 and not from the full starting level.
        Component->AdjustVolume(0.0f, 0.0f);
        Component->AdjustVolume(FadeInSeconds, Volume);
    }
    else if (Volume < 1.0f)
        Component->AdjustVolume(0.0f, Volume);
}

void UMorvekAudio::StopLoop(FName CueID, float FadeOutSeconds)
{
    LoopLevels.erase(CueID);
    const auto It = Loops.find(CueID);
    if (It == Loops.end())
        return;
    UAudioComponent* Component = It->second;
    // The entry goes before the fade ends, so StartLoop can start the same cue again while the old
    // sound dies away.
    Loops.erase(It);
    if (!Component)
        return;
    if (FadeOutSeconds > 0.0f)
        Component->FadeOut(FadeOutSeconds, 0.0f);
    else
        Component->Stop();
}

void UMorvekAudio::StopAllLoops(float FadeOutSeconds)
{
    for (auto& [CueID, Component] : Loops)
    {
        if (!Component)
            continue;
        if (FadeOutSeconds > 0.0f)
            Component->FadeOut(FadeOutSeconds, 0.0f);
        else
            Component->Stop();
    }
    Loops.clear();
    LoopLevels.clear();
    // Levels saved by QuietLoopsExcept go too, or a later restore would put them on loops started
    // since.
    SavedLoopLevels.clear();
}

void UMorvekAudio::SetLoopLevel(FName CueID, float Level, float FadeSeconds)
{
    if (Loops.find(CueID) == Loops.end())
        return;
    LoopLevels[CueID] = FMath::Clamp(Level, 0.0f, 1.0f);
    ApplyLoopVolume(CueID, FadeSeconds);
}

// Level 0.5 with MusicVolume 0.8 and MusicDuck 0.5 gives 0.2. A cue without a stored level counts
// as 1, and one not in the table uses the effects bus.
float UMorvekAudio::GetLoopVolume(FName CueID)
{
    const auto It = LoopLevels.find(CueID);
    const float Level = It == LoopLevels.end() ? 1.0f : It->second;
    const FMorvekAudioCue* Cue = FindCue(CueID);
    const float Bus = Cue && Cue->IsMusic() ? MusicVolume * MusicDuck : EffectsVolume * EffectsDuck;
    return FMath::Min(1.0f, FMath::Max(MinLevel, Level * Bus));
}

void UMorvekAudio::ApplyLoopVolume(FName CueID, float FadeSeconds)
{
    const auto It = Loops.find(CueID);
    if (It != Loops.end() && It->second)
        It->second->AdjustVolume(FadeSeconds, GetLoopVolume(CueID));
}

void UMorvekAudio::ApplyMusicOneShotVolume(float FadeSeconds)
{
    // Must come first: the loop below uses the weak pointers without checking them.
    std::erase_if(MusicOneShots, [](const TWeakObjectPtr<UAudioComponent>& C) { return !C.IsValid(); });
    const float Level = FMath::Max(MusicVolume * MusicDuck, MinLevel);
    for (const TWeakObjectPtr<UAudioComponent>& Component : MusicOneShots)
        Component->AdjustVolume(FadeSeconds, Level);
}

// A level of 1 under a MaxLevel of 0.5 becomes 0.5, while 0.2 stays. Loops already saved are
// skipped, so a second call neither lowers them further nor overwrites the level to return to.
void UMorvekAudio::QuietLoopsExcept(FName KeepCueID, float MaxLevel, float FadeSeconds)
{
    std::vector<FName> Names;
    for (const auto& [CueID, Component] : Loops)
        if (CueID != KeepCueID && SavedLoopLevels.find(CueID) == SavedLoopLevels.end())
            Names.push_back(CueID);
    for (FName CueID : Names)
    {
        const auto Level = LoopLevels.find(CueID);
        const float Saved = Level == LoopLevels.end() ? 1.0f : Level->second;
        SavedLoopLevels[CueID] = Saved;
        SetLoopLevel(CueID, FMath::Min(Saved, MaxLevel), FadeSeconds);
    }
}

void UMorvekAudio::RestoreLoopLevels(float FadeSeconds)
{
    TMap<FName, float> Saved;
    // Empties the record before restoring, so the next QuietLoopsExcept saves fresh levels; loops
    // stopped meanwhile are passed over.
    Saved.swap(SavedLoopLevels);
    for (const auto& [CueID, Level] : Saved)
        if (Loops.find(CueID) != Loops.end())
            SetLoopLevel(CueID, Level, FadeSeconds);
}

void UMorvekAudio::SetMusicVolume(float Value)
{
    MusicVolume = FMath::Clamp(Value, 0.0f, 1.0f);
    ApplyMusicOneShotVolume(0.1f);
    for (const auto& [CueID, Component] : Loops)
        ApplyLoopVolume(CueID, 0.1f);
}

void UMorvekAudio::SetEffectsVolume(float Value)
{
    EffectsVolume = FMath::Clamp(Value, 0.0f, 1.0f);
    // Goes over music loops as well, which simply get their unchanged level again. Effect
    // one-shots already playing keep their volume.
    for (const auto& [CueID, Component] : Loops)
        ApplyLoopVolume(CueID, 0.1f);
}

void UMorvekAudio::SetVoiceVolume(float Value)
{
    VoiceVolume = FMath::Clamp(Value, 0.0f, 1.0f);
    if (VoiceComponent && VoiceComponent->IsPlaying())
        VoiceComponent->AdjustVolume(0.1f, FMath::Max(VoiceVolume, MinLevel));
}

void UMorvekAudio::SetMusicPitch(float Pitch, float Seconds)
{
    MusicPitchTarget = FMath::Clamp(Pitch, 0.3f, 2.0f);
    // Going from 1.0 to 0.5 over 2 s gives 0.25 per second, which TickMusicPitch then applies.
    if (Seconds > 0.01f)
        MusicPitchRate = std::fabs(MusicPitchTarget - MusicPitch) / Seconds;
    else
    {
        // One tick of 1 s at this rate may move 1000, far more than the 0.3 to 2 range, so the
        // target is reached at once.
        MusicPitchRate = 1000.0f;
        TickMusicPitch(1.0f);
    }
}

void UMorvekAudio::TickMusicPitch(float DeltaSeconds)
{
    if (std::fabs(MusicPitch - MusicPitchTarget) <= 0.0005f)
        return;
    // The least rate is 0.01 per second, so a glide of 0.1 asked for over 20 s ends after about
    // 10.
    const float Step = FMath::Max(MusicPitchRate, 0.01f) * DeltaSeconds;
    // Clamping the remaining distance to one step keeps the pitch from overshooting in either
    // direction.
    MusicPitch += FMath::Clamp(MusicPitchTarget - MusicPitch, -Step, Step);
    for (const auto& [CueID, Component] : Loops)
    {
        const FMorvekAudioCue* Cue = FindCue(CueID);
        // Effects loops keep the pitch they started with.
        if (Component && Cue && Cue->IsMusic())
            Component->SetPitchMultiplier(MusicPitch);
    }
    for (const TWeakObjectPtr<UAudioComponent>& Component : MusicOneShots)
        if (Component.IsValid())
            Component->SetPitchMultiplier(MusicPitch);
}
