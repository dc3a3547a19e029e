#pragma once
// TObjectPtr: the member and property form of an object reference. Non-owning; it reads null once
// its object is destroyed, so "when Boss is set and alive" is just `if (Boss)`. Converts to T*.

#include "Object/Property.h"
#include "Object/WeakObjectPtr.h"

template <class T>
class TObjectPtr
{
public:
    TObjectPtr() = default;
    TObjectPtr(std::nullptr_t) {}
    TObjectPtr(T* Object) : Raw(Object), Weak(Object) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    TObjectPtr(const TObjectPtr<U>& Other) : TObjectPtr(static_cast<T*>(Other.Get()))
    {
    }

    TObjectPtr& operator=(T* Object)
    {
        Raw = Object;
        Weak = Object;
        return *this;
    }

    [[nodiscard]] T* Get() const { return Weak.IsValid() ? Raw : nullptr; }
    // True when this refers to the live Object; a pointer compare before the table lookup, for scans.
    [[nodiscard]] bool PointsTo(const T* Object) const { return Object && Raw == Object && Weak.IsValid(); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    bool operator==(const TObjectPtr& Other) const { return Get() == Other.Get(); }
    bool operator==(const T* Other) const { return Get() == Other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    T* Raw = nullptr;
    TWeakObjectPtr<T> Weak;
};

template <class T>
struct TPropertyTypeOf<TObjectPtr<T>>
{
    static const FPropertyType* Get()
    {
        static const FPropertyType Type = [] {
            FPropertyType P{EPropertyKind::Object};
            P.GetObjectClass = []() { return T::StaticClass(); };
            P.GetObject = [](const void* V) -> UObject* { return static_cast<const TObjectPtr<T>*>(V)->Get(); };
            P.SetObject = [](void* V, UObject* O) { *static_cast<TObjectPtr<T>*>(V) = dynamic_cast<T*>(O); };
            return P;
        }();
        return &Type;
    }
};

template <class T>
struct TPropertyTypeOf<TWeakObjectPtr<T>>
{
    static const FPropertyType* Get()
    {
        static const FPropertyType Type = [] {
            FPropertyType P{EPropertyKind::Object};
            P.GetObjectClass = []() { return T::StaticClass(); };
            P.GetObject = [](const void* V) -> UObject* { return static_cast<const TWeakObjectPtr<T>*>(V)->Get(); };
            P.SetObject = [](void* V, UObject* O) { *static_cast<TWeakObjectPtr<T>*>(V) = dynamic_cast<T*>(O); };
            return P;
        }();
        return &Type;
    }
};

template <class T>
struct std::hash<TObjectPtr<T>>
{
    size_t operator()(const TObjectPtr<T>& P) const noexcept { return std::hash<const void*>()(P.Get()); }
};
