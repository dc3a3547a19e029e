#pragma once
// The world's first actor of a class in the engine's actor order, or null.

#include "Framework/ActorIterator.h"
#include "Framework/World.h"

template <class T>
T* FirstActor(UWorld* World)
{
    if (!World)
        return nullptr;
    for (TActorIterator<T> It(World); It; ++It)
        return *It;
    return nullptr;
}
