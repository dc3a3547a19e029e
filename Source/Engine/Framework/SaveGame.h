#pragma once
// USaveGame: the base of the game's save records. Subclasses list their saved fields as
// reflected properties; UGameplayStatics::SaveGameToSlot writes them as JSON.

#include "Object/Class.h"
#include "Object/Object.h"

class USaveGame : public UObject
{
    MORVEK_CLASS(USaveGame, UObject)
};
