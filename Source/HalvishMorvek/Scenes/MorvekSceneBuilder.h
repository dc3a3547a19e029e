#pragma once
// The base of every scene: one builder actor per scene, found by the game mode by its scene name,
// spawned at the origin and asked to build while the map initialises (before play begins, so the
// begin-play of what it spawns comes after it has finished configuring them).
//
// The scene name is a constant of each class, so the game mode asks class default objects.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Framework/World.h"

class AMorvekSceneBuilder : public AActor
{
    MORVEK_CLASS(AMorvekSceneBuilder, AActor)
public:
    // The scene this class builds ("Boss", "Void", ...); compared without regard to case.
    [[nodiscard]] virtual FName GetSceneName() const;
    // Spawns and configures every actor of the scene; returns the player-start transform.
    virtual FTransform BuildScene();
    // False makes the game mode leave the player without a pawn in this world.
    [[nodiscard]] virtual bool WantsPlayerPawn() const { return true; }
    // True once the scene has handed over to the next one (its travel has begun).
    [[nodiscard]] virtual bool HasCompletedScene() const { return false; }

protected:
    // Spawns T at At, never refused for overlaps, waiting for FinishSpawning (so its properties
    // can be set first). Null without a world.
    template <class T>
    static T* SpawnDeferred(UWorld* World, const FTransform& At)
    {
        return World ? World->SpawnActorDeferred<T>(T::StaticClass(), At, nullptr, nullptr,
                                                    ESpawnActorCollisionHandlingMethod::AlwaysSpawn)
                     : nullptr;
    }
};
