/*
 * Gives the menu scene base the name "Ending"; all other behaviour is inherited.
 */
#pragma once
// The Ending menu scene.

#include "UI/MorvekUIMenuScene.h"

class AMorvekUIEndingScene : public AMorvekUIMenuScene
{
    MORVEK_CLASS(AMorvekUIEndingScene, AMorvekUIMenuScene)
public:
    [[nodiscard]] FName GetSceneName() const override { return FName("Ending"); }
};
