#pragma once
// FInputMappingStack: the player's active mapping contexts and the evaluation of their actions.
// One per local player. Evaluate takes the frame's key state, so it runs (and is tested) without
// a world.
//
// Priorities: when several contexts map the same key, only the context with the highest priority
// uses it (all of its mappings of that key); equal priorities go to the context added first.
//
// Rebuilding: adding or removing a context, or RequestRebuildControlMappings after mappings were
// edited, takes effect at the next Evaluate. With bIgnoreAllPressedKeysUntilRelease (the default)
// a key that is already held at that point and now drives a mapping it did not drive before is
// ignored by that mapping until the key is released, so a context added under a held key (or a
// menu closing under the key that closed it) does not act on that press.
//
// Values: each action's value is the sum, over its mappings in use, of the key's value shaped by
// the action's value type and passed through the mapping's modifiers (so D and W on a 2D move give
// (1, 1)). The trigger events follow from the value (see UEnhancedInputComponent).

#include "Core/CoreTypes.h"
#include "Input/EnhancedInputComponent.h"
#include "Input/InputMappingContext.h"
#include "Input/InputState.h"
#include "Object/ObjectPtr.h"

#include <vector>

struct FModifyContextOptions
{
    bool bIgnoreAllPressedKeysUntilRelease = true;
};

class FInputMappingStack
{
public:
    // Adds the context at Priority (higher wins), or changes the priority of one already added.
    void AddMappingContext(const UInputMappingContext* Context, int32 Priority, const FModifyContextOptions& Options = {});
    void RemoveMappingContext(const UInputMappingContext* Context, const FModifyContextOptions& Options = {});
    void ClearAllMappings();
    [[nodiscard]] bool HasMappingContext(const UInputMappingContext* Context) const;
    // Picks up mappings edited in place (a rebound key) at the next Evaluate.
    void RequestRebuildControlMappings(const FModifyContextOptions& Options = {});

    // Evaluates every mapped action from the frame's state and calls the bound handlers of
    // Components, in that order. While bGamePaused only actions that trigger when paused are
    // evaluated; the others fire nothing and keep their state. DeltaTime in seconds.
    void Evaluate(const FInputState& State, float DeltaTime, bool bGamePaused,
                  const std::vector<UEnhancedInputComponent*>& Components);

    // The action's value from the last Evaluate (zero of its type when not mapped).
    [[nodiscard]] FInputActionValue GetActionValue(const UInputAction* Action) const;

private:
    struct FContextEntry
    {
        TObjectPtr<const UInputMappingContext> Context;
        int32 Priority = 0;
        uint64 Order = 0;
    };
    struct FActiveMapping
    {
        TObjectPtr<const UInputAction> Action;
        FKey Key;
        std::vector<TObjectPtr<UInputModifier>> Modifiers;
        bool bIgnoredUntilRelease = false;
    };
    struct FActionState
    {
        TObjectPtr<const UInputAction> Action;
        FInputActionValue Value;
        bool bActuated = false;
        bool bFired[3] = {};   // by ETriggerEvent, this frame
    };

    void RequestRebuild(const FModifyContextOptions& Options);
    void Rebuild(const FInputState& State);
    FActionState& FindOrAddState(const UInputAction* Action);

    std::vector<FContextEntry> Contexts;
    std::vector<FActiveMapping> Mappings;
    std::vector<FActionState> Actions;
    // Evaluate's per-frame buffers, kept so a frame allocates nothing.
    std::vector<const UInputAction*> MappingActions;
    std::vector<FActionState> FiredScratch;
    std::vector<const UInputAction*> FiredActionScratch;
    uint64 NextOrder = 0;
    bool bRebuildPending = false;
    bool bIgnorePressedOnRebuild = false;
};
