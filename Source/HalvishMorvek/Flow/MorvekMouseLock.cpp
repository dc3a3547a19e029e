/*
 * Each tick first rules out the cases where the mouse must be left alone, such as a disabled run,
 * a missing window or local controller, a visible cursor or an inactive application. Past them it
 * either recentres the cursor or asks for focus and game-only input again. The cursor state of the
 * last tick is remembered, so a cursor that has just been hidden is answered without waiting for
 * the timer.
 */
#include "Flow/MorvekMouseLock.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Core/PlatformTime.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Render/Renderer.h"
#include "Slate/SlateApplication.h"

bool UMorvekMouseLock::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game;
}

bool UMorvekMouseLock::IsLockDisabledForRun()
{
    // The answer is fixed at the first call, so the command line must be set by then.
    static const bool bDisabled = [] {
        const FString& Line = FCommandLine::Get();
        for (const char* Switch : {"MorvekUITest", "MorvekAutoTest", "MorvekDemoReel", "MorvekShowcase", "MorvekFreeMouse"})
            if (FParse::Param(Line, Switch))
                return true;
        return false;
    }();
    return bDisabled;
}

void UMorvekMouseLock::Tick(float)
{
    if (IsLockDisabledForRun() || !FSlateApplication::IsInitialized())
        return;
    FRenderer* Renderer = FEngineDevices::GetRenderer();
    UWorld* World = GetWorld();
    if (!Renderer || !Renderer->GetWindow() || !World)
        return;
    APlayerController* Controller = World->GetFirstPlayerController();
    if (!Controller || !Controller->IsLocalController())
        return;

    FSlateApplication& Slate = FSlateApplication::Get();
    const bool bHidden = !Controller->ShouldShowMouseCursor();
    // Compared before the fields are updated; the first tick always counts as a change.
    const bool bChanged = !bInitialised || bHidden != bCursorHidden;
    bInitialised = true;
    bCursorHidden = bHidden;
    // One window: the game's window is the active top-level window whenever the application is.
    if (!bHidden || !Slate.IsActive())
        return;

    if (Slate.DoesGameViewportHaveMouseCapture())
    {
        const FIntPoint Size = Renderer->GetViewportSize();
        const FVector2D Centre(Size.X * 0.5, Size.Y * 0.5);
        const FVector2D Cursor = Slate.GetCursorPos();
        // A cursor within one pixel is left alone. In a viewport 1081 pixels wide the centre is
        // 540.5, which a cursor on whole pixels can never meet exactly.
        if ((Cursor - Centre).SizeSquared() > 1.0)
            Slate.SetCursorPos(Centre);
        return;
    }

    const double Now = FPlatformTime::Seconds();
    if (bChanged || Now >= NextRefocusSeconds)
    {
        NextRefocusSeconds = Now + RefocusIntervalSeconds;
        Slate.SetAllUserFocusToGameViewport();
        Controller->SetInputMode(FInputModeGameOnly());
    }
}

MORVEK_IMPLEMENT_CLASS(UMorvekMouseLock, CLASS_None)
{
    MORVEK_PROPERTY(RefocusIntervalSeconds);
}
