/*
 * Gives the scene its name through GetSceneName; its other behaviour is inherited from
 * AMorvekUIMenuScene.
 */
#pragma once
// The SaveSlots menu scene.

#include "UI/MorvekUIMenuScene.h"

class AMorvekUISaveSlotsScene : public AMorvekUIMenuScene
{
    MORVEK_CLASS(AMorvekUISaveSlotsScene, AMorvekUIMenuScene)
public:
    [[nodiscard]] FName GetSceneName() const override { return FName("SaveSlots"); }
};
