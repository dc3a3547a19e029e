#pragma once
// FMorvekUIKit: the game's pixel-art interface files under Content/UI. Made once by the flow
// (UMorvekFlowSubsystem::GetUIKit) and kept for the game instance, so it outlives map loads.
// Callers ask IsKitPresent to choose between the pixel-art look and their plain look.

#include "CoreMinimal.h"

class UMorvekFlowSubsystem;

class FMorvekUIKit
{
public:
    explicit FMorvekUIKit(UMorvekFlowSubsystem* InOwner);

    // Content/UI/, the folder of every UI file (credits.txt among them).
    [[nodiscard]] static FString GetUIDir();
    // Content/UI/kit/, the kit pictures by name ("fonts/serif_white" is fonts/serif_white.png).
    [[nodiscard]] static FString GetKitDir();

    // Whether the kit's files were found when the kit was made.
    [[nodiscard]] bool IsKitPresent() const { return bKitPresent; }
    [[nodiscard]] UMorvekFlowSubsystem* GetOwner() const { return Owner.Get(); }

private:
    TWeakObjectPtr<UMorvekFlowSubsystem> Owner;
    bool bKitPresent = false;
};
