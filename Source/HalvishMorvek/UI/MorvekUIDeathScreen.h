#pragma once
// SMorvekUIDeathScreen: the end card of a run ("Victory"): the run's time and counts, "Retry boss"
// and "Title". Back does nothing here. The director only asks for the victory form.

#include "UI/MorvekUIMenuPage.h"
#include "UI/MorvekUIMenuScreen.h"

class SMorvekUIDeathScreen : public SMorvekUIMenuScreen
{
public:
    SMorvekUIDeathScreen(bool bInVictory, UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner);

    FMorvekUIMenuPage Page;
    // Made once: the run result the ending stored, else this world's whole seconds and the
    // director's hits taken and perfect parries; empty without a director.
    FString RunStats;
    bool bVictory = true;

    [[nodiscard]] FName GetPageName() const override { return FName("Victory"); }
    void Back() override {}
    [[nodiscard]] FMorvekUIMenuPage* GetMenuPage() override { return &Page; }
    void PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const override;
    // "Time m:ss   ·   Hits taken h   ·   Twinkles t".
    [[nodiscard]] static FString FormatRunStats(int32 Seconds, int32 Hits, int32 Twinkles);

private:
    // The pixel-art card on the 384 x 216 canvas; false (nothing drawn) without the UI kit.
    bool PaintKitScreen(FMorvekUIPainter& Painter, double Now) const;
};
