#pragma once
// USubsystem: a service object made automatically for its outer (a game instance or a world).
// Every non-abstract class derived from a subsystem base is found by class iteration and made
// when its default object's ShouldCreateSubsystem(Outer) answers true, so the game only defines
// the class. Initialize runs once the subsystem exists (it may ask for others with
// Collection.InitializeDependency<T>()); Deinitialize runs when its outer goes, in reverse order.

#include "Object/Class.h"
#include "Object/Object.h"

class FSubsystemCollectionBase;

class USubsystem : public UObject
{
    MORVEK_CLASS(USubsystem, UObject)
public:
    // Asked on the class default object, with the outer the subsystem would be made for.
    [[nodiscard]] virtual bool ShouldCreateSubsystem(UObject* Outer) const;
    virtual void Initialize(FSubsystemCollectionBase& Collection);
    virtual void Deinitialize();
};
