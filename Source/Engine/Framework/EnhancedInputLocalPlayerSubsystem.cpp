/*
 * Forwards mapping-context changes for a local player to the mapping stack it holds, after
 * checking that there is a context to work with.
 */
#include "Framework/EnhancedInputLocalPlayerSubsystem.h"

#include "Framework/FrameworkLog.h"
#include "Framework/PlayerController.h"

MORVEK_IMPLEMENT_CLASS(UEnhancedInputLocalPlayerSubsystem, CLASS_None)
{
}

UEnhancedInputLocalPlayerSubsystem* UEnhancedInputLocalPlayerSubsystem::Get(const APlayerController* PlayerController)
{
    return IsValid(PlayerController) ? PlayerController->GetLocalPlayerSubsystem() : nullptr;
}

void UEnhancedInputLocalPlayerSubsystem::AddMappingContext(const UInputMappingContext* MappingContext, int32 Priority,
                                                           const FModifyContextOptions& Options)
{
    // Adding needs a context that passes IsValid, while RemoveMappingContext below only skips
    // null, so a context that has since become invalid can still be taken off the stack.
    if (!IsValid(MappingContext))
    {
        UE_LOG(LogFramework, Warning, "AddMappingContext: no mapping context");
        return;
    }
    Stack.AddMappingContext(MappingContext, Priority, Options);
}

void UEnhancedInputLocalPlayerSubsystem::RemoveMappingContext(const UInputMappingContext* MappingContext,
                                                              const FModifyContextOptions& Options)
{
    if (MappingContext)
        Stack.RemoveMappingContext(MappingContext, Options);
}
