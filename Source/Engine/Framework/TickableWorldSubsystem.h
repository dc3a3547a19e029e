#pragma once
// UTickableWorldSubsystem: a world subsystem ticked once per frame by its world, after timers and
// before the camera update, with the world's (dilated) delta. Not while the world is paused
// unless IsTickableWhenPaused says so.

#include "Framework/WorldSubsystem.h"

class UTickableWorldSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UTickableWorldSubsystem, UWorldSubsystem)
public:
    virtual void Tick(float DeltaTime) { (void)DeltaTime; }
    [[nodiscard]] virtual bool IsTickable() const { return true; }
    [[nodiscard]] virtual bool IsTickableWhenPaused() const { return false; }
};
