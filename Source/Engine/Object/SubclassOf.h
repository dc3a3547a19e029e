#pragma once
// TSubclassOf<T>: a UClass* that can only hold T or a class derived from it. Assigning any other
// class leaves it null (with no message: callers test it like a pointer).
//   TSubclassOf<APawn> DefaultPawnClass = AMorvekCharacter::StaticClass();
//   if (DefaultPawnClass) World->SpawnActor<APawn>(DefaultPawnClass, ...);

#include "Object/Class.h"

template <class T>
class TSubclassOf
{
public:
    TSubclassOf() = default;
    TSubclassOf(std::nullptr_t) {}
    TSubclassOf(UClass* InClass) : Class(Filter(InClass)) {}
    template <class U>
        requires std::is_base_of_v<T, U>
    TSubclassOf(const TSubclassOf<U>& Other) : Class(Other.Get())
    {
    }

    TSubclassOf& operator=(UClass* InClass)
    {
        Class = Filter(InClass);
        return *this;
    }

    [[nodiscard]] UClass* Get() const { return Class; }
    operator UClass*() const { return Class; }
    UClass* operator->() const { return Class; }
    explicit operator bool() const { return Class != nullptr; }
    bool operator==(const TSubclassOf& Other) const { return Class == Other.Class; }
    bool operator==(const UClass* Other) const { return Class == Other; }

    // The class default object as a T; null when empty.
    [[nodiscard]] T* GetDefaultObject() const { return Class ? Class->GetDefaultObject<T>() : nullptr; }

private:
    static UClass* Filter(UClass* InClass) { return InClass && InClass->IsChildOf(T::StaticClass()) ? InClass : nullptr; }

    UClass* Class = nullptr;
};
