#pragma once
// The breakout's own save record: whether the cinematic was ever watched to its end. The
// reflected property name is the stored field name.

#include "CoreMinimal.h"
#include "Framework/SaveGame.h"

class UMorvekBreakoutSave : public USaveGame
{
    MORVEK_CLASS(UMorvekBreakoutSave, USaveGame)
public:
    bool bSeen = false;
};
