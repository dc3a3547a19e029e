#pragma once
// SMorvekUIScreen: the base of every full-screen menu screen (title, save slots, intro card,
// pause, victory, credits card, contract). The UI director drives the open screen only through
// these virtual operations; a screen overrides what it needs. Points and sizes are the widget's
// local units (1920 x 1080 at the desired size); times are platform seconds.
//
// A screen ignores Accept and clicks for its first 0.3 s and during any scene transition (CanAct).
// Game thread only.

#include "CoreMinimal.h"
#include "Core/Math/Vector2f.h"
#include "Slate/LeafWidget.h"

class AMorvekUIDirector;
class FMorvekUIPainter;
class UMorvekFlowSubsystem;
struct FMorvekUIMenuPage;

class SMorvekUIScreen : public SLeafWidget
{
public:
    SMorvekUIScreen(UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner);

    TWeakObjectPtr<UMorvekFlowSubsystem> Flow;
    TWeakObjectPtr<AMorvekUIDirector> Owner;
    double ShownAt = 0.0;                         // platform seconds when the screen was shown
    int32 DragRow = INDEX_NONE;
    mutable FVector2f LastSize = FVector2f(1920.f, 1080.f);   // local size at the last paint

    // While set (the UI self-test), real mouse input is ignored by every screen.
    static bool bIgnoreMouse;

    // Accept and clicks are allowed: 0.3 s after ShownAt and outside scene transitions.
    [[nodiscard]] bool CanAct(double Now) const;

    [[nodiscard]] virtual FName GetPageName() const { return NAME_None; }
    // The contract's phase name ("Terms", ...); none for other screens.
    [[nodiscard]] virtual FName GetPhaseName() const { return NAME_None; }
    virtual void MoveSelection(int32 DX, int32 DY) { (void)DX; (void)DY; }
    virtual void Accept() {}
    virtual void Back() {}
    virtual void UpdateScreen() {}
    [[nodiscard]] virtual FString GetSelectedLabel() const { return FString(); }
    virtual void HoverAt(const FVector2f& Point, const FVector2f& Size) { (void)Point; (void)Size; }
    virtual bool ClickAt(const FVector2f& Point, const FVector2f& Size) { (void)Point; (void)Size; return false; }
    [[nodiscard]] virtual FVector2f GetItemPoint(int32 Index, const FVector2f& Size) const { (void)Index; return Size * 0.5f; }
    [[nodiscard]] virtual FMorvekUIMenuPage* GetMenuPage() { return nullptr; }
    virtual void PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const
    {
        (void)Painter; (void)Size; (void)Now;
    }
    // The hidden sequence was entered on this screen (the contract answers it).
    virtual void OnSecretsUnlocked() {}

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
};
