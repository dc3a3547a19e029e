#include "Boss/MorvekBoss.h"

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
