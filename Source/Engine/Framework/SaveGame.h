#pragma once
// USaveGame: the base of the game's save records. Subclasses list their saved fields as
// reflected properties; UGameplayStatics::SaveGameToSlot writes them as JSON.

#include "Json/Json.h"
#include "Object/Class.h"
#include "Object/Object.h"

class USaveGame : public UObject
{
    MORVEK_CLASS(USaveGame, UObject)
public:
    // Members of the loaded file that name no property of the class (a later layout's fields, or
    // a hand edit), written back after the known ones so saving never drops them.
    FJsonValue UnknownProperties = FJsonValue::object();
};
