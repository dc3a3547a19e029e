#pragma once
// UMorvekVfxConfig: the effects' tuning (FMorvekVfxTuning) and the telegraph kind of each boss
// attack, read from Content/Data/vfx_tuning.json and the "Telegraph" strings of
// Content/Data/attack_timing.json. Both files are read on first use and again whenever their time
// stamp changes; the time stamps are looked at once a second (never per frame: each look is a
// file-system query). Until the pixel look drives that once-a-second check, this subsystem
// drives it with a core ticker of its own (bPollsOnItsOwn).
//
// Failures are silent: a missing, unreadable, malformed or unconvertible file leaves the previous
// values (the defaults at first) and is tried again only when its time stamp changes.
// Game thread only.

#include "CoreMinimal.h"
#include "Core/DateTime.h"
#include "Core/Delegate.h"
#include "Framework/GameInstanceSubsystem.h"
#include "Effects/MorvekVfxTuning.h"

#include <unordered_map>

class UGameInstance;

class UMorvekVfxConfig : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekVfxConfig, UGameInstanceSubsystem)
public:
    UMorvekVfxConfig();

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    [[nodiscard]] static UMorvekVfxConfig* Get(UGameInstance* GameInstance);
    // The tuning of the context's game instance, read on first use; the built-in defaults without
    // a game instance or configuration. Queries no file once the tuning was looked at.
    [[nodiscard]] static const FMorvekVfxTuning& GetTuning(const UObject* WorldContext);
    // The built-in defaults.
    [[nodiscard]] static const FMorvekVfxTuning& GetDefaultTuning();

    // The attack timing's telegraph map, then the tuning file: each is read again only when its
    // time stamp differs from the one last seen (or was never seen). Two time-stamp queries.
    void ReloadIfChanged();
    void ReloadAttackTiming();
    // The "Telegraph" string of the attack row with this AttackID (exact match); empty when none.
    [[nodiscard]] FString GetAttackTelegraph(const FString& AttackID) const;

    // Reflected.
    FMorvekVfxTuning Tuning;

    // Run-time state.
    bool bHasTuning = false;
    FDateTime TuningTimeStamp;
    bool bHasAttackTiming = false;
    FDateTime AttackTimingTimeStamp;
    std::unordered_map<FString, FString> AttackTelegraphs;
    // The folder both files are read from (Content/Data/ by default; tests point it elsewhere).
    FString DataDir;
    // True: the core ticker below calls ReloadIfChanged once a second. Whoever takes over the
    // once-a-second check clears it.
    bool bPollsOnItsOwn = true;

    static constexpr float PollIntervalSeconds = 1.0f;

private:
    bool OnPollTick(float DeltaSeconds);

    FDelegateHandle PollHandle;
};
