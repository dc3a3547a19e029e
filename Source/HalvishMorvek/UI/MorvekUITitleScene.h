/*
 * Names its menu scene "Title" and takes the rest from AMorvekUIMenuScene.
 */
#pragma once
// The Title menu scene.

#include "UI/MorvekUIMenuScene.h"

class AMorvekUITitleScene : public AMorvekUIMenuScene
{
    MORVEK_CLASS(AMorvekUITitleScene, AMorvekUIMenuScene)
public:
    [[nodiscard]] FName GetSceneName() const override { return FName("Title"); }
};
