#pragma once
// The three poses of one first-person swing: wound up, at the hit, at its end.

#include "Player/MorvekSwordPose.h"

struct FMorvekSwordArc
{
    MORVEK_STRUCT(FMorvekSwordArc)

    FMorvekSwordPose Wind;
    FMorvekSwordPose Hit;
    FMorvekSwordPose End;
};
