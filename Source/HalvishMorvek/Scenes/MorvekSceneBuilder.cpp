#include "Scenes/MorvekSceneBuilder.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekScene);

// The base is abstract and never spawned, so these bodies are never reached in play.
FName AMorvekSceneBuilder::GetSceneName() const
{
    UE_LOG(LogMorvekScene, Fatal, "Pure virtual not implemented (%s)", "AMorvekSceneBuilder::GetSceneName");
    return NAME_None;
}

FTransform AMorvekSceneBuilder::BuildScene()
{
    UE_LOG(LogMorvekScene, Fatal, "Pure virtual not implemented (%s)", "AMorvekSceneBuilder::BuildScene");
    return FTransform::Identity;
}

MORVEK_IMPLEMENT_CLASS(AMorvekSceneBuilder, CLASS_Abstract) {}
