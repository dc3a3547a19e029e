/*
 * Supplies the class implementation macro for the scene, with an empty body.
 */
#include "UI/MorvekUIIntroScene.h"

MORVEK_IMPLEMENT_CLASS(AMorvekUIIntroScene, CLASS_None) {}
