#pragma once
// FMorvekUISettings: the row builders the pause and title screens share. Every row reads and
// writes the flow subsystem through a weak pointer; once it is gone setters do nothing and
// getters give the row's default.

#include "CoreMinimal.h"
#include "UI/MorvekUIMenuPage.h"

#include <functional>
#include <vector>

class UMorvekFlowSubsystem;

struct FMorvekUISettings
{
    // Appends the settings rows in order; the three hidden rows ("Art style", "Show hitboxes",
    // "God mode") between "Key bindings" and "Restart game" only when bHidden.
    static void BuildRows(std::vector<FMorvekUIMenuRow>& Rows, UMorvekFlowSubsystem* Flow, bool bHidden,
                          std::function<void()> OnKeyBindings, std::function<void()> OnRestart);
    // "Cancel" (the cancel action) then "Restart game" (erase the records, play slot 1).
    static void BuildRestartConfirmRows(std::vector<FMorvekUIMenuRow>& Rows, UMorvekFlowSubsystem* Flow,
                                        std::function<void()> OnCancel);
    // "Look: Arrow keys" / "Look: Mouse cursor"; Accept switches the look between them.
    [[nodiscard]] static FMorvekUIMenuRow MakeLookRow(UMorvekFlowSubsystem* Flow);
    // The volume rows store v snapped to 0.05 steps.
    [[nodiscard]] static float SnapVolume(float Value);
    // Mouse sensitivity: normalised slider share <-> stored sensitivity in 0.1 steps over 0.2..3.0.
    [[nodiscard]] static float SensitivityFromShare(float Share);
    [[nodiscard]] static float ShareFromSensitivity(float Sensitivity);
    // The menus' footer line: select, confirm (or, on a settings page, change) and back, back
    // naming the key the pause action is bound to ("ESC" by default).
    [[nodiscard]] static FString FooterHint(const UMorvekFlowSubsystem* Flow, bool bSettingsPage);
    // Publishes the menu-keys setting and the pause action's bound key to the key hints
    // (GMorvekUIMenuKeys, GMorvekUIBackKey); the defaults without a flow.
    static void PublishMenuKeys(const UMorvekFlowSubsystem* Flow);
};
