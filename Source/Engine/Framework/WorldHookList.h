#pragma once
// FWorldHookList: functions called with a world, in the order they were added; a null one is not
// added. Through such a list a lower part of a game calls code above it that its module binds at
// start-up (a self-test's spawner at a world's begin-play, say). Game thread only.

#include <vector>

class UWorld;

class FWorldHookList
{
public:
    using FHook = void (*)(UWorld& World);

    void Add(FHook Hook)
    {
        if (Hook)
            Hooks.push_back(Hook);
    }
    void Run(UWorld& World) const
    {
        for (FHook Hook : Hooks)
            Hook(World);
    }

private:
    std::vector<FHook> Hooks;
};
