// Cues, fight events and lines of the boss, the audio of her cues, and the picture style she sets.

#include "Boss/MorvekBoss.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekAttackData.h"
#include "Flow/MorvekDialogueSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Props/MorvekForceDome.h"

#include "Core/ConsoleManager.h"
#include "Core/ConsoleVariable.h"

void AMorvekBoss::FireRowCues()
{
    while (NextCueIndex < int32(CurrentAttack.Cues.size()) && AttackClock >= CurrentAttack.Cues[NextCueIndex].TimeSeconds)
    {
        const FString Cue = CurrentAttack.Cues[NextCueIndex].Cue;
        ++NextCueIndex;
        if (!Cue.empty())
            FireCue(Cue);
    }
}

void AMorvekBoss::FireCue(const FString& Cue)
{
    if (Cue.empty())
        return;
    const FName Name(Cue);
    CueLog.push_back(Name);
    if (bDomeRaised && !bDomeBroken && !CurrentAttack.Dome.PulseCue.empty() && Str::EqualsIgnoreCase(CurrentAttack.Dome.PulseCue, Cue))
        if (AMorvekForceDome* OwnDome = Dome)
            OwnDome->Pulse(1.0f);
    OnCue.Broadcast(this, Name, CurrentAttack);
}

void AMorvekBoss::FireCueAt(const FString& Cue, const FVector& Location)
{
    CueLocation = Location;
    bCueLocationSet = true;
    FireCue(Cue);
    bCueLocationSet = false;
}

void AMorvekBoss::FireEventCue(const FString& Event)
{
    const auto It = CurrentAttack.EventCues.find(Event);
    if (It != CurrentAttack.EventCues.end() && !It->second.empty())
        FireCue(It->second);
}

void AMorvekBoss::EmitFightEvent(const FString& Event)
{
    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    if (!Data)
        return;
    Data->EnsureLoaded();
    const auto It = Data->GlobalCues.find(Event);
    if (It != Data->GlobalCues.end())
        FireCue(It->second);
    else
        FireCue("Morvek." + Event);
}

void AMorvekBoss::SayLine(const FString& Key, bool bForce)
{
    if (Key.empty())
        return;
    LineLog.push_back(FName(Key));
    if (!bSpeaks || bHarmless)
        return;
    if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        Dialogue->PlayLine(this, FName(Key), bForce);
}

void AMorvekBoss::OnOwnCue(AMorvekBoss* Boss, FName Cue, const FAttackTiming& Row)
{
    (void)Boss;
    (void)Row;
    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    UMorvekAudio* Audio = UMorvekAudio::Get(this);
    if (!Data || !Audio)
        return;
    Data->EnsureLoaded();
    const auto It = Data->CueAudio.find(Cue.ToString());
    if (It == Data->CueAudio.end())
        return;
    Audio->PlayCueAtLocation(this, FName(It->second), bCueLocationSet ? CueLocation : GetActorLocation());
}

void AMorvekBoss::SetVfxStyle(int32 Style)
{
    if (Style == VfxStyle)
        return;
    VfxStyle = Style;
    // While the player has chosen a picture style of their own, the UI re-applies it every frame;
    // writing ours as well would flip the picture for a frame, so the variable is left to them.
    if (const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this); Flow && Flow->GetArtStyle() > 0)
        return;
    if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable("morvek.Vfx.Style"))
        Variable->Set(Style);
}
