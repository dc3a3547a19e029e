/*
 * Adds and removes handler bindings for input actions. Handles count up from 1, which leaves 0 to
 * mean nothing was bound, and removal keeps the other bindings in order.
 */
#include "Input/EnhancedInputComponent.h"

#include "Object/Class.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(UEnhancedInputComponent, CLASS_None)
{
}

uint32 UEnhancedInputComponent::BindAction(const UInputAction* Action, ETriggerEvent Event, FHandler Handler)
{
    if (!Action || !Handler)
        return 0;
    // The new binding must go last, because BindMember sets the owner on Bindings.back().
    FEnhancedInputActionEventBinding& B = Bindings.emplace_back();
    B.Action = Action;
    B.Event = Event;
    B.Handler = std::move(Handler);
    B.Handle = NextHandle++;
    return B.Handle;
}

bool UEnhancedInputComponent::RemoveBindingByHandle(uint32 Handle)
{
    const size_t Old = Bindings.size();
    std::erase_if(Bindings, [Handle](const FEnhancedInputActionEventBinding& B) { return B.Handle == Handle; });
    return Bindings.size() != Old;
}
