#include "Boss/MorvekBossSupperStage.h"

#include "Boss/MorvekBoss.h"

#include "Framework/SceneComponent.h"

MORVEK_IMPLEMENT_CLASS(AMorvekBossSupperStage, CLASS_None) {}

AMorvekBossSupperStage::AMorvekBossSupperStage()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}

void AMorvekBossSupperStage::Begin(AMorvekBoss* InBoss, AMorvekPlayerCharacter* Player)
{
    (void)Player;
    Boss = InBoss;
    Finish();
}

void AMorvekBossSupperStage::Finish()
{
    if (bFinished)
        return;
    bFinished = true;
    Destroy();
}
