#pragma once
// FStreamableManager: asynchronous loads behind handles. A request is queued and carried out on
// a later frame by the manager's core ticker (or by an explicit Tick), so the caller always sees
// it complete through its handle, never inside RequestAsyncLoad. Loads themselves are the asset
// loader's synchronous ones; at most MaxLoadsPerTick paths are loaded per tick, so a long
// request list spreads over frames. A request completes whether or not its assets exist (a
// missing one loads null, with the loader's warning).
// Destroying the manager cancels the requests still queued. Game thread only.

#include "Assets/StreamableHandle.h"
#include "Core/Ticker.h"

#include <memory>
#include <vector>

class FStreamableManager
{
public:
    FStreamableManager();
    ~FStreamableManager();
    FStreamableManager(const FStreamableManager&) = delete;
    FStreamableManager& operator=(const FStreamableManager&) = delete;

    // Null when no target is a valid path. Callback runs once, at completion.
    std::shared_ptr<FStreamableHandle> RequestAsyncLoad(const std::vector<FSoftObjectPath>& Targets,
                                                        FStreamableDelegate Callback = FStreamableDelegate());
    std::shared_ptr<FStreamableHandle> RequestAsyncLoad(const FSoftObjectPath& Target,
                                                        FStreamableDelegate Callback = FStreamableDelegate());
    // Loads at once; null when missing.
    UObject* LoadSynchronous(const FSoftObjectPath& Target);

    // Carries out queued requests, oldest first, within the per-tick budget. Called by the core
    // ticker every frame; tests call it directly.
    void Tick();

    // Paths loaded per Tick at most (at least 1); a request completes in the tick that loads its
    // last path.
    void SetMaxLoadsPerTick(int32 Count) { MaxLoadsPerTick = Count < 1 ? 1 : Count; }
    [[nodiscard]] int32 GetMaxLoadsPerTick() const { return MaxLoadsPerTick; }
    [[nodiscard]] int32 GetNumPending() const { return int32(Pending.size()); }

private:
    friend class FStreamableHandle;

    struct FPending
    {
        std::shared_ptr<FStreamableHandle> Handle;
        size_t NextPath = 0;
    };
    std::vector<FPending> Pending;
    int32 MaxLoadsPerTick = 16;
    FTSTicker::FDelegateHandle TickerHandle;

    void RemovePending(const FStreamableHandle* Handle);
};
