#pragma once
// UMorvekAudioDirector: the sounds nobody asks for by name. At a world's first tick it starts the
// scene's ambience and music loops; every frame it compares the player's and each boss's state
// with last frame's (through FMorvekAudioDirectorSources) and plays a cue on each change, moves
// the boss music to its second phase, the void's dining tune with the distance to the dinner
// table and the breakout's space bed with the cinematic's clock. It also ticks the audio's music
// pitch glide and its voices (carried line, preload). Memory is per world: every world starts
// fresh.

#include "CoreMinimal.h"
#include "Framework/TickableWorldSubsystem.h"
#include "AudioDirector/MorvekAudioDirectorSources.h"
#include "Player/RealityMode.h"

#include <vector>

class UMorvekAudio;

struct FMorvekBossSoundState
{
    TWeakObjectPtr<AActor> Boss;
    EMorvekBossSoundPhase LastState = EMorvekBossSoundPhase::Idle;
    float LastHealth = 0.0f;
};

class UMorvekAudioDirector : public UTickableWorldSubsystem
{
    MORVEK_CLASS(UMorvekAudioDirector, UTickableWorldSubsystem)
public:
    [[nodiscard]] bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
    void Tick(float DeltaSeconds) override;

    void StartSceneMusic();
    void UpdatePlayerSounds(const FMorvekAudioPlayerView& Player, float DeltaSeconds);
    void UpdateDiningMusic(const FMorvekAudioPlayerView& Player, float DeltaSeconds);
    void UpdateBossSounds();
    void UpdateBreakoutMusic();
    void OnCutStarted(ERealityMode From, ERealityMode To, int32 ShiftCount);
    void OnCutCommitted(ERealityMode Mode, int32 ShiftCount);

    // The dining tune's level last applied, 0..1; -1 before the first (or outside the void).
    [[nodiscard]] float GetDiningLevel() const { return LastDiningWeight; }

    TWeakObjectPtr<APawn> WatchedPlayer;
    TWeakObjectPtr<URealityComponent> WatchedReality;
    bool bSceneMusicStarted = false;
    bool bBossScene = false;
    bool bPhaseTwo = false;
    bool bBreakoutScene = false;
    bool bSpaceRaised = false;
    bool bSpaceLowered = false;
    bool bVoidScene = false;
    TWeakObjectPtr<AActor> DinnerTable;
    float LastDiningWeight = -1.0f;
    float DiningTimer = 0.0f;
    bool bPendingCue = false;
    FVector PendingCueLocation = FVector(0.0, 0.0, 0.0);
    FName PendingCue;
    int32 LastSwingCount = 0;
    int32 LastHitCount = 0;
    float LastDefenseSeconds = -1000.0f;
    bool bWasDashing = false;
    bool bWasOnGround = true;
    bool bWasDead = false;
    float AirSeconds = 0.0f;
    float StepDistance = 0.0f;
    std::vector<FMorvekBossSoundState> BossStates;

private:
    [[nodiscard]] UMorvekAudio* GetAudio() const;
    void WatchPlayer(const FMorvekAudioPlayerView& Player);
    FMorvekBossSoundState& BossStateFor(AActor* Boss);
};
