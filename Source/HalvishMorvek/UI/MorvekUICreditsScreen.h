#pragma once
// SMorvekUICreditsScreen: the credits card of the Credits scene: the title, the makers of
// Content/UI/credits.txt ("Team:" lines) and its other lines, scrolling once from 2.5 s until the
// end is in view. It completes the scene when confirmed (from 1.5 s) or HoldSeconds after the
// scroll ended. Back and clicks confirm too. Times are platform seconds.

#include "UI/MorvekUIMenuScreen.h"

#include <vector>

class SMorvekUICreditsScreen : public SMorvekUIMenuScreen
{
public:
    SMorvekUICreditsScreen(UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner);

    float MinAcceptSeconds = 1.5f;
    float HoldSeconds = 24.f;
    float ScrollSpeed = 46.f;          // local units per second
    float ScrollDelaySeconds = 2.5f;
    std::vector<FString> TeamNames;
    std::vector<FString> Lines;
    mutable float ScrollSeconds = 0.f;  // recomputed at every paint; 0 when everything fits
    bool bClosing = false;

    [[nodiscard]] FName GetPageName() const override { return FName("Credits"); }
    void Accept() override;
    void Back() override { Accept(); }
    void UpdateScreen() override;
    bool ClickAt(const FVector2f&, const FVector2f&) override
    {
        Accept();
        return true;
    }
    void PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const override;

    // Splits the file's lines into team names and credit lines; with no credit line the six
    // built-in lines take their place.
    static void ParseCredits(const std::vector<FString>& FileLines, std::vector<FString>& OutTeam, std::vector<FString>& OutLines);
    [[nodiscard]] float GetScrollSecondsFor(float Overflow) const
    {
        return Overflow > 0.f ? Overflow / std::max(ScrollSpeed, 1.f) + ScrollDelaySeconds : 0.f;
    }
};
