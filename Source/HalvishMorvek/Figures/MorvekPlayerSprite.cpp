/*
 * Answers the effect-card calls without drawing: starting a card returns id 0 and moving one
 * returns false, so callers can tell that nothing plays; the component doesn't tick either.
 */
#include "Figures/MorvekPlayerSprite.h"

MORVEK_IMPLEMENT_CLASS(UMorvekPlayerSprite, CLASS_None) {}

UMorvekPlayerSprite::UMorvekPlayerSprite()
{
    PrimaryComponentTick.bCanEverTick = false;
}

int32 UMorvekPlayerSprite::PlayEffectCard(FName Effect, const FVector& Location, float FacingSign, const FVector& Velocity)
{
    (void)Effect;
    (void)Location;
    (void)FacingSign;
    (void)Velocity;
    return 0;
}

void UMorvekPlayerSprite::StopEffectCard(int32 CardId)
{
    (void)CardId;
}

bool UMorvekPlayerSprite::MoveEffectCard(int32 CardId, const FVector& Location)
{
    (void)CardId;
    (void)Location;
    return false;
}
