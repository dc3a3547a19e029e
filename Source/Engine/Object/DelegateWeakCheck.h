#pragma once
// Weak delegate binding for engine objects: BindUObject / AddUObject / AddWeakLambda on any
// UObject-derived type hold it through a TWeakObjectPtr, so a destroyed listener is skipped (and
// a multicast list drops it) instead of being called. Include this wherever such a binding is made.

#include "Core/Delegate.h"
#include "Object/Object.h"
#include "Object/WeakObjectPtr.h"

#include <type_traits>

template <class T>
struct TDelegateWeakCheck<T, std::enable_if_t<std::is_base_of_v<UObject, T>>>
{
    static std::function<bool()> Make(const T* Obj)
    {
        TWeakObjectPtr<UObject> Weak(static_cast<const UObject*>(Obj));
        return [Weak] { return Weak.IsValid(); };
    }
    static const void* Owner(const T* Obj) { return DelegateIdentity(Obj); }
};
