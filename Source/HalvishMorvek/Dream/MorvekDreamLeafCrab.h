#pragma once
// AMorvekDreamLeafCrab (kind "leafcrab"): the parry gate, a large crab disguised as a bush that
// keeps an invisible wall across the way. It wakes when the player comes near, winds up a claw
// swing and shows a star; only a perfect parry of the claw bursts it and opens the wall. Any other
// answer costs no health but sheds its leaves, pushes the player back and starts over; the sword
// only shakes it. It has no contact blow, never dies and stays as it is when the player respawns.

#include "CoreMinimal.h"
#include "Core/Math/Box.h"
#include "Dream/MorvekDreamEnemy.h"

class AMorvekDreamLeafCrab : public AMorvekDreamEnemy
{
    MORVEK_CLASS(AMorvekDreamLeafCrab, AMorvekDreamEnemy)
public:
    AMorvekDreamLeafCrab();

    float WakeSeconds = 1.3f;
    float IdleSeconds = 0.9f;
    float WindupSeconds = 0.95f;
    float SwingSeconds = 0.24f;
    float SwingLeadSeconds = 0.06f;        // start of the swing before the claw is tested
    float ShedSeconds = 0.45f;
    float RegrowSeconds = 1.4f;
    float MissSeconds = 0.7f;
    float PopSeconds = 1.9f;
    float WakeDistancePx = 150.0f;         // record "wakeDist"
    float PushCm = 480.0f;                 // cm/s given to the player by a claw not parried perfectly
    // How far past the claw's art the swing reaches (cm): it winds up for a player this close and
    // its claw lands on one, so a player standing before its wall is always struck.
    float ReachSlackCm = 192.0f;
    TObjectPtr<UBoxComponent> Block;       // the wall

    FBox BlockBox;                         // world; from "blockX0", "blockX1", "blockY0"
    int32 SwingCount = 0;                  // swings that ended in Shed or Miss
    int32 ShedCount = 0;                   // swings that ended in Shed (a claw not parried perfectly)
    int32 SwordHitCount = 0;
    float Shake = 0.0f;                    // 0..1, falls by 6 per second
    float WindupStartTime = -1.0f;         // game time the star showed, -1 before
    EDefenseOutcome StrikeOutcome = EDefenseOutcome::None;

    void ApplyObjectRecord(const FMorvekDreamSpawnInfo& Info) override;
    void ResetToHome() override {}
    void BeginPlay() override;
    void TickBehaviour(float DeltaSeconds, AMorvekPlayerCharacter* Player) override;
    EMorvekDreamHit ReceiveSwordHit(AMorvekPlayerCharacter* Player) override;
    void OnParried(EDefenseOutcome Outcome, const FAttackTiming* Attack) override;
    [[nodiscard]] FName GetIdleState() const override { return FName("Dormant"); }

    // The claw's reach at that frame of "swing", cm from the feet (X along Facing); false without it.
    bool GetClawBox(FVector2D& OutX, FVector2D& OutZ, int32 Frame) const;
    // Seconds since the star showed; -1 before.
    [[nodiscard]] float GetWindupElapsed() const;
    // Burst or gone: the way is open.
    [[nodiscard]] bool IsCleared() const;

private:
    void TickSwing(AMorvekPlayerCharacter* Player);
};
