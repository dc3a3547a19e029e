#pragma once
// SMorvekUISaveSlotsScreen: the three record cards (slots 1 to 3) and BACK. A card with a record
// plays it; an empty (sealed) slot only sounds "ui_error". Painted with the Slate painter at
// full-screen size, in local units of the widget.

#include "UI/MorvekUIMenuScreen.h"

class UMorvekFlowSlotSave;

class SMorvekUISaveSlotsScreen : public SMorvekUIMenuScreen
{
public:
    // A record whose name is longer than a card can show is said once here, naming its file; its
    // card shows the heading cut to fit, and the record keeps the whole name.
    SMorvekUISaveSlotsScreen(UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner);

    static constexpr int32 BackItem = 3;
    int32 Selected = 0;          // 0..2 the cards, 3 BACK
    double SelectedAt = 0.0;

    [[nodiscard]] FName GetPageName() const override { return FName("SaveSlots"); }
    void MoveSelection(int32 DX, int32 DY) override;
    void Accept() override;
    void Back() override;
    [[nodiscard]] FString GetSelectedLabel() const override;
    void HoverAt(const FVector2f& Point, const FVector2f& Size) override;
    bool ClickAt(const FVector2f& Point, const FVector2f& Size) override;
    [[nodiscard]] FVector2f GetItemPoint(int32 Index, const FVector2f& Size) const override;
    void PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const override;

    void SelectItem(int32 Index);
    [[nodiscard]] static int32 HitTestItem(const FVector2f& Point, const FVector2f& Size);
    [[nodiscard]] static FString GetSceneTitle(const FString& Scene);
    [[nodiscard]] static FString GetSceneBlurb(const FString& Scene);
    // The card's heading, description and "hh:mm:ss" clock (Age runs a seeded record's clock on).
    [[nodiscard]] static FString GetRecordHeading(const UMorvekFlowSlotSave& Record);
    [[nodiscard]] static FString GetRecordDescription(const UMorvekFlowSlotSave& Record);
    [[nodiscard]] static FString GetRecordClock(const UMorvekFlowSlotSave& Record, float Age);
};
