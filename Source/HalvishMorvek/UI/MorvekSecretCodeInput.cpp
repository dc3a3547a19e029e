/*
 * Feeds key-downs to the director and remembers the ones it takes, to swallow their releases.
 */
#include "UI/MorvekSecretCodeInput.h"

#include "UI/MorvekUIDirector.h"

#include <algorithm>

FMorvekSecretCodeInput::FMorvekSecretCodeInput(AMorvekUIDirector* InDirector) : Director(InDirector) {}

void FMorvekSecretCodeInput::Tick(float, FInputRouter&) {}

bool FMorvekSecretCodeInput::HandleKeyDownEvent(FInputRouter&, const FKeyEvent& Event)
{
    AMorvekUIDirector* D = Director.Get();
    if (!D || !D->FeedSecretCode(Event.GetKey(), Event.IsRepeat()))
        return false;
    ConsumedKeys.push_back(Event.GetKey());
    return true;
}

bool FMorvekSecretCodeInput::HandleKeyUpEvent(FInputRouter&, const FKeyEvent& Event)
{
    // A held key may have been stored several times through repeats; std::erase drops them
    // together, so one release clears the key.
    return std::erase(ConsumedKeys, Event.GetKey()) > 0;
}
