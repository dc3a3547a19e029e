#pragma once
// FMorvekSecretCodeInput: the input pre-processor that shows every key-down to the UI director's
// hidden-sequence watcher before the menus and the player see it. A press the director takes is
// swallowed, and so is that key's next release.

#include "CoreMinimal.h"
#include "Input/InputProcessor.h"
#include "Input/Key.h"

#include <vector>

class AMorvekUIDirector;

class FMorvekSecretCodeInput : public IInputProcessor
{
public:
    explicit FMorvekSecretCodeInput(AMorvekUIDirector* InDirector);

    void Tick(float DeltaTime, FInputRouter& Router) override;
    bool HandleKeyDownEvent(FInputRouter& Router, const FKeyEvent& Event) override;
    bool HandleKeyUpEvent(FInputRouter& Router, const FKeyEvent& Event) override;
    [[nodiscard]] const char* GetDebugName() const override { return "MorvekSecretCode"; }

    TWeakObjectPtr<AMorvekUIDirector> Director;
    std::vector<FKey> ConsumedKeys;   // keys whose key-down was swallowed
};
