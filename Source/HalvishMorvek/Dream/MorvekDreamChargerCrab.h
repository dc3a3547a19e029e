#pragma once
// AMorvekDreamChargerCrab (kind "charger"): rests until the player is in its lane, winds up and
// charges. The charge cannot be parried, only dashed through, and the sword only clanks off its
// armour: it is passed, not beaten. Px fields in dream pixels, speeds in px per second.

#include "CoreMinimal.h"
#include "Dream/MorvekDreamEnemy.h"

class AMorvekDreamChargerCrab : public AMorvekDreamEnemy
{
    MORVEK_CLASS(AMorvekDreamChargerCrab, AMorvekDreamEnemy)
public:
    AMorvekDreamChargerCrab();

    float WindupSeconds = 0.55f;
    float SpeedPx = 175.0f;
    float MaxRunPx = 260.0f;
    float DizzySeconds = 1.3f;
    float ChargeDamage = 10.0f;
    float RestContactDamage = 6.0f;
    float ReturnPx = 40.0f;

    float RunCm = 0.0f;                      // distance run in the current charge

    void BeginPlay() override;
    void TickBehaviour(float DeltaSeconds, AMorvekPlayerCharacter* Player) override;
    EMorvekDreamHit ReceiveSwordHit(AMorvekPlayerCharacter* Player) override;
    [[nodiscard]] FName GetIdleState() const override { return FName("Rest"); }

    // The player stands in its lane (96 cm of slack on the left end) at about its height.
    [[nodiscard]] bool CanSeePlayer(const AMorvekPlayerCharacter* Player) const;
    void StartWindup(const AMorvekPlayerCharacter* Player);
};
