#include "Boss/MorvekBossGiant.h"

#include "Boss/MorvekBoss.h"

#include "Framework/SceneComponent.h"

MORVEK_IMPLEMENT_CLASS(AMorvekBossGiant, CLASS_None) {}

AMorvekBossGiant::AMorvekBossGiant()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}

void AMorvekBossGiant::SetupForm(AMorvekBoss* InBoss, const FString& Form)
{
    Boss = InBoss;
    FormName = Form;
}

void AMorvekBossGiant::WarmDiningWorld(const FString& World)
{
    if (Str::EqualsIgnoreCase(World, "Dining"))
        ++WarmCount;
}
