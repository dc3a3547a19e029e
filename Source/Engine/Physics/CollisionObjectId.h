#pragma once
// The ids a world gives its bodies (FCollisionBodyDesc::OwnerId for the actor, UserId for the
// component): an engine object's table slot and serial number in one value, so an id never names
// a later object that took the same slot. 0 is no object.
//
// Physics knows no engine object type: Of() reads any object with GetUniqueID/GetSerialNumber, and
// the framework installs the resolvers that turn ids back into its actors and components (a
// stale or unknown id resolves to null).

#include "Core/CoreTypes.h"

class AActor;
class UPrimitiveComponent;

struct FCollisionObjectId
{
    [[nodiscard]] static constexpr uint64 Make(int32 Index, uint32 Serial)
    {
        return (Index < 0 || Serial == 0) ? 0 : (uint64(Serial) << 32) | uint64(uint32(Index));
    }
    template <class T>
    [[nodiscard]] static uint64 Of(const T* Object)
    {
        return Object ? Make(Object->GetUniqueID(), Object->GetSerialNumber()) : 0;
    }

    [[nodiscard]] static AActor* ResolveActor(uint64 Id) { return (Id && ActorResolver) ? ActorResolver(Id) : nullptr; }
    [[nodiscard]] static UPrimitiveComponent* ResolveComponent(uint64 Id)
    {
        return (Id && ComponentResolver) ? ComponentResolver(Id) : nullptr;
    }

    // Set once by the framework at start-up.
    inline static AActor* (*ActorResolver)(uint64 Id) = nullptr;
    inline static UPrimitiveComponent* (*ComponentResolver)(uint64 Id) = nullptr;
};
