#pragma once
// AMorvekDreamSpikedCrab (kind "spiked"): wanders its lane and hurts on touch. The sword clanks
// off its spines from the side; only a strike from above on its cap hurts it (and bounces the
// player). Px fields in dream pixels, speeds in px per second.

#include "CoreMinimal.h"
#include "Dream/MorvekDreamEnemy.h"

class AMorvekDreamSpikedCrab : public AMorvekDreamEnemy
{
    MORVEK_CLASS(AMorvekDreamSpikedCrab, AMorvekDreamEnemy)
public:
    AMorvekDreamSpikedCrab();

    float WalkPx = 20.0f;
    float NearWalkPx = 30.0f;
    float ContactDamage = 8.0f;
    float StrikeFromAboveReachCm = 112.0f;   // the body box is this much taller than the picture

    float BristleSeconds = 0.0f;             // bristling pose left after a level sword hit

    // + "hp" (at least 1).
    void ApplyObjectRecord(const FMorvekDreamSpawnInfo& Info) override;
    void BeginPlay() override;
    void TickBehaviour(float DeltaSeconds, AMorvekPlayerCharacter* Player) override;
    EMorvekDreamHit ReceiveSwordHit(AMorvekPlayerCharacter* Player) override;
};
