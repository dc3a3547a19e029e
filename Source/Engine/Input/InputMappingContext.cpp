/*
 * Edits the ordered list of mappings that FInputMappingStack copies when it rebuilds. Nothing here
 * notifies the stack, so callers request the rebuild themselves.
 */
#include "Input/InputMappingContext.h"

#include "Core/Log.h"
#include "Object/Class.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogEnhancedInput);

MORVEK_IMPLEMENT_CLASS(UInputMappingContext, CLASS_None)
{
}

FEnhancedActionKeyMapping& UInputMappingContext::MapKey(const UInputAction* Action, const FKey& Key)
{
    // Duplicates are not looked for: mapping the same action and key twice makes two entries, and
    // the stack adds both into the action's value.
    FEnhancedActionKeyMapping& M = Mappings.emplace_back();
    M.Action = Action;
    M.Key = Key;
    return M;
}

void UInputMappingContext::UnmapKey(const UInputAction* Action, const FKey& Key)
{
    std::erase_if(Mappings, [&](const FEnhancedActionKeyMapping& M) { return M.Action.Get() == Action && M.Key == Key; });
}

void UInputMappingContext::UnmapAllKeysFromAction(const UInputAction* Action)
{
    std::erase_if(Mappings, [&](const FEnhancedActionKeyMapping& M) { return M.Action.Get() == Action; });
}

void UInputMappingContext::UnmapAll()
{
    Mappings.clear();
}

FEnhancedActionKeyMapping& UInputMappingContext::GetMapping(int32 Index)
{
    if (Index >= 0 && Index < int32(Mappings.size()))
        return Mappings[size_t(Index)];
    UE_LOG(LogEnhancedInput, Error, "%s has no mapping %d (%d mappings)", GetName().c_str(), Index, GetNumMappings());
    static FEnhancedActionKeyMapping Scratch;
    // The scratch mapping is shared by all contexts, so it is reset on each bad index to drop
    // edits made through an earlier one.
    Scratch = FEnhancedActionKeyMapping();
    return Scratch;
}
