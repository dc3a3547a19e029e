#pragma once
// FMorvekGameViewport: what the full-screen effects need of the game viewport. The game has a
// viewport when the engine registered a renderer (the launcher always does, -NullRender too;
// plain unit tests do not). Overlays sit in the Slate viewport's widget stack, which outlives map
// loads, so an effect adds its overlay once and keeps it.
// Game thread only.

#include "CoreMinimal.h"
#include "Core/Math/IntPoint.h"

#include <functional>
#include <memory>
#include <vector>

class SWidget;
struct FMinimalViewInfo;

struct FMorvekGameViewport
{
    using FCaptured = std::function<void(int32 Width, int32 Height, const std::vector<FColor>& Pixels)>;

    [[nodiscard]] static bool Exists();
    // The viewport's size in pixels; (0, 0) without one.
    [[nodiscard]] static FIntPoint GetSize();
    // Where World lies on the viewport seen through View, in shares of its size (x right, y down);
    // false without a viewport or when the point is behind the camera.
    static bool ProjectToShares(const FMinimalViewInfo& View, const FVector& World, FVector2D& OutShares);
    // The line of sight through a point given in shares of the viewport; false without a viewport.
    static bool DeprojectShares(const FMinimalViewInfo& View, const FVector2D& Shares, FVector& OutOrigin, FVector& OutDirection);
    static void AddOverlay(const std::shared_ptr<SWidget>& Widget, int32 ZOrder);
    static void RemoveOverlay(const std::shared_ptr<SWidget>& Widget);
    // Asks for the next rendered frame without the UI, handed to OnCaptured (BGRA, rows from the
    // top) on the game thread. False without a viewport (nothing will arrive).
    static bool RequestFrameWithoutUI(FCaptured OnCaptured);
    // Whether a frame request (anyone's) is still waiting for its frame.
    [[nodiscard]] static bool IsFrameRequestOutstanding();
};
