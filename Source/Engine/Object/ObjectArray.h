#pragma once
// The global table of live objects: a slot per object with a serial number, so object and weak
// pointers can tell a destroyed object (or a reused slot) from the one they were made with.

#include "Core/CoreTypes.h"

#include <vector>

class UObject;

class FUObjectArray
{
public:
    // Inline: every object and weak pointer resolves through it, many thousand times a frame.
    static FUObjectArray& Get();

    // Null when the slot is free, holds another object now, or the object is garbage.
    [[nodiscard]] UObject* Resolve(int32 Index, uint32 Serial) const
    {
        if (Index < 0 || size_t(Index) >= Slots.size())
            return nullptr;
        const FSlot& S = Slots[size_t(Index)];
        return (S.Serial == Serial && S.Object && !S.bGarbage) ? S.Object : nullptr;
    }

    [[nodiscard]] int32 Num() const { return int32(Slots.size()); }
    [[nodiscard]] int32 NumLive() const { return LiveCount; }
    [[nodiscard]] UObject* GetObject(int32 Index) const
    {
        return (Index >= 0 && size_t(Index) < Slots.size() && !Slots[size_t(Index)].bGarbage) ? Slots[size_t(Index)].Object : nullptr;
    }

    void Allocate(UObject* Object);
    void MarkGarbage(UObject* Object);
    // Frees all garbage objects, inners before their outers.
    void CollectGarbage();

private:
    struct FSlot
    {
        UObject* Object = nullptr;
        uint32 Serial = 0;
        bool bGarbage = false;
    };
    std::vector<FSlot> Slots;
    std::vector<int32> FreeSlots;
    std::vector<UObject*> PendingFree;
    int32 LiveCount = 0;
    uint32 NextSerial = 1;
};

namespace ObjectArrayDetail
{
// The table is made by constant initialisation, so it exists before any static object is made,
// and is never destroyed, so objects freed at process exit can still clear their slots.
union FStorage
{
    FUObjectArray Array;
    constexpr FStorage() : Array() {}
    ~FStorage() {}
};
extern FStorage GObjectArray;
}

inline FUObjectArray& FUObjectArray::Get() { return ObjectArrayDetail::GObjectArray.Array; }
