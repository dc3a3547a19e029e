#pragma once
// IMorvekSceneHost: what the world's game mode tells the code below it about the scene it built,
// so readers of the active scene need not know the game mode.

#include "CoreMinimal.h"

class AMorvekSceneBuilder;
class UWorld;

class IMorvekSceneHost
{
public:
    virtual ~IMorvekSceneHost() = default;
    // The builder that built this world's scene; null for the gray-box room.
    [[nodiscard]] virtual AMorvekSceneBuilder* GetActiveScene() const = 0;

    // The world's game mode as a scene host; null without a world or when its mode is none.
    [[nodiscard]] static IMorvekSceneHost* Get(const UWorld* World);
    // The builder of the world's scene; null when Get is null or no builder built it.
    [[nodiscard]] static AMorvekSceneBuilder* FindActiveScene(const UWorld* World);
};
