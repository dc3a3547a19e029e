/*
 * Registers the title scene class with an empty body and no class flags.
 */
#include "UI/MorvekUITitleScene.h"

MORVEK_IMPLEMENT_CLASS(AMorvekUITitleScene, CLASS_None) {}
