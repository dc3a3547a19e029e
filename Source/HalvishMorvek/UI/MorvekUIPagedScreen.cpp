/*
 * Keeps a small stack of menu pages as four open flags, with FirstPage at the bottom. Row actions
 * made by OpenAction and BackAction lead to OpenPage, which sets a flag, and to Back, through
 * which a derived screen can call ClosePage. GetMenuPage turns the flags into the page that input
 * and painting use. The settings and bindings rows depend on whether secrets are unlocked, so
 * UpdateScreen rebuilds them when that state changes.
 */
#include "UI/MorvekUIPagedScreen.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UI/MorvekUISettings.h"

#include "Core/PlatformTime.h"

#include <span>

SMorvekUIPagedScreen::SMorvekUIPagedScreen(UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner)
    : SMorvekUIMenuScreen(InFlow, InOwner)
{
    SettingsPage.RowHeight = 56.f;
    SettingsPage.Width = 760.f;
    SettingsPage.bCentered = false;
}

// The pages' callables reach the screen through this pointer: rows live in the screen's own
// pages and die with it, so they never outlive it.
std::function<void()> SMorvekUIPagedScreen::BackAction()
{
    return [this] { Back(); };
}

// Takes a member pointer so that the callable can hand OpenPage the screen's own page object,
// which OpenPage recognises by its address.
std::function<void()> SMorvekUIPagedScreen::OpenAction(FMorvekUIMenuPage SMorvekUIPagedScreen::*Page)
{
    return [this, Page] { OpenPage(this->*Page); };
}

// Reaches the pure virtual AppendSettingsClosingRows through RebuildSettingsPages, which is why
// the constructor of this class cannot call it: the derived override is not in place until the
// derived constructor body runs.
void SMorvekUIPagedScreen::BuildUpperPages()
{
    RebuildSettingsPages();
    ConfirmPage.Rows.clear();
    FMorvekUISettings::BuildRestartConfirmRows(ConfirmPage.Rows, Flow.Get(), BackAction());
    ControlsPage.Rows.clear();
    ControlsPage.Rows.push_back(FMorvekUISettings::MakeLookRow(Flow.Get()));
    FMorvekUIMenuRow Bindings;
    Bindings.Label = "Key bindings";
    Bindings.OnAccept = OpenAction(&SMorvekUIPagedScreen::BindingsPage);
    ControlsPage.Rows.push_back(std::move(Bindings));
    FMorvekUIMenuRow Back;
    Back.Label = "Back";
    // ClosePage plays "ui_back" itself, so the row gets no sound of its own.
    Back.Sound = NAME_None;
    Back.OnAccept = BackAction();
    ControlsPage.Rows.push_back(std::move(Back));
}

FMorvekUIMenuPage* SMorvekUIPagedScreen::GetMenuPage()
{
    // The upper pages must be tested first: the flag of the page below stays set, so testing
    // Settings earlier would hide a confirm opened from it. GetPageName has to keep the same
    // order.
    if (bConfirmOpen)
        return &ConfirmPage;
    if (bBindingsOpen)
        return &BindingsPage;
    if (bControlsOpen)
        return &ControlsPage;
    if (bSettingsOpen)
        return &SettingsPage;
    return &FirstPage;
}

FName SMorvekUIPagedScreen::GetPageName() const
{
    if (bConfirmOpen)
        return FName("Confirm");
    if (bBindingsOpen)
        return FName("Bindings");
    if (bControlsOpen)
        return FName("Controls");
    if (bSettingsOpen)
        return FName("Settings");
    return GetFirstPageName();
}

void SMorvekUIPagedScreen::UpdateScreen()
{
    const UMorvekFlowSubsystem* F = Flow.Get();
    if (!F || F->AreSecretsUnlocked() == bHiddenRowsShown)
        return;
    RebuildSettingsPages();
    // The rebuild has just refreshed bHiddenRowsShown, so true here means the rows were unlocked
    // by this change. After locking, the cursor stays where the rebuild put it.
    if (bHiddenRowsShown && SettingsPage.SelectRowByLabel("Art style"))
        SettingsPage.SelectedAt = FPlatformTime::Seconds();
}

void SMorvekUIPagedScreen::OpenPage(FMorvekUIMenuPage& Page)
{
    const double Now = FPlatformTime::Seconds();
    // Pages are told apart by address. No other flag is cleared, so the page underneath stays
    // open; FirstPage or a foreign page changes nothing.
    if (&Page == &SettingsPage)
        bSettingsOpen = true;
    else if (&Page == &ControlsPage)
        bControlsOpen = true;
    else if (&Page == &BindingsPage)
        bBindingsOpen = true;
    else if (&Page == &ConfirmPage)
        bConfirmOpen = true;
    else
        return;
    // BuildUpperPages gives the controls page three rows, so it opens on index 2, "Back".
    Page.Selected = (&Page == &ControlsPage && Page.Num() >= 2) ? Page.Num() - 1 : 0;
    Page.SelectedAt = Now;
    PageChangedAt = Now;
}

bool SMorvekUIPagedScreen::ClosePage()
{
    // One level closes per call, from the top down. Settings and Controls share a level and are
    // cleared together.
    if (bConfirmOpen)
        bConfirmOpen = false;
    else if (bBindingsOpen)
        bBindingsOpen = false;
    else if (bSettingsOpen || bControlsOpen)
        bSettingsOpen = bControlsOpen = false;
    else
        return false;
    PageChangedAt = FPlatformTime::Seconds();
    PlayUISound(FName("ui_back"));
    return true;
}

void SMorvekUIPagedScreen::RebuildSettingsPages()
{
    UMorvekFlowSubsystem* F = Flow.Get();
    bHiddenRowsShown = F && F->AreSecretsUnlocked();
    // The selection is remembered by label, since hidden rows that come or go shift the indices.
    // It must be read before the rows are cleared.
    const FString SettingsLabel = SettingsPage.GetSelectedRowLabel();
    const FString BindingsLabel = BindingsPage.GetSelectedRowLabel();
    SettingsPage.Rows.clear();
    BindingsPage.Rows.clear();
    FMorvekUISettings::BuildRows(SettingsPage.Rows, F, bHiddenRowsShown, OpenAction(&SMorvekUIPagedScreen::BindingsPage),
                                 OpenAction(&SMorvekUIPagedScreen::ConfirmPage));
    // The bindings page: one row per bound action; accepting one listens for its new key.
    const TWeakObjectPtr<AMorvekUIDirector> Director = Owner;
    const std::span<const FMorvekBindingRow> Table = AMorvekUIDirector::GetBindingRows();
    for (int32 I = 0; I < int32(Table.size()); ++I)
    {
        // The callables below capture I, the index in the table and not on the page. If entry 5 is
        // skipped, entry 6 becomes page row 5 but still rebinds entry 6.
        if (!bHiddenRowsShown && Table[size_t(I)].ActionName == FName("IA_UI_GodMode"))
            continue;
        FMorvekUIMenuRow Row;
        Row.Label = Table[size_t(I)].Label;
        // The plain look has no value column, so there the key rides in the label.
        Row.LabelText = [Director, WeakFlow = Flow, I, Label = Table[size_t(I)].Label] {
            // Runs whenever the label is asked for, so a changed key shows without a rebuild. The
            // weak pointers let it fall back to the bare label once the director is gone.
            const AMorvekUIDirector* D = Director.Get();
            UMorvekFlowSubsystem* FS = WeakFlow.Get();
            if (!D || (FS && FS->GetUIKit()->IsKitPresent()))
                return Label;
            if (D->ListeningRow == I)
                return Label + "   ...";
            return Label + "   " + FMorvekUIPixelCanvas::GetKeyDisplayName(D->GetBoundKey(I, false));
        };
        Row.OnAccept = [Director, I] { AMorvekUIDirector::BeginRebind(Director, I); };
        Row.DrawValue = [Director, I](FMorvekUIPixelCanvas& Canvas, int32 X, int32 Y, bool) {
            AMorvekUIDirector::PaintBindingValue(Director, I, Canvas, X, Y);
        };
        BindingsPage.Rows.push_back(std::move(Row));
    }
    FMorvekUIMenuRow Reset;
    Reset.Label = "Reset to defaults";
    Reset.GapAbove = 4;
    Reset.OnAccept = [Director] {
        if (AMorvekUIDirector* D = Director.Get())
            D->ResetKeyBindings();
    };
    BindingsPage.Rows.push_back(std::move(Reset));
    FMorvekUIMenuRow Back;
    Back.Label = "Back";
    Back.Sound = NAME_None;
    Back.OnAccept = BackAction();
    BindingsPage.Rows.push_back(Back);
    // The closing rows must be added before the selection is restored, or a cursor that was on
    // "Back" would not find its row.
    AppendSettingsClosingRows(SettingsPage.Rows);
    SettingsPage.SelectRowByLabel(SettingsLabel);
    BindingsPage.SelectRowByLabel(BindingsLabel);
}
