#pragma once
// SMorvekUIPagedScreen: the page stack the pause and title screens share: their first page, then
// the settings page or the controls page, then the key-bindings page or the restart confirm.
// The page on top is the first open of Confirm, Bindings, Controls, Settings, else the first page.
// Several flags may be set at once, so closing the top page reveals the one under it.

#include "UI/MorvekUIMenuPage.h"
#include "UI/MorvekUIMenuScreen.h"

class SMorvekUIPagedScreen : public SMorvekUIMenuScreen
{
public:
    SMorvekUIPagedScreen(UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner);

    FMorvekUIMenuPage FirstPage;
    FMorvekUIMenuPage SettingsPage;
    FMorvekUIMenuPage ControlsPage;
    FMorvekUIMenuPage BindingsPage;
    FMorvekUIMenuPage ConfirmPage;
    bool bSettingsOpen = false;
    bool bControlsOpen = false;
    bool bBindingsOpen = false;
    bool bConfirmOpen = false;
    bool bHiddenRowsShown = false;
    double PageChangedAt = 0.0;

    [[nodiscard]] FMorvekUIMenuPage* GetMenuPage() override;
    [[nodiscard]] FName GetPageName() const override;
    // Rebuilds the settings and bindings pages when the hidden settings were unlocked or locked;
    // on unlocking the cursor goes to "Art style".
    void UpdateScreen() override;

    // Shows one of the upper pages on row 0 (the controls page on its last row).
    void OpenPage(FMorvekUIMenuPage& Page);
    // Closes the top upper page with "ui_back"; false when only the first page is open.
    bool ClosePage();
    void RebuildSettingsPages();

protected:
    [[nodiscard]] virtual FName GetFirstPageName() const = 0;
    // The screen's own rows after the settings table ("Back", or "Reset records" and "Back").
    virtual void AppendSettingsClosingRows(std::vector<FMorvekUIMenuRow>& Rows) = 0;
    // Builds the settings, controls, bindings and confirm pages; call from the derived constructor.
    void BuildUpperPages();
    [[nodiscard]] std::function<void()> BackAction();
    [[nodiscard]] std::function<void()> OpenAction(FMorvekUIMenuPage SMorvekUIPagedScreen::*Page);
};
