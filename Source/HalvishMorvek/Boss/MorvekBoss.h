#pragma once
// The boss "MORVEK, THE QUILLOW". For now only what the game mode sets on her and what the HUD,
// audio and effects read: state, health, posture; a harmless boss is a dummy.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

enum class EBossState : uint8 { Idle, Windup, Active, Recovery, Staggered, Dead };
MORVEK_ENUM(EBossState, Idle, Windup, Active, Recovery, Staggered, Dead)

class AMorvekBoss : public AActor
{
    MORVEK_CLASS(AMorvekBoss, AActor)
public:
    AMorvekBoss();

    // Never damages the player (the parry dummy, the training dummy).
    bool bHarmless = false;
    // The attack rows she may choose from; empty means every row of her phases.
    std::vector<FName> AttackIDs;
    float MaxHP = 100.f;

    EBossState State = EBossState::Idle;
    float Health = 100.f;        // 0..MaxHP
    float PostureShare = 0.f;    // 0..1

    [[nodiscard]] EBossState GetState() const { return State; }
    [[nodiscard]] float GetHealth() const { return Health; }
    [[nodiscard]] float GetPostureShare() const { return PostureShare; }

    // Asks the dialogue to say the line (interrupting a running one when bInterrupt); a harmless
    // boss says nothing.
    void SayLine(FName LineId, bool bInterrupt);
};
