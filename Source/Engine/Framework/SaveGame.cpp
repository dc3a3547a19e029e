/*
 * Registers the save base class without listing UnknownProperties as a reflected property.
 */
#include "Framework/SaveGame.h"

MORVEK_IMPLEMENT_CLASS(USaveGame, CLASS_None) {}
