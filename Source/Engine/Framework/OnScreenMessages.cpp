/*
 * Keeps the engine's list of timed debug messages, newest first: adding stamps an expiry time, and
 * reading the list is what removes expired entries.
 */
#include "Framework/GameEngine.h"

#include "Core/App.h"

#include <algorithm>

void UGameEngine::AddOnScreenDebugMessage(int32 Key, float TimeToDisplay, FColor Color, const FString& Text)
{
    if (!bEnableOnScreenDebugMessages)
        return;
    FOnScreenMessage Message{Key, FApp::GetCurrentTime() + double(TimeToDisplay), Color, Text};
    // Key -1 never replaces anything; with another key, say 7, the earlier message 7 goes before
    // the new one is inserted.
    if (Key != -1)
        std::erase_if(OnScreenMessages, [Key](const FOnScreenMessage& M) { return M.Key == Key; });
    OnScreenMessages.insert(OnScreenMessages.begin(), std::move(Message));
}

const std::vector<UGameEngine::FOnScreenMessage>& UGameEngine::GetOnScreenMessages()
{
    const double Now = FApp::GetCurrentTime();
    std::erase_if(OnScreenMessages, [Now](const FOnScreenMessage& M) { return M.ExpireSeconds < Now; });
    if (!bEnableOnScreenDebugMessages)
        OnScreenMessages.clear();
    return OnScreenMessages;
}
