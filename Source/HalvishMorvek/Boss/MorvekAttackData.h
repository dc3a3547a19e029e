#pragma once
// UMorvekAttackData: the fight's tuning from Content/Data/attack_timing.json: the attack rows,
// the phases, the cue names of fight events ("cues"), the audio cue of each fight cue ("audio"),
// the fight settings ("fight") and the named umbrella poses ("umbrella").
//
// Read on first use and again whenever the file's time stamp changes, looked at no more than once
// a second of the platform clock (which the fixed step also moves). Every operation and every read
// of the data by another system begins with EnsureLoaded. A file that fails (missing, unreadable,
// not a JSON object, no "attacks", no usable row) keeps the previous data and logs one warning;
// the time stamp is stored before reading, so a failed file is tried again only once it changes.
// Rows, phases and poses that are no object, lack their id or have a mistyped field are dropped
// one by one with a warning naming them. No name read from the file becomes a path.
//
// When read, each row is completed: hits inherit the row's damage, ghost share, guard multiplier,
// posture gain and cone; a row without hits and moves gets one default strike; telegraphs default
// to the time since the previous impact; hits, cues, moves and umbrella keys are sorted by time;
// sequence rows are expanded from the rows they name. Game thread only.

#include "CoreMinimal.h"
#include "Core/DateTime.h"
#include "Framework/GameInstanceSubsystem.h"
#include "Player/AttackTiming.h"

#include <map>
#include <vector>

class UMorvekAttackData : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekAttackData, UGameInstanceSubsystem)
public:
    UMorvekAttackData();

    // ---- Reflected ----
    std::vector<FAttackTiming> Attacks;           // file order, minus dropped rows
    std::vector<FBossPhase> Phases;               // highest MinHealthPercent first
    std::map<FString, FString, FAttackEventKeyLess> GlobalCues;   // fight event -> cue ("cues")
    std::map<FString, FString, FAttackEventKeyLess> CueAudio;     // fight cue -> audio cue ("audio")
    FBossFightSettings Fight;
    std::map<FString, FUmbrellaPose, FAttackEventKeyLess> UmbrellaPoses;

    // ---- Not reflected ----
    FDateTime FileTimeStamp;
    double LastCheckSeconds = -1000.0;
    bool bLoadAttempted = false;
    // Successful loads so far: readers that cache rows (the boss sprite, generated attacks) watch it.
    int32 LoadCount = 0;
    // The file read; by default Content/Data/attack_timing.json (tests point it elsewhere).
    FString FilePath;

    // The subsystem of the context's game instance; null without one.
    [[nodiscard]] static UMorvekAttackData* Get(const UObject* WorldContext);

    // Brings the data up to date: reads the file on first use, then when its time stamp changed,
    // comparing at most once a second.
    void EnsureLoaded();
    // Reads the file now; true when the data were replaced.
    bool LoadAttackTiming();
    // Reads this text as the file's contents (tests); true when the data were replaced.
    bool LoadFromText(const FString& Text, const FString& SourceName);

    // Copies the first row with this id (without regard to case); false when none (Out untouched).
    bool FindAttack(const FString& AttackID, FAttackTiming& OutRow);
    // A copy of the named pose; false for an empty name or one that names no pose. A copy, since
    // any later data call may reload and replace the poses.
    bool FindUmbrellaPose(const FString& Name, FUmbrellaPose& OutPose);
    [[nodiscard]] const FBossFightSettings& GetFightSettings();
    [[nodiscard]] const std::vector<FBossPhase>& GetPhases();
    [[nodiscard]] const std::vector<FAttackTiming>& GetAttacks();

    // The loader's completion rules, public for tests.
    static void ParseAttackRow(FAttackTiming& Row);
    static bool ExpandSequence(FAttackTiming& Row, const std::vector<FAttackTiming>& Rows);
    [[nodiscard]] static const FAttackTiming* FindSequencePart(const std::vector<FAttackTiming>& Rows, const FString& AttackID);
};
