#pragma once
// UEnhancedInputComponent: the handlers an object binds to input actions' trigger events.
// FInputMappingStack::Evaluate calls them, component by component and, within one, in the order
// they were bound.
//
// With the engine's default trigger (the only one there is) an action whose value turns non-zero
// fires Started and then Triggered in that frame, Triggered in every further frame it stays
// non-zero, and Completed in the first frame it is zero again.
//
// Handlers bound to a member of a UObject hold it weakly: once the object is destroyed they are
// skipped.

#include "Core/CoreTypes.h"
#include "Input/InputAction.h"
#include "Input/InputActionValue.h"
#include "Object/ObjectPtr.h"
#include "Object/WeakObjectPtr.h"

#include <functional>
#include <type_traits>
#include <vector>

enum class ETriggerEvent : uint8 { Started, Triggered, Completed };

struct FEnhancedInputActionEventBinding
{
    TObjectPtr<const UInputAction> Action;
    ETriggerEvent Event = ETriggerEvent::Triggered;
    std::function<void(const FInputActionValue&)> Handler;
    TWeakObjectPtr<UObject> Owner;
    bool bHasOwner = false;   // bound to an object's member: skipped once the object is gone
    uint32 Handle = 0;
};

class UEnhancedInputComponent : public UObject
{
    MORVEK_CLASS(UEnhancedInputComponent, UObject)
public:
    using FHandler = std::function<void(const FInputActionValue&)>;

    // Returns a handle for RemoveBindingByHandle; 0 (nothing bound) for a null action or handler.
    uint32 BindAction(const UInputAction* Action, ETriggerEvent Event, FHandler Handler);

    // A member taking the value, or taking nothing; its return value (if any) is ignored.
    template <class UserClass, class Ret>
    uint32 BindAction(const UInputAction* Action, ETriggerEvent Event, UserClass* Object,
                      Ret (UserClass::*Func)(const FInputActionValue&))
    {
        return BindMember(Action, Event, Object, [Object, Func](const FInputActionValue& V) { (Object->*Func)(V); });
    }
    template <class UserClass, class Ret>
    uint32 BindAction(const UInputAction* Action, ETriggerEvent Event, UserClass* Object, Ret (UserClass::*Func)())
    {
        return BindMember(Action, Event, Object, [Object, Func](const FInputActionValue&) { (Object->*Func)(); });
    }

    bool RemoveBindingByHandle(uint32 Handle);
    void ClearActionBindings() { Bindings.clear(); }
    [[nodiscard]] const std::vector<FEnhancedInputActionEventBinding>& GetActionEventBindings() const { return Bindings; }
    [[nodiscard]] int32 GetNumActionBindings() const { return int32(Bindings.size()); }

private:
    template <class UserClass>
    uint32 BindMember(const UInputAction* Action, ETriggerEvent Event, UserClass* Object, FHandler Handler)
    {
        if (!Object)
            return 0;
        const uint32 Handle = BindAction(Action, Event, std::move(Handler));
        if constexpr (std::is_base_of_v<UObject, UserClass>)
            if (Handle != 0)
            {
                Bindings.back().Owner = static_cast<const UObject*>(Object);
                Bindings.back().bHasOwner = true;
            }
        return Handle;
    }

    std::vector<FEnhancedInputActionEventBinding> Bindings;
    uint32 NextHandle = 1;
};
