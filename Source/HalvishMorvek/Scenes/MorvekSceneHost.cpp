/*
 * Both lookups rest on casting the world's game mode, and a null at one step is passed on as null.
 */
#include "Scenes/MorvekSceneHost.h"

#include "Framework/GameModeBase.h"
#include "Framework/World.h"

IMorvekSceneHost* IMorvekSceneHost::Get(const UWorld* World)
{
    return World ? Cast<IMorvekSceneHost>(World->GetAuthGameMode()) : nullptr;
}

AMorvekSceneBuilder* IMorvekSceneHost::FindActiveScene(const UWorld* World)
{
    const IMorvekSceneHost* Host = Get(World);
    return Host ? Host->GetActiveScene() : nullptr;
}
