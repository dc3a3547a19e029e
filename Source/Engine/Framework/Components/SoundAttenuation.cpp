/*
 * Defines the class for shared sound fade settings, data without methods.
 */
#include "Framework/Components/SoundAttenuation.h"

MORVEK_IMPLEMENT_CLASS(USoundAttenuation, CLASS_None) {}
