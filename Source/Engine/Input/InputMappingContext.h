#pragma once
// UInputMappingContext: a set of key mappings (action + key + modifiers), made at run time with
// NewObject(Outer, Name) and added to the player's FInputMappingStack at a priority.
//
// Mappings keep the order they were made in. A mapping may be edited in place (GetMapping(i).Key
// = NewKey, to rebind a key); the stack sees edits and MapKey/Unmap calls only after
// FInputMappingStack::RequestRebuildControlMappings (adding or removing a context rebuilds too).

#include "Core/CoreTypes.h"
#include "Input/InputAction.h"
#include "Input/InputModifiers.h"
#include "Input/Key.h"
#include "Object/ObjectPtr.h"

#include <vector>

struct FEnhancedActionKeyMapping
{
    TObjectPtr<const UInputAction> Action;
    FKey Key;
    std::vector<TObjectPtr<UInputModifier>> Modifiers;   // applied in order
};

class UInputMappingContext : public UObject
{
    MORVEK_CLASS(UInputMappingContext, UObject)
public:
    // Appends a mapping and returns it, for modifiers to be added. The reference is valid until
    // the next call that adds or removes mappings.
    FEnhancedActionKeyMapping& MapKey(const UInputAction* Action, const FKey& Key);
    // Removes every mapping of that action to that key.
    void UnmapKey(const UInputAction* Action, const FKey& Key);
    void UnmapAllKeysFromAction(const UInputAction* Action);
    void UnmapAll();

    [[nodiscard]] const std::vector<FEnhancedActionKeyMapping>& GetMappings() const { return Mappings; }
    [[nodiscard]] int32 GetNumMappings() const { return int32(Mappings.size()); }
    // The mapping at Index, editable in place. Out of range: logs an error and returns a scratch
    // mapping that belongs to no context.
    FEnhancedActionKeyMapping& GetMapping(int32 Index);

private:
    std::vector<FEnhancedActionKeyMapping> Mappings;
};
