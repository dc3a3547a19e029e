#pragma once
// The arena hazards' designer numbers: one record per hazard kind, read from
// Data/arena_hazards.json by the reflected-structure converter (keys are the field names).
// Times are seconds, lengths centimetres, angles degrees. Floors marked "at least" are applied
// where the value is used, never when it is read, so a file keeps exactly what it says.
// Plain values: copied whole, lists and strings included.

#include "CoreMinimal.h"

#include <vector>

// One hazard's blow on the player, turned into an attack row for the combat component.
struct FMorvekArenaStrikeRow
{
    MORVEK_STRUCT(FMorvekArenaStrikeRow)

    FString AttackID;                 // "arena_..." once the code defaults are written
    FString AttackName;
    bool Parryable = true;
    float DamageHP = 1.0f;
    float GhostFraction = 0.5f;       // share of the damage kept as ghost health
    float GuardMultiplier = 0.4f;     // damage factor when guarded
};

struct FMorvekArenaClawTuning
{
    MORVEK_STRUCT(FMorvekArenaClawTuning)

    float ArmLengthCm = 5600.0f;      // base to tip
    float CrossScale = 22.0f;         // cm per unit of the claw profile's across and height values
    float BaseRadiusCm = 3450.0f;     // every base's distance from the arena centre
    std::vector<float> FarAnglesDegrees;   // a near arm stands at 360 - a for each
    float RimClearCm = 330.0f;        // height the slam pose keeps at the deck rim
    float FingerLengthCm = 640.0f;
    float ClawLengthCm = 1560.0f;
    float IdleHeightCm = 1150.0f;
    float IdleSwayDegrees = 7.0f;
    float IdleSwaySeconds = 5.5f;     // at least 0.5
    float NearRiseSeconds = 1.1f;     // at least 0.05
    float EmergeAtBossHealthFraction = 0.667f;
    float EmergeRiseSeconds = 1.3f;
    float EmergeStaggerSeconds = 0.3f;
    float EmergeHoldSeconds = 0.55f;
    float StandFromTipCm = 1090.0f;   // where a slammed claw is stood on, from its tip
    float StandCurlAfterCm = 220.0f;
    float StandCurlDegrees = 45.0f;
};

struct FMorvekArenaSlamTuning
{
    MORVEK_STRUCT(FMorvekArenaSlamTuning)

    FMorvekArenaStrikeRow Strike;
    float WarnSeconds = 1.3f;         // start to the first impact
    float StaggerSeconds = 0.4f;      // between impacts
    float FallSeconds = 0.24f;
    float HoldSeconds = 8.0f;         // down after the last impact
    float LiftSeconds = 1.5f;
    std::vector<float> TopHeightsCm;  // step heights of claws 0, 1, 2 (fallback i * 105 + 100)
    float SpacingCm = 430.0f;
    float LeadCm = 0.0f;              // the middle claw's extra distance toward the boss
    float BounceSeconds = 0.5f;       // recoil after bouncing off the boss's shell
};

struct FMorvekArenaWaveTuning
{
    MORVEK_STRUCT(FMorvekArenaWaveTuning)

    FMorvekArenaStrikeRow Strike;
    float ClawDownSeconds = 1.6f;     // shelter claws come down before the warning
    float WarnSeconds = 2.2f;
    float SpeedCmPerSecond = 1500.0f;
    float HeightCm = 150.0f;          // feet at or above it evade
    float CrestHeightCm = 640.0f;     // drawn crest (at least 50)
    float ThicknessCm = 320.0f;       // water band behind the front
    std::vector<float> StripDelaysSeconds;   // per strip (fallback i * 1.1)
    float CollapseStepSeconds = 2.4f; // at least 0.3
    float FloodHurtSeconds = 1.1f;    // at least 0.2
    float FloodDrainSeconds = 1.4f;   // at least 0.2
    float LiftSeconds = 1.6f;
};

struct FMorvekArenaBarrageTuning
{
    MORVEK_STRUCT(FMorvekArenaBarrageTuning)

    FMorvekArenaStrikeRow Strike;
    int32 Strikes = 6;
    float MarkSeconds = 0.95f;        // mark to stab
    float IntervalSeconds = 1.15f;    // between marks
    float FallSeconds = 0.16f;
    float StuckSeconds = 0.45f;
    float WithdrawSeconds = 0.8f;
    float RadiusCm = 230.0f;
};

struct FMorvekArenaDivideTuning
{
    MORVEK_STRUCT(FMorvekArenaDivideTuning)

    FMorvekArenaStrikeRow Strike;
    int32 Rounds = 2;
    float WarnSeconds = 1.2f;         // at least 0.1
    float RiseSeconds = 0.3f;         // at least 0.05
    float HoldSeconds = 1.2f;
    float FallSeconds = 0.6f;         // at least 0.05
    float RestSeconds = 0.25f;
    float LevelCm = 760.0f;
    float ChannelHalfWidthCm = 240.0f;
    float ChannelDistanceCm = 620.0f; // how far from the player the channel opens
    float WallCm = 70.0f;             // at least 10
};

struct FMorvekArenaHazardTuning
{
    MORVEK_STRUCT(FMorvekArenaHazardTuning)

    FMorvekArenaClawTuning Claws;
    FMorvekArenaSlamTuning ClawSlam;
    FMorvekArenaWaveTuning Wave;
    FMorvekArenaBarrageTuning ClawBarrage;
    FMorvekArenaDivideTuning TidalDivide;

    // The code defaults over a default-constructed record: the lists, strike ids and names, and
    // the damage and parry values that differ per hazard.
    [[nodiscard]] static FMorvekArenaHazardTuning MakeCodeDefaults();
    // Reads a file's text over Base: absent keys keep Base, a list in the file replaces the list,
    // short lists are repaired to the code defaults. False (Out untouched) for text that is not a
    // JSON object or that the converter rejects, with one warning naming SourceName.
    static bool ParseOver(const FString& Text, const FMorvekArenaHazardTuning& Base, FMorvekArenaHazardTuning& Out,
                          const FString& SourceName = "Data/arena_hazards.json");
};
