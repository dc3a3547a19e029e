#pragma once
// One save slot's record: how far the player got with it. The reflected property names are the
// stored field names.

#include "CoreMinimal.h"
#include "Framework/SaveGame.h"

class UMorvekFlowSlotSave : public USaveGame
{
    MORVEK_CLASS(UMorvekFlowSlotSave, USaveGame)
public:
    int32 SchemaVersion = 1;
    FString RecordName;
    FString FurthestScene;       // text of the furthest scene reached, at most "Boss"
    float PlaySeconds = 0.f;     // outside menu scenes and transitions
    int32 Deaths = 0;
    bool bPreexisting = false;   // the record seeded on the first run
    bool bCleared = false;       // the boss scene was completed with this record
};
