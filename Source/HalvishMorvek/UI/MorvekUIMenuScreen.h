#pragma once
// SMorvekUIMenuScreen: the screen base with the default menu behaviour every screen of the game
// shares: navigation, accept, hover, clicks and slider drags work on the page GetMenuPage gives,
// and the mouse is turned into those operations. Screens without a page override them.
//
// Accept and clicks wait for CanAct; moves and Back do not. While bIgnoreMouse is set every mouse
// event but button-up is unhandled. Game thread only.

#include "UI/MorvekUIScreen.h"

class SMorvekUIMenuScreen : public SMorvekUIScreen
{
public:
    using SMorvekUIScreen::SMorvekUIScreen;

    [[nodiscard]] float GetAge() const;

    void MoveSelection(int32 DX, int32 DY) override;
    void Accept() override;
    [[nodiscard]] FString GetSelectedLabel() const override;
    void HoverAt(const FVector2f& Point, const FVector2f& Size) override;
    bool ClickAt(const FVector2f& Point, const FVector2f& Size) override;
    [[nodiscard]] FVector2f GetItemPoint(int32 Index, const FVector2f& Size) const override;

    FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;

protected:
    [[nodiscard]] const FMorvekUIMenuPage* GetMenuPageConst() const
    {
        return const_cast<SMorvekUIMenuScreen*>(this)->GetMenuPage();
    }
};
