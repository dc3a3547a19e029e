/*
 * Only supplies the scene name; everything else comes from the menu scene base class.
 */
#pragma once
// The Intro menu scene.

#include "MorvekUIMenuScene.h"

class AMorvekUIIntroScene : public AMorvekUIMenuScene
{
    MORVEK_CLASS(AMorvekUIIntroScene, AMorvekUIMenuScene)
public:
    [[nodiscard]] FName GetSceneName() const override { return FName("Intro"); }
};
