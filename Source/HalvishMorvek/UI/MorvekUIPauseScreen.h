#pragma once
// SMorvekUIPauseScreen: the menu shown while play is paused: Resume, Settings, Controls (with the
// kit), Restart scene, Restart game (asks first, opening on "Cancel") and Quit to title. Back on
// the first page resumes, but only once the screen is older than 0.15 s, so the key that paused
// does not also resume.

#include "UI/MorvekUIPagedScreen.h"

class SMorvekUIPauseScreen : public SMorvekUIPagedScreen
{
public:
    SMorvekUIPauseScreen(UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner);

    void Back() override;
    void PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const override;
    // "Scene: <name>  ·  Take <n>" of the flow's current scene; empty without the flow.
    [[nodiscard]] static FString FormatSceneTitle(const UMorvekFlowSubsystem* Flow);

protected:
    [[nodiscard]] FName GetFirstPageName() const override { return FName("Pause"); }
    // The kit look on the pixel canvas; false (nothing drawn) when it does not serve the page on
    // top (the key-bindings page keeps the plain look for now).
    bool PaintKitScreen(FMorvekUIPainter& Painter, double Now) const;
    void AppendSettingsClosingRows(std::vector<FMorvekUIMenuRow>& Rows) override;
};
