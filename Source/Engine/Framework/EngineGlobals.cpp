/*
 * Defines the shared engine pointer and frame counter, initially null and zero.
 */
#include "Framework/EngineGlobals.h"

UGameEngine* GEngine = nullptr;
uint64 GFrameCounter = 0;
