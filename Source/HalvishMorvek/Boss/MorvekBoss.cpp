#include "Boss/MorvekBoss.h"

#include "Flow/MorvekDialogueSubsystem.h"

#include "Framework/SceneComponent.h"

AMorvekBoss::AMorvekBoss()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}

MORVEK_IMPLEMENT_CLASS(AMorvekBoss, CLASS_None)
{
    MORVEK_PROPERTY(bHarmless);
    MORVEK_PROPERTY(AttackIDs);
    MORVEK_PROPERTY(MaxHP);
}

void AMorvekBoss::SayLine(FName LineId, bool bInterrupt)
{
    if (bHarmless)
        return;
    if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        Dialogue->PlayLine(this, LineId, bInterrupt);
}
