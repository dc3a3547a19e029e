/*
 * Registers a subsystem's tick and keeps its one widget in the viewport, creating it lazily
 * through the callback Show passes and dropping both in Stop.
 */
#include "Overlays/MorvekOverlayHost.h"

#include "Scenes/MorvekGameViewport.h"

#include "Slate/Widget.h"

void FMorvekOverlayHost::StartTicking(FTickerDelegate Tick)
{
    // Replaces an earlier registration, so a repeated call does not tick twice.
    if (TickerHandle.IsValid())
        FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
    TickerHandle = FTSTicker::GetCoreTicker().AddTicker(std::move(Tick));
}

void FMorvekOverlayHost::ShowWidget(const std::function<std::shared_ptr<SWidget>()>& Make, int32 InZOrder)
{
    if (!FMorvekGameViewport::Exists())
        return;
    if (Widget && ZOrder == InZOrder)
        return;
    // A new z-order takes the same widget out and adds it again, so its state survives.
    if (Widget)
        FMorvekGameViewport::RemoveOverlay(Widget);
    else
    {
        Widget = Make();
        Widget->SetVisibility(EVisibility::HitTestInvisible);
    }
    FMorvekGameViewport::AddOverlay(Widget, InZOrder);
    ZOrder = InZOrder;
}

void FMorvekOverlayHost::Stop()
{
    if (TickerHandle.IsValid())
    {
        FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
        TickerHandle.Reset();
    }
    if (Widget)
    {
        FMorvekGameViewport::RemoveOverlay(Widget);
        Widget.reset();
    }
    ZOrder = -1;
}
