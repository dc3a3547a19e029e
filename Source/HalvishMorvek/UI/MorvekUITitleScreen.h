#pragma once
// SMorvekUITitleScreen: the Title scene's menu. "Continue" plays record slot 0 (or, after an
// abandoned contract, opens the contract's refusal once); "Orvala III" and "New Game — Empty"
// are not real: lingering on the first or choosing either makes them crumble to dots and go
// (they start nothing). Settings carry "Reset records", which erases only on a second press
// within 4 s. Times are platform seconds.

#include "UI/MorvekUIPagedScreen.h"

class SMorvekUITitleScreen : public SMorvekUIPagedScreen
{
public:
    SMorvekUITitleScreen(UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner);

    float BackdropFps = 8.f;
    float DimAlpha = 0.62f;
    float FakeRecordHoverSeconds = 0.7f;
    float CrumbleSeconds = 1.3f;
    float RemoveDelaySeconds = 0.25f;
    double ResetArmedAt = -1000.0;
    double FakeRecordCrumbleAt = -1.0;
    double RowsCrumbleAt = -1.0;
    bool bRowsRemoved = false;

    void Back() override;
    void UpdateScreen() override;
    void PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const override;

    void Continue();
    void ChooseRecordRow();
    void ResetRecords();
    [[nodiscard]] FString GetResetRecordsLabel() const;
    // Label with its last letters turned to dots since Start (below 0: whole), then Tail.
    [[nodiscard]] FString CrumbleLabel(const FString& Label, const FString& Tail, double Start, double Now) const;

protected:
    [[nodiscard]] FName GetFirstPageName() const override { return FName("Title"); }
    void AppendSettingsClosingRows(std::vector<FMorvekUIMenuRow>& Rows) override;

private:
    void StartCrumble(double Now);
    // The kit look on the pixel canvas; false (nothing drawn) without the kit.
    bool PaintKitScreen(FMorvekUIPainter& Painter, double Now) const;
};
