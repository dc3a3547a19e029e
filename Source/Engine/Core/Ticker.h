#pragma once
// The core ticker: functions called once per frame by the engine loop, before the world tick,
// whatever map is loaded (and between maps). Game thread only.
//   FTSTicker::GetCoreTicker().AddTicker([](float Dt) { ...; return true; });
// A function returns true to stay registered, false to be removed.

#include "Core/CoreTypes.h"
#include "Core/Delegate.h"

#include <functional>
#include <memory>
#include <vector>

using FTickerDelegate = TDelegate<bool(float)>;

class FTSTicker
{
public:
    using FDelegateHandle = ::FDelegateHandle;

    [[nodiscard]] static FTSTicker& GetCoreTicker();

    // Delay (seconds of ticker time) is both the wait before the first call and the interval
    // between calls; 0 calls it every frame. Each call receives the frame's DeltaSeconds. A
    // ticker added during Tick is first called on the next Tick. A weakly bound delegate whose
    // object is gone is removed.
    FDelegateHandle AddTicker(FTickerDelegate Delegate, float Delay = 0.0f);
    FDelegateHandle AddTicker(std::function<bool(float)> Function, float Delay = 0.0f);
    // Safe at any time, also from inside a ticker function: a removed ticker is not called again.
    void RemoveTicker(FDelegateHandle Handle);

    // Called by the engine loop once per frame with the frame's delta in seconds.
    void Tick(float DeltaSeconds);

    [[nodiscard]] int32 Num() const;   // registered and not removed

private:
    struct FElement
    {
        FDelegateHandle Handle;
        FTickerDelegate Delegate;
        double Delay = 0.0;
        double FireTime = 0.0;
        bool bRemoved = false;
    };

    std::vector<std::shared_ptr<FElement>> Elements;
    double CurrentTime = 0.0;
    int32 TickDepth = 0;
};
