#pragma once
// UEnhancedInputLocalPlayerSubsystem: the local player's mapping contexts. Each player controller
// owns one (GetLocalPlayerSubsystem, or Get(PlayerController)); the controller evaluates it every
// frame during its input processing, with its own input component, the components pushed on it
// and its pawn's (see APlayerController). Changes take effect at the next evaluation.

#include "Core/CoreTypes.h"
#include "Input/InputMappingStack.h"
#include "Object/Object.h"

class APlayerController;

class UEnhancedInputLocalPlayerSubsystem : public UObject
{
    MORVEK_CLASS(UEnhancedInputLocalPlayerSubsystem, UObject)
public:
    // The subsystem of PlayerController; null without one.
    [[nodiscard]] static UEnhancedInputLocalPlayerSubsystem* Get(const APlayerController* PlayerController);

    // Higher priorities win a key mapped by several contexts. By default keys already held when
    // the change takes effect are ignored by their new mappings until released.
    void AddMappingContext(const UInputMappingContext* MappingContext, int32 Priority,
                           const FModifyContextOptions& Options = FModifyContextOptions());
    void RemoveMappingContext(const UInputMappingContext* MappingContext,
                              const FModifyContextOptions& Options = FModifyContextOptions());
    void ClearAllMappings() { Stack.ClearAllMappings(); }
    [[nodiscard]] bool HasMappingContext(const UInputMappingContext* MappingContext) const { return Stack.HasMappingContext(MappingContext); }
    // Picks up keys edited in place in a context's mappings (rebinding).
    void RequestRebuildControlMappings(const FModifyContextOptions& Options = FModifyContextOptions())
    {
        Stack.RequestRebuildControlMappings(Options);
    }
    // The action's value from the last evaluation.
    [[nodiscard]] FInputActionValue GetActionValue(const UInputAction* Action) const { return Stack.GetActionValue(Action); }

    [[nodiscard]] FInputMappingStack& GetMappingStack() { return Stack; }

private:
    FInputMappingStack Stack;
};
