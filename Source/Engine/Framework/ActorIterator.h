/*
 * Searches the world's actor list by index: the iterator settles on its first match when
 * constructed, and each increment resumes at the slot after the last one tested. The range holds
 * only a world and a class and builds such an iterator in begin(), so a range-for runs the same
 * search as a hand-written loop.
 */
#pragma once
// Iterating a world's actors of a class (subclasses included) in spawn order, skipping actors
// being destroyed. Actors spawned during the iteration are visited too.
//   for (TActorIterator<AMorvekBoss> It(World); It; ++It) { AMorvekBoss* Boss = *It; ... }
//   for (AMorvekBoss* Boss : TActorRange<AMorvekBoss>(World)) { ... }

#include "Framework/Actor.h"
#include "Framework/World.h"

template <class T>
class TActorIterator
{
public:
    explicit TActorIterator(const UWorld* InWorld, const UClass* InClass = T::StaticClass()) : World(InWorld), Class(InClass)
    {
        Index = -1;
        Advance();
    }

    explicit operator bool() const { return Current != nullptr; }
    T* operator*() const { return Current; }
    T* operator->() const { return Current; }
    TActorIterator& operator++()
    {
        Advance();
        return *this;
    }

private:
    void Advance()
    {
        // Cleared first, so a null world or an exhausted list leaves the iterator false.
        Current = nullptr;
        if (!World)
            return;
        const auto& List = World->GetActorList();
        // The size is read again for each slot, which lets the loop reach actors added since the
        // last step.
        while (++Index < int32(List.size()))
        {
            AActor* A = List[size_t(Index)].Get();
            // A null class accepts every live actor, and the cast below is unchecked, so InClass
            // must be T or derive from it.
            if (A && !A->IsActorBeingDestroyed() && (!Class || A->IsA(Class)))
            {
                Current = static_cast<T*>(A);
                return;
            }
        }
    }

    const UWorld* World = nullptr;
    const UClass* Class = nullptr;
    int32 Index = -1;
    T* Current = nullptr;
};

template <class T>
class TActorRange
{
public:
    explicit TActorRange(const UWorld* InWorld, const UClass* InClass = T::StaticClass()) : World(InWorld), Class(InClass) {}

    struct FSentinel
    {
    };
    struct FIterator
    {
        TActorIterator<T> It;
        T* operator*() const { return *It; }
        FIterator& operator++()
        {
            ++It;
            return *this;
        }
        // The sentinel holds no position; the loop ends once the iterator has no actor.
        bool operator!=(FSentinel) const { return static_cast<bool>(It); }
    };

    FIterator begin() const { return FIterator{TActorIterator<T>(World, Class)}; }
    FSentinel end() const { return {}; }

private:
    const UWorld* World;
    const UClass* Class;
};
