#include "Boss/MorvekBossSprite.h"

MORVEK_IMPLEMENT_CLASS(UMorvekBossSprite, CLASS_None) {}

bool UMorvekBossSprite::GetWeaponSegment(FVector& OutAxe, FVector& OutHand) const
{
    (void)OutAxe;
    (void)OutHand;
    return false;
}
