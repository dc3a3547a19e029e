#pragma once
// FMorvekOverlayHost: how a full-screen effect subsystem hosts itself. It owns the subsystem's
// core ticker for the subsystem's lifetime (so the effect runs between maps and while paused) and
// one hit-test-invisible widget in the game viewport, made on first show once a viewport exists.

#include "CoreMinimal.h"
#include "Core/Delegate.h"
#include "Core/Ticker.h"

#include <functional>
#include <memory>

class SWidget;

class FMorvekOverlayHost
{
public:
    FMorvekOverlayHost() = default;
    FMorvekOverlayHost(const FMorvekOverlayHost&) = delete;
    FMorvekOverlayHost& operator=(const FMorvekOverlayHost&) = delete;

    // Registers Tick on the core ticker. Call once, from the subsystem's Initialize.
    void StartTicking(FTickerDelegate Tick);

    // Shows the widget at ZOrder: made as TWidget(Owner) the first time, moved when shown at
    // another z-order, left alone otherwise. Without a game viewport nothing is made or shown.
    template <typename TWidget, typename TOwner>
    void Show(TOwner* Owner, int32 InZOrder)
    {
        ShowWidget([Owner]() -> std::shared_ptr<SWidget> { return std::make_shared<TWidget>(Owner); }, InZOrder);
    }

    // The widget as made by Show (null before it, and after Stop).
    template <typename TWidget>
    [[nodiscard]] std::shared_ptr<TWidget> Get() const
    {
        return std::static_pointer_cast<TWidget>(Widget);
    }

    // The z-order the widget was last shown at; -1 before the first show and after Stop.
    [[nodiscard]] int32 GetZOrder() const { return ZOrder; }

    // Removes the ticker and takes the widget out of the viewport. Call from Deinitialize; safe
    // to call again.
    void Stop();

private:
    void ShowWidget(const std::function<std::shared_ptr<SWidget>()>& Make, int32 InZOrder);

    std::shared_ptr<SWidget> Widget;
    int32 ZOrder = -1;
    FDelegateHandle TickerHandle;
};
