#pragma once
// The menu scenes (Title, SaveSlots, Intro, Ending): their screens are the UI director's, so the
// builders spawn nothing, leave the player start at the origin and want no pawn.

#include "Scenes/MorvekSceneBuilder.h"

class AMorvekUIMenuScene : public AMorvekSceneBuilder
{
    MORVEK_CLASS(AMorvekUIMenuScene, AMorvekSceneBuilder)
public:
    FTransform BuildScene() override { return FTransform::Identity; }
    [[nodiscard]] bool WantsPlayerPawn() const override { return false; }
};
