/*
 * Names the scene "Intro" and leaves its other behaviour to AMorvekUIMenuScene.
 */
#pragma once
// The Intro menu scene.

#include "UI/MorvekUIMenuScene.h"

class AMorvekUIIntroScene : public AMorvekUIMenuScene
{
    MORVEK_CLASS(AMorvekUIIntroScene, AMorvekUIMenuScene)
public:
    [[nodiscard]] FName GetSceneName() const override { return FName("Intro"); }
};
