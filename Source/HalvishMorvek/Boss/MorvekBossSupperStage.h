#pragma once
// AMorvekBossSupperStage: the supper stage a "Dining" row moves the fight to. For now a stand-in
// that ends at once: it begins, reports itself finished and is destroyed.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

class AMorvekBoss;
class AMorvekPlayerCharacter;

class AMorvekBossSupperStage : public AActor
{
    MORVEK_CLASS(AMorvekBossSupperStage, AActor)
public:
    AMorvekBossSupperStage();

    TWeakObjectPtr<AMorvekBoss> Boss;
    bool bFinished = false;       // the stage has closed

    void Begin(AMorvekBoss* InBoss, AMorvekPlayerCharacter* Player);
    void Finish();
    [[nodiscard]] bool HasFinished() const { return bFinished; }
};
