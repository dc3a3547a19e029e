/*
 * Gives the menu screens their shared input delay and Slate paint entry, which records the local
 * size, hands a painter to the virtual PaintScreen and returns the layer reached.
 */
#include "UI/MorvekUIScreen.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIDirector.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/PlatformTime.h"
#include "Slate/Geometry.h"

bool SMorvekUIScreen::bIgnoreMouse = false;

SMorvekUIScreen::SMorvekUIScreen(UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner)
    : Flow(InFlow), Owner(InOwner), ShownAt(FPlatformTime::Seconds())
{
}

bool SMorvekUIScreen::CanAct(double Now) const
{
    const UMorvekFlowSubsystem* F = Flow.Get();
    // Without a flow only the 0.3 s wait counts, since there is no transition to ask about.
    return Now - ShownAt >= 0.3 && !(F && F->IsTransitioning());
}

FVector2D SMorvekUIScreen::ComputeDesiredSize(float) const
{
    return FVector2D(1920.0, 1080.0);
}

int32 SMorvekUIScreen::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                               FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    LastSize = AllottedGeometry.GetLocalSize();
    FMorvekUIPainter Painter(OutDrawElements, AllottedGeometry, LayerId);
    PaintScreen(Painter, AllottedGeometry.GetLocalSize(), FPlatformTime::Seconds());
    // Slate draws what follows above the returned layer, so this must be the painter's last layer,
    // not LayerId.
    return Painter.Layer;
}
