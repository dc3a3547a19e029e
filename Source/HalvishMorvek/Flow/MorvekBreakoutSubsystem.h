#pragma once
// UMorvekBreakoutSubsystem: the breakout's state that outlives map loads. It remembers whether the
// cinematic was ever watched to its end (persisted in UMorvekBreakoutSave, only ever turned on),
// carries the one-shot bEntryPending to the next world (which opens the fight on the axe moment)
// and holds the summary of a finished run for the victory screen.
// Under any self-test switch (FMorvekSelfTestSwitches) it uses and wipes the slot "MorvekBreakoutTest";
// under "MorvekAutoTest" it loads nothing.
// Game thread only.

#include "CoreMinimal.h"
#include "Framework/GameInstanceSubsystem.h"

class UMorvekBreakoutSubsystem : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekBreakoutSubsystem, UGameInstanceSubsystem)
public:
    [[nodiscard]] static UMorvekBreakoutSubsystem* Get(const UObject* WorldContext);

    void Initialize(FSubsystemCollectionBase& Collection) override;

    // Reads the seen flag from SlotName; a missing, unreadable or foreign record reads unseen.
    void LoadSeen();
    // A complete viewing: the first one turns the seen flag on and writes the record; every one
    // sets bEntryPending. A write that fails is logged and tried again at the next viewing.
    void RecordViewing();

    // The run result: whole seconds of the run, blows that hit the player and twinkles, which are
    // the run's perfect parries (not the HUD's gauge of at most 3).
    // Returns bHasRunResult; the outputs get the stored values either way (0 before a store).
    bool GetRunResult(int32& OutSeconds, int32& OutHitsTaken, int32& OutTwinkles) const;
    void SetRunResult(int32 Seconds, int32 HitsTaken, int32 Twinkles);

    FString SlotName = "MorvekBreakout";
    bool bSeen = false;             // in-memory copy of the record's bSeen
    bool bSeenWritten = false;      // the record holding bSeen true is on disk
    bool bEntryPending = false;
    bool bHasRunResult = false;
    int32 RunSeconds = 0;
    int32 RunHitsTaken = 0;
    int32 RunTwinkles = 0;
};

// Plays CueID and, when that played nothing (missing, cooling down, no sound), FallbackCueID
// unless it is None. Silent without the audio subsystem.
void PlayCueOrFallback(const UObject* WorldContext, FName CueID, FName FallbackCueID);
