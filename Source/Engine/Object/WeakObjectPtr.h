#pragma once
// TWeakObjectPtr: refers to an object by its table slot and serial number; Get() is null once the
// object is destroyed (marked as garbage), even before its memory is freed.

#include "Object/Object.h"
#include "Object/ObjectArray.h"

#include <functional>
#include <type_traits>

template <class T>
class TWeakObjectPtr
{
public:
    TWeakObjectPtr() = default;
    TWeakObjectPtr(std::nullptr_t) {}
    TWeakObjectPtr(const T* Object) { Reset(Object); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    TWeakObjectPtr(const TWeakObjectPtr<U>& Other) : Index(Other.GetIndex()), Serial(Other.GetSerial())
    {
    }

    TWeakObjectPtr& operator=(const T* Object)
    {
        Reset(Object);
        return *this;
    }

    [[nodiscard]] T* Get() const
    {
        UObject* O = FUObjectArray::Get().Resolve(Index, Serial);
        // The slot and serial were taken from a T, so a live match is that T; interfaces still
        // need the checked cast across the hierarchy.
        if constexpr (std::is_base_of_v<UObject, T>)
            return static_cast<T*>(O);
        else
            return O ? dynamic_cast<T*>(O) : nullptr;
    }
    [[nodiscard]] bool IsValid() const { return FUObjectArray::Get().Resolve(Index, Serial) != nullptr; }
    // True when it once pointed at an object (alive or not).
    [[nodiscard]] bool IsExplicitlyNull() const { return Index == INDEX_NONE; }
    [[nodiscard]] bool IsStale() const { return Index != INDEX_NONE && !IsValid(); }
    void Reset() { Index = INDEX_NONE; Serial = 0; }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return IsValid(); }

    bool operator==(const TWeakObjectPtr& Other) const { return Index == Other.Index && Serial == Other.Serial; }
    bool operator==(const T* Object) const { return Get() == Object; }

    [[nodiscard]] int32 GetIndex() const { return Index; }
    [[nodiscard]] uint32 GetSerial() const { return Serial; }

private:
    void Reset(const T* Object)
    {
        const UObject* O = Object;
        if (O)
        {
            Index = O->GetUniqueID();
            Serial = O->GetSerialNumber();
        }
        else
        {
            Reset();
        }
    }

    int32 Index = INDEX_NONE;
    uint32 Serial = 0;
};

template <class T>
TWeakObjectPtr<T> MakeWeakObjectPtr(T* Object) { return TWeakObjectPtr<T>(Object); }

template <class T>
struct std::hash<TWeakObjectPtr<T>>
{
    size_t operator()(const TWeakObjectPtr<T>& P) const noexcept
    {
        return std::hash<int64>()((int64(P.GetIndex()) << 32) ^ P.GetSerial());
    }
};
