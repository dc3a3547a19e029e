/*
 * Defines the Ending scene's class through the class macro, without flags.
 */
#include "UI/MorvekUIEndingScene.h"

MORVEK_IMPLEMENT_CLASS(AMorvekUIEndingScene, CLASS_None) {}
