/*
 * Reports a wave's length from its decoded samples, or 0 without them.
 */
#include "Assets/SoundWave.h"

#include "Audio/SoundData.h"
#include "Object/Class.h"

MORVEK_IMPLEMENT_CLASS(USoundWave, CLASS_None)
{
}

float USoundWave::GetDuration() const
{
    return Data ? float(Data->GetDuration()) : 0.0f;
}
