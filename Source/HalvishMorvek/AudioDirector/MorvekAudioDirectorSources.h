#pragma once
// What the audio director reads of the world each frame, as plain views: the scene's name, the
// player's state, every boss's state, the breakout cinematic's clock and the void's dinner table.
// The director never calls the player or the boss; it compares these views frame to frame.
//
// Each reading is a replaceable function (tests put fakes in, and the game's types fill them in
// where they are defined). The built-in readings:
//  - SceneName: the name of the game mode's active scene builder, "Graybox" when it built none;
//    false (no scene music at all) when the world's game mode is not the game's.
//  - Player: the first player controller's AMorvekPlayerCharacter.
//  - Bosses: every AMorvekBoss of the world, in actor order, with the wind-up of her current row.
//  - Breakout: the clock, skip and beat times of the game mode's AMorvekBreakoutScene.
//  - DinnerTable: the first actor of the world tagged "Void.DinnerTable".

#include "CoreMinimal.h"
#include "Player/CombatComponent.h"
#include "Player/DefenseOutcome.h"

#include <functional>
#include <vector>

class AActor;
class APawn;
class APlayerController;
class URealityComponent;
class USceneComponent;
class UWorld;

// The boss's states as far as sound goes.
enum class EMorvekBossSoundPhase : uint8
{
    Idle,
    Windup,
    Active,
    Recovery,
    Staggered,
    Dead,
};

struct FMorvekAudioPlayerView
{
    APawn* Pawn = nullptr;                       // the player character; null: none in the world
    APlayerController* Controller = nullptr;     // its controller when it is a player's
    USceneComponent* Camera = nullptr;           // the camera the listener rides on
    URealityComponent* Reality = nullptr;        // its 2D/3D shifts (cut cues)
    int32 SwingCount = 0;                        // swings started, ever
    int32 SwordHitCount = 0;                     // things struck by the sword, ever
    EDefenseOutcome LastOutcome = EDefenseOutcome::None;
    float LastOutcomeTime = -1000.0f;            // time stamp of the last defence outcome
    float LastOutcomeDamage = 0.0f;
    bool bDashing = false;
    bool bOnGround = true;
    bool bDead = false;
    FVector Location = FVector(0.0, 0.0, 0.0);   // root, cm
    FVector Velocity = FVector(0.0, 0.0, 0.0);   // cm/s
    FVector Facing = FVector(1.0, 0.0, 0.0);     // unit
};

struct FMorvekAudioBossView
{
    AActor* Boss = nullptr;
    EMorvekBossSoundPhase State = EMorvekBossSoundPhase::Idle;
    float Health = 0.0f;
    float MaxHP = 1.0f;
    bool bHarmless = false;                      // the training dummy
    float WindupSeconds = 0.0f;                  // of the current attack row
    FVector Location = FVector(0.0, 0.0, 0.0);
};

struct FMorvekAudioBreakoutView
{
    float Clock = 0.0f;                          // the cinematic's seconds
    bool bSkipped = false;
    float TearSeconds = 0.0f;
    float DissolveSeconds = 0.0f;
    float BlackSeconds = 0.0f;
};

struct FMorvekAudioDirectorSources
{
    std::function<bool(UWorld& World, FString& OutSceneName)> SceneName;
    std::function<bool(UWorld& World, FMorvekAudioPlayerView& OutPlayer)> Player;
    std::function<void(UWorld& World, std::vector<FMorvekAudioBossView>& OutBosses)> Bosses;
    std::function<bool(UWorld& World, FMorvekAudioBreakoutView& OutBreakout)> Breakout;
    std::function<AActor*(UWorld& World)> DinnerTable;

    // The readings every director uses; a function left empty reads nothing.
    static FMorvekAudioDirectorSources& Get();
    // The built-in readings (see above).
    static FMorvekAudioDirectorSources MakeDefault();
};
