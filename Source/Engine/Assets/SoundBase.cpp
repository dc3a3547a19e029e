/*
 * Registers the sound base class as abstract, for playable sounds to derive from.
 */
#include "Assets/SoundBase.h"

#include "Object/Class.h"

MORVEK_IMPLEMENT_CLASS(USoundBase, CLASS_Abstract)
{
}
