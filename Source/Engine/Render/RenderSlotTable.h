/*
 * Keeps values in a growing array and hands out handles made of a slot index and a serial. Add
 * fills a freed slot or appends one, and lookup succeeds while the slot's serial still matches,
 * which is how a handle to a removed value is turned away.
 */
#pragma once
// TRenderSlotTable: storage behind the renderer's handles. Slots are reused after removal with a
// new serial, so iteration order is slot order (stable while nothing is added or removed).

#include "Render/RenderHandles.h"

#include <optional>
#include <vector>

template <typename HandleType, typename T>
class TRenderSlotTable
{
public:
    HandleType Add(T Value)
    {
        uint32 Index;
        if (!FreeList.empty())
        {
            // The slot freed last is reused first. With slots 0, 1, 2 holding serials 1, 2, 3,
            // removing slot 1 and adding again gives index 1, serial 4, so the old handle {1, 2}
            // finds nothing.
            Index = FreeList.back();
            FreeList.pop_back();
        }
        else
        {
            Index = static_cast<uint32>(Slots.size());
            Slots.emplace_back();
        }
        FSlot& Slot = Slots[Index];
        Slot.Serial = NextSerial++;
        // Serial 0 marks an empty slot, so the counter skips it on wrapping.
        if (NextSerial == 0)
            NextSerial = 1;
        Slot.Value.emplace(std::move(Value));
        ++Count;
        return HandleType{Index, Slot.Serial};
    }

    bool Remove(HandleType Handle)
    {
        if (!Find(Handle))
            return false;
        FSlot& Slot = Slots[Handle.Index];
        Slot.Value.reset();
        Slot.Serial = 0;
        FreeList.push_back(Handle.Index);
        --Count;
        return true;
    }

    [[nodiscard]] T* Find(HandleType Handle)
    {
        if (!Handle.IsValid() || Handle.Index >= Slots.size())
            return nullptr;
        FSlot& Slot = Slots[Handle.Index];
        // The pointer goes into the vector, so an Add that grows it leaves the pointer dangling.
        return Slot.Serial == Handle.Serial && Slot.Value ? &*Slot.Value : nullptr;
    }
    [[nodiscard]] const T* Find(HandleType Handle) const { return const_cast<TRenderSlotTable*>(this)->Find(Handle); }

    [[nodiscard]] int32 Num() const { return Count; }

    void Clear()
    {
        // NextSerial keeps counting, so handles from before the clear don't match the refilled
        // slots.
        Slots.clear();
        FreeList.clear();
        Count = 0;
    }

    // Calls Fn(HandleType, T&) for every live entry in slot order.
    template <typename Fn>
    void ForEach(Fn&& Func)
    {
        for (uint32 I = 0; I < Slots.size(); ++I)
            if (Slots[I].Value)
                Func(HandleType{I, Slots[I].Serial}, *Slots[I].Value);
    }
    template <typename Fn>
    void ForEach(Fn&& Func) const
    {
        for (uint32 I = 0; I < Slots.size(); ++I)
            if (Slots[I].Value)
                Func(HandleType{I, Slots[I].Serial}, *Slots[I].Value);
    }

private:
    struct FSlot
    {
        uint32 Serial = 0;
        std::optional<T> Value;
    };
    std::vector<FSlot> Slots;
    std::vector<uint32> FreeList;
    uint32 NextSerial = 1;
    int32 Count = 0;
};
