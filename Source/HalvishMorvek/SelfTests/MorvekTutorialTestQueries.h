#pragma once
// What the tutorial self-test's steps ask of the world, shared by its step files.

#include "Player/MorvekPlayerCharacter.h"

#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/World.h"

namespace MorvekTutorialTest
{
// True while the player stands on the ground (false without a movement component).
inline bool OnGround(const AMorvekPlayerCharacter& Player)
{
    const UCharacterMovementComponent* Move = Player.GetCharacterMovement();
    return Move && Move->IsMovingOnGround();
}

// How many actors of class T the world holds.
template <class T>
int32 CountOf(UWorld* World)
{
    int32 N = 0;
    for (T* Actor : TActorRange<T>(World))
        N += Actor ? 1 : 0;
    return N;
}
}
