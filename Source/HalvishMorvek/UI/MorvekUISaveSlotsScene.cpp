/*
 * Supplies the class implementation for AMorvekUISaveSlotsScene through the macro, with an empty
 * body.
 */
#include "UI/MorvekUISaveSlotsScene.h"

MORVEK_IMPLEMENT_CLASS(AMorvekUISaveSlotsScene, CLASS_None) {}
