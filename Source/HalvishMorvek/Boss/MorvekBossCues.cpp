// Cues, fight events and lines of the boss, the audio of her cues, the rings that show the rhythm
// of her ring cues, and the picture style she sets.

#include "Boss/MorvekBoss.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekAttackShapes.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Effects/MorvekVfxField.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekForceDome.h"

#include "Core/ConsoleManager.h"
#include "Core/ConsoleVariable.h"

#include <cmath>

namespace
{
// One ring per ring cue of the running row, widening with its index, lit as its time comes and
// fading at FadePerSecond; dim before.
void DrawRingPerCue(AMorvekBoss& Boss, const FVector& Centre, const FVector& Normal, float FadePerSecond)
{
    // Counts ring cues alone, so silent or ringless cues between them leave no gap in the spacing.
    int32 Index = 0;
    for (const FAttackCue& Cue : Boss.CurrentAttack.Cues)
    {
        if (!Cue.Ring)
            continue;
        const bool bCome = Boss.AttackClock >= Cue.TimeSeconds;
        // Brightness is 1 at the cue's time and falls linearly: at FadePerSecond 4 it is gone
        // after 0.25 s, at 2.5 after 0.4 s.
        const float B = bCome ? FMath::Clamp(1.0f - (Boss.AttackClock - Cue.TimeSeconds) * FadePerSecond, 0.0f, 1.0f) : 0.0f;
        // The third ring (Index 2) rests at 40 + 60 = 100 cm and swells to 112 cm when fully lit,
        // while its band doubles from 6 to 12 cm.
        Boss.DrawRing(Centre, Normal, 40.0f + 4.8f * B + 30.0f * Index + 3.6f * B * Index, (B + 1.0f) * 6.0f,
                      FLinearColor(1.0f, 0.55f + 0.45f * B, B, bCome ? 0.9f : 0.14f), false);
        ++Index;
    }
}
}

// Relies on the row's cues being in time order: the loop stops at the first one still to come, so
// an earlier time listed behind it would wait. A long frame fires several at once.
void AMorvekBoss::FireRowCues()
{
    while (NextCueIndex < int32(CurrentAttack.Cues.size()) && AttackClock >= CurrentAttack.Cues[NextCueIndex].TimeSeconds)
    {
        // The name is copied and the index moved on before firing, because listeners run inside
        // FireCue: one that replaced CurrentAttack would leave a reference dangling.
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
    // The row's PulseCue makes a standing dome pulse in time with the cue; once BreakDome has
    // marked it broken, the same cue leaves it alone.
    if (bDomeRaised && !bDomeBroken && !CurrentAttack.Dome.PulseCue.empty() && Str::EqualsIgnoreCase(CurrentAttack.Dome.PulseCue, Cue))
        if (AMorvekForceDome* OwnDome = Dome)
            OwnDome->Pulse(1.0f);
    OnCue.Broadcast(this, Name, CurrentAttack);
}

// The location holds just for the length of this call. OnOwnCue reads it while the cue is being
// broadcast; with the flag down, sounds come from the boss herself.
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

// An event listed in GlobalCues fires the cue given there, and an empty entry silences it, since
// FireCue drops empty names. An unlisted event "X" fires "Morvek.X".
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
    // Logged before the checks, so LineLog also holds lines that a mute or harmless boss was asked
    // for but did not speak.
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
    // Recorded before the player's choice is looked at, so VfxStyle holds the boss's style even
    // when the console variable is not written.
    VfxStyle = Style;
    // While the player has chosen a picture style of their own, the UI re-applies it every frame;
    // writing ours as well would flip the picture for a frame, so the variable is left to them.
    if (const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this); Flow && Flow->GetArtStyle() > 0)
        return;
    if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable("morvek.Vfx.Style"))
        Variable->Set(Style);
}

void AMorvekBoss::DrawRing(const FVector& Centre, const FVector& Normal, float RadiusCm, float ThicknessCm, const FLinearColor& Colour, bool bPulse)
{
    // Also keeps the division by RadiusCm below away from zero.
    if (RadiusCm <= 1.0f)
        return;
    if (AMorvekVfxField* Field = GetReadyVfxField())
    {
        const FVector Facing = Normal.Size() < 0.01 ? FVector(0.0, 0.0, 1.0) : Normal.GetSafeNormal();
        // A pulsing ring swings its opacity between 0.4 and 1.0 of the colour's alpha, about six
        // times a second; size and hue stay put.
        const float K = bPulse ? 0.7f + 0.3f * std::sin(37.0f * GetWorldTime()) : 1.0f;
        FMorvekVfxParticle Q;
        Q.Location = Centre;
        Q.Shape = EMorvekVfxShape::Ring;
        Q.Facing = EMorvekVfxFacing::Fixed;
        Q.Rotation = FQuat::FindBetweenNormals(FVector(0.0, 0.0, 1.0), Facing);
        Q.StartSize = Q.EndSize = FVector2D(2.0 * RadiusCm, 2.0 * RadiusCm);
        // The band is given as a share of the radius, kept within 0.03 to 0.5: 12 cm on a 100 cm
        // ring gives 0.12, or 0.072 when pulsing.
        Q.Softness = FMath::Max(FMath::Min(ThicknessCm / RadiusCm * (bPulse ? 0.6f : 1.0f), 0.5f), 0.03f);
        // Green and blue are lifted to a minimum share of red, so pure red (1, 0, 0) comes out as
        // a warm (1.25, 0.72, 0.13).
        Q.StartColor = Q.EndColor = FLinearColor(1.25f * Colour.R, 1.25f * FMath::Max(0.578f * Colour.R, Colour.G),
                                                 1.25f * FMath::Max(0.102f * Colour.R, Colour.B), K * Colour.A);
        Field->AddFrameQuad(Q);
        return;
    }
    if (UMorvekAttackShapes* Pool = Shapes)
        Pool->ShowRing(Centre, Normal, RadiusCm, ThicknessCm, 6.0f, Colour, 24, bPulse);
}

void AMorvekBoss::DrawCueRings(AMorvekPlayerCharacter* Player)
{
    if (!Player)
        return;
    int32 Count = 0;
    float Last = 0.0f;
    for (const FAttackCue& Cue : CurrentAttack.Cues)
        if (Cue.Ring)
            ++Count, Last = Cue.TimeSeconds;
    if (Count == 0)
        return;
    // The blow the rhythm leads to: the earliest hit after the last ring cue.
    float Next = AttackEndSeconds;
    bool bHitAfter = false;
    // With the last ring cue at 1.5 s and hits at 1.2, 2.0 and 2.4 s, Next becomes 2.0. Without a
    // later hit it stays at the attack's end.
    for (const FAttackHit& Hit : CurrentAttack.Hits)
        if (Hit.TimeSeconds > Last && (!bHitAfter || Hit.TimeSeconds < Next))
            Next = Hit.TimeSeconds, bHitAfter = true;
    // The extra 0.15 s leaves time to see the closing ring turn white on the blow.
    if (AttackClock > Next + 0.15f)
        return;

    const FVector Centre = GetActorLocation() + GetActorForwardVector() * 120.0;
    const FVector Normal = GetViewLocation(*Player) - Centre;
    DrawRingPerCue(*this, Centre, Normal, 4.0f);

    // Share of the way from the last ring cue to the blow; the small minimum guards against both
    // falling on the same moment.
    const float W = FMath::Clamp((AttackClock - Last) / FMath::Max(Next - Last, 0.0001f), 0.0f, 1.0f);
    const float R0 = 40.0f + 30.0f * Count;
    const bool bStruck = Next <= AttackClock;
    const float Alpha = AttackClock >= Last ? 0.55f + 0.45f * W : 0.25f;
    // The closing ring waits one step outside the cue rings and shrinks to 14 cm as the blow
    // lands: with three cues it goes from 130 cm through 72 cm halfway.
    DrawRing(Centre, Normal, R0 + (14.0f - R0) * W, 8.0f,
             bStruck ? FLinearColor(1.0f, 1.0f, 1.0f, Alpha) : FLinearColor(0.8f, 0.86f, 0.95f, Alpha), true);
}

void AMorvekBoss::DrawEndingRings(AMorvekPlayerCharacter* Player)
{
    if (!Player || State != EBossState::Dead || !bFalseVictoryRunning || !Str::EqualsIgnoreCase(CurrentAttack.Kind, "Ending"))
        return;
    const FVector Centre = GetActorLocation() + FVector(0.0, 0.0, 60.0);
    const FVector Normal = GetViewLocation(*Player) - Centre;
    DrawRingPerCue(*this, Centre, Normal, 2.5f);
}
