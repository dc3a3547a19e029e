/*
 * Defines the menu scene class as abstract; its overrides are inline.
 */
#include "UI/MorvekUIMenuScene.h"

MORVEK_IMPLEMENT_CLASS(AMorvekUIMenuScene, CLASS_Abstract) {}
