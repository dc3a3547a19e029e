/*
 * Turns menu input into operations on the page that GetMenuPage returns at that moment, so a
 * derived screen changes what the input acts on by returning another page. The mouse handlers
 * convert screen positions to local ones and pass them to ClickAt and HoverAt. DragRow is the
 * state they share: ClickAt sets it when a press lands near a slider's track, HoverAt then feeds
 * that slider, and button-up clears it.
 */
#include "UI/MorvekUIMenuScreen.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIMenuPage.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UI/MorvekUISettings.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/PlatformTime.h"
#include "Input/InputEvent.h"
#include "Input/Keys.h"
#include "Slate/Geometry.h"
#include "Slate/Reply.h"

#include <cmath>

float SMorvekUIMenuScreen::GetAge() const
{
    // The subtraction is done in double and only the small difference becomes a float, because a
    // large clock value would lose fractions of a second as a float.
    return float(FPlatformTime::Seconds() - ShownAt);
}

void SMorvekUIMenuScreen::MoveSelection(int32 DX, int32 DY)
{
    if (FMorvekUIMenuPage* Page = GetMenuPage())
        Page->Move(DX, DY);
}

void SMorvekUIMenuScreen::Accept()
{
    FMorvekUIMenuPage* Page = GetMenuPage();
    if (Page && CanAct(FPlatformTime::Seconds()))
        Page->Activate();
}

FString SMorvekUIMenuScreen::GetSelectedLabel() const
{
    const FMorvekUIMenuPage* Page = GetMenuPageConst();
    return Page ? Page->GetSelectedRowLabel() : FString();
}

void SMorvekUIMenuScreen::HoverAt(const FVector2f& Point, const FVector2f&)
{
    FMorvekUIMenuPage* Page = GetMenuPage();
    if (!Page)
        return;
    // During a drag there is no hit test, so the slider keeps following the pointer when it strays
    // over other rows.
    if (DragRow != INDEX_NONE)
    {
        Page->SetSliderFromX(DragRow, Point.X);
        return;
    }
    const int32 Row = Page->HitTest(Point);
    if (Row >= 0)
        Page->Select(Row);
}

bool SMorvekUIMenuScreen::ClickAt(const FVector2f& Point, const FVector2f&)
{
    FMorvekUIMenuPage* Page = GetMenuPage();
    if (!Page || !CanAct(FPlatformTime::Seconds()))
        return false;
    const int32 Row = Page->HitTest(Point);
    if (Row < 0)
        return false;
    // Activate takes no row, so the clicked row has to be selected first.
    Page->Select(Row);
    if (Page->Rows[size_t(Row)].Kind != EMorvekUIMenuRowKind::Slider)
    {
        Page->Activate();
        return true;
    }
    // A slider row clicked away from its track is just selected, yet the click still counts as
    // handled.
    if (Page->IsNearSliderTrack(Row, Point.X))
    {
        DragRow = Row;
        Page->SetSliderFromX(Row, Point.X);
    }
    return true;
}

FVector2f SMorvekUIMenuScreen::GetItemPoint(int32 Index, const FVector2f& Size) const
{
    const FMorvekUIMenuPage* Page = GetMenuPageConst();
    if (!Page || !Page->IsValidRow(Index))
        return Size * 0.5f;
    // The stored rectangles are used only if there is one per row; otherwise the centre is worked
    // out from equal row heights. With Origin.Y 100 and RowHeight 56, index 2 gives 100 + 2.5 * 56
    // = 240.
    if (Page->RowRects.size() == Page->Rows.size() && Page->RowRects[size_t(Index)].bValid)
        return (Page->RowRects[size_t(Index)].Min + Page->RowRects[size_t(Index)].Max) * 0.5f;
    return FVector2f(Page->Origin.X + Page->Width * 0.5f, Page->Origin.Y + (float(Index) + 0.5f) * Page->RowHeight);
}

FReply SMorvekUIMenuScreen::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    if (bIgnoreMouse || MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton)
        return FReply::Unhandled();
    const FVector2f Local = MyGeometry.AbsoluteToLocal(FVector2f(MouseEvent.GetScreenSpacePosition()));
    const bool bHandled = ClickAt(Local, MyGeometry.GetLocalSize());
    // ClickAt may just have started a drag; capturing the mouse keeps moves and the release coming
    // here when the pointer leaves the widget.
    if (DragRow != INDEX_NONE)
        return FReply::Handled().CaptureMouse(shared_from_this());
    return bHandled ? FReply::Handled() : FReply::Unhandled();
}

FReply SMorvekUIMenuScreen::OnMouseButtonUp(const FGeometry&, const FPointerEvent&)
{
    // bIgnoreMouse is not tested here, so a drag under way when it is set can still end and give
    // the capture back.
    if (DragRow == INDEX_NONE)
        return FReply::Unhandled();
    DragRow = INDEX_NONE;
    return FReply::Handled().ReleaseMouseCapture();
}

FReply SMorvekUIMenuScreen::OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    if (bIgnoreMouse)
        return FReply::Unhandled();
    const FVector2D& D = MouseEvent.GetCursorDelta();
    // Slate can send moves while the cursor stands still; without this test they would pull the
    // selection back to the row under the pointer after keyboard navigation.
    if (DragRow == INDEX_NONE && std::fabs(D.X) <= 0.0001 && std::fabs(D.Y) <= 0.0001)
        return FReply::Unhandled();
    const FVector2f Local = MyGeometry.AbsoluteToLocal(FVector2f(MouseEvent.GetScreenSpacePosition()));
    HoverAt(Local, MyGeometry.GetLocalSize());
    return DragRow != INDEX_NONE ? FReply::Handled() : FReply::Unhandled();
}

int32 SMorvekUIMenuScreen::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                                   bool bParentEnabled) const
{
    const UMorvekFlowSubsystem* F = Flow.Get();
    FMorvekUISettings::PublishMenuKeys(F);
    return SMorvekUIScreen::OnPaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
}
