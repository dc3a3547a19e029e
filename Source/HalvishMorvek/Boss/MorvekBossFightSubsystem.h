#pragma once
// UMorvekBossFightSubsystem: turns the fight scene's world into the boss fight. Each frame, in the
// scene named by the attack data's fight settings ("Boss"), it prepares the player once, finds the
// first boss that is not harmless and has begun play and begins the fight with the file's fight
// settings, starts a supper stage when a "Dining" row starts, and completes the scene
// FalseVictoryBeatSeconds of world time after the false victory. The switch "MorvekBossTest"
// keeps it from starting a fight by itself; "MorvekNoPreload" skips the giant warm-up.
// Game thread only.

#include "CoreMinimal.h"
#include "Core/Delegate.h"
#include "Framework/TickableWorldSubsystem.h"

#include <vector>

class AMorvekBoss;
class AMorvekBossSupperStage;

class UMorvekBossFightSubsystem : public UTickableWorldSubsystem
{
    MORVEK_CLASS(UMorvekBossFightSubsystem, UTickableWorldSubsystem)
public:
    std::vector<TObjectPtr<UObject>> Preloaded;   // the supper and giant assets, kept loaded

    TWeakObjectPtr<AMorvekBoss> Boss;
    TWeakObjectPtr<AMorvekBossSupperStage> SupperStage;
    int32 LastAttackSerial = -1;
    bool bPlayerPrepared = false;
    FDelegateHandle DefeatBinding;
    float DefeatTime = -1.0f;
    bool bSceneCompleted = false;

    [[nodiscard]] static UMorvekBossFightSubsystem* Get(const UObject* WorldContext);

    void Tick(float DeltaSeconds) override;
    // Starts a fight with this boss: the file's fight settings applied, a full reset, its defeat heard.
    void BeginFight(AMorvekBoss* NewBoss);
    // The world's game mode is the game's, its scene builder's name is the fight's scene.
    [[nodiscard]] bool IsFightScene() const;
    void OnBossDefeated(AMorvekBoss* DefeatedBoss);
    // -1 before the defeat was reported, else world seconds since.
    [[nodiscard]] float GetSecondsSinceBossDefeat() const;
    [[nodiscard]] AMorvekBossSupperStage* GetSupperStage() const;

private:
    [[nodiscard]] float GetWorldTime() const;
};
