/*
 * Keeps the breakout's seen flag in step with a save slot and holds the values one world leaves
 * for the next. Initialize settles SlotName before LoadSeen reads from it, and RecordViewing later
 * writes through the same name. bSeen is what the session goes by, bSeenWritten whether the record
 * already says so, and a gap between the two is what triggers a write.
 */
#include "Flow/MorvekBreakoutSubsystem.h"

#include "Audio/MorvekAudio.h"
#include "Flow/MorvekBreakoutSave.h"
#include "Flow/MorvekSelfTestSwitches.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/GameplayStatics.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekBreakout);

namespace
{
constexpr int32 UserIndex = 0;

bool HasSwitch(std::string_view Switch)
{
    return FParse::Param(FCommandLine::Get(), Switch);
}
}

UMorvekBreakoutSubsystem* UMorvekBreakoutSubsystem::Get(const UObject* WorldContext)
{
    return GetGameInstanceSubsystem<UMorvekBreakoutSubsystem>(WorldContext);
}

void UMorvekBreakoutSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    if (FMorvekSelfTestSwitches::IsSelfTestRun(FCommandLine::Get()))
    {
        // Test runs start unseen and never touch the player's record.
        SlotName = "MorvekBreakoutTest";
        UGameplayStatics::DeleteGameInSlot(SlotName, UserIndex);
    }
    if (HasSwitch("MorvekAutoTest"))
        return;
    LoadSeen();
}

void UMorvekBreakoutSubsystem::LoadSeen()
{
    // Cleared first so that both failing ways out, no record and one that does not cast, leave the
    // cinematic unseen.
    bSeen = false;
    if (!UGameplayStatics::DoesSaveGameExist(SlotName, UserIndex))
        return;
    const FSaveGameLoad Load = UGameplayStatics::LoadGameFromSlotChecked(SlotName, UserIndex, UMorvekBreakoutSave::StaticClass());
    if (const UMorvekBreakoutSave* Save = Cast<UMorvekBreakoutSave>(Load.SaveGame))
    {
        bSeen = Save->bSeen;
        // A record that holds false leaves this false too, so the first viewing still writes.
        bSeenWritten = bSeen;
        return;
    }
    UE_LOG(LogMorvekBreakout, Warning, "Breakout record in slot %s is unreadable; the cinematic counts as unseen",
           SlotName.c_str());
}

void UMorvekBreakoutSubsystem::RecordViewing()
{
    bSeen = true;
    // Tests the written flag, not bSeen: after a failed write bSeen is already true, and only this
    // lets the next viewing try again.
    if (!bSeenWritten)
    {
        UMorvekBreakoutSave* Save = NewObject<UMorvekBreakoutSave>(this);
        Save->bSeen = true;
        bSeenWritten = UGameplayStatics::SaveGameToSlot(Save, SlotName, UserIndex);
        if (!bSeenWritten)
            UE_LOG(LogMorvekBreakout, Warning, "Could not write the breakout record to slot %s; trying again at the next viewing",
                   SlotName.c_str());
    }
    // Outside the branch, so a repeat viewing or a failed write sets it as well.
    bEntryPending = true;
}

bool UMorvekBreakoutSubsystem::GetRunResult(int32& OutSeconds, int32& OutHitsTaken, int32& OutTwinkles) const
{
    OutSeconds = RunSeconds;
    OutHitsTaken = RunHitsTaken;
    OutTwinkles = RunTwinkles;
    return bHasRunResult;
}

void UMorvekBreakoutSubsystem::SetRunResult(int32 Seconds, int32 HitsTaken, int32 Twinkles)
{
    RunSeconds = Seconds;
    RunHitsTaken = HitsTaken;
    RunTwinkles = Twinkles;
    bHasRunResult = true;
}

// Success is read from the cue's play count: if it is 4 before the call and still 4 after it,
// nothing played and the fallback gets its turn.
void PlayCueOrFallback(const UObject* WorldContext, FName CueID, FName FallbackCueID)
{
    UMorvekAudio* Audio = UMorvekAudio::Get(WorldContext);
    if (!Audio)
        return;
    const int32 Before = Audio->GetPlayCount(CueID);
    Audio->PlayCue(WorldContext, CueID);
    if (Audio->GetPlayCount(CueID) == Before && !FallbackCueID.IsNone())
        Audio->PlayCue(WorldContext, FallbackCueID);
}

MORVEK_IMPLEMENT_CLASS(UMorvekBreakoutSubsystem, CLASS_None)
{
}
