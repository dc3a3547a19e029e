#pragma once
// Keeps the mouse held by the game window while the player plays with a hidden cursor: the
// cursor is pulled back to the viewport's centre while the viewport holds the capture, and the
// capture is taken again (at most every RefocusIntervalSeconds) when it was lost. Game worlds
// only; off for the whole run under the test and capture switches and "MorvekFreeMouse".

#include "CoreMinimal.h"
#include "Framework/TickableWorldSubsystem.h"

class UMorvekMouseLock : public UTickableWorldSubsystem
{
    MORVEK_CLASS(UMorvekMouseLock, UTickableWorldSubsystem)
public:
    [[nodiscard]] bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
    void Tick(float DeltaTime) override;

    // The run's on/off decision, read once from the command line.
    [[nodiscard]] static bool IsLockDisabledForRun();

    bool bInitialised = false;
    bool bCursorHidden = false;
    double NextRefocusSeconds = 0.0;   // platform seconds
    float RefocusIntervalSeconds = 0.25f;
};
