/*
 * Queues load requests and works through them in order on the core ticker, a limited number of
 * paths per tick. RequestAsyncLoad puts a handle in Pending, Tick loads its paths and then marks
 * it completed and runs its callback, and RemovePending takes out a canceled one.
 */
#include "Assets/StreamableManager.h"

#include "Assets/AssetLoader.h"
#include "Assets/AssetsLog.h"

#include <algorithm>

FStreamableManager::FStreamableManager()
{
    // The ticker is made first, so it outlives a manager that is itself a static.
    TickerHandle = FTSTicker::GetCoreTicker().AddTicker([this](float) {
        // Returning true keeps the ticker registered for the next frame.
        Tick();
        return true;
    });
}

FStreamableManager::~FStreamableManager()
{
    FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
    // The queue is moved out and each Owner cleared before canceling, so CancelHandle does not
    // call back into RemovePending.
    std::vector<FPending> Left;
    Left.swap(Pending);
    for (FPending& Request : Left)
    {
        Request.Handle->Owner = nullptr;
        Request.Handle->CancelHandle();
    }
}

std::shared_ptr<FStreamableHandle> FStreamableManager::RequestAsyncLoad(const std::vector<FSoftObjectPath>& Targets,
                                                                        FStreamableDelegate Callback)
{
    auto Handle = std::make_shared<FStreamableHandle>();
    // Invalid and repeated paths are dropped; paths that differ only in letter case count as
    // repeats.
    for (const FSoftObjectPath& Target : Targets)
        if (Target.IsValid() && std::find(Handle->Requested.begin(), Handle->Requested.end(), Target) == Handle->Requested.end())
            Handle->Requested.push_back(Target);
    if (Handle->Requested.empty())
    {
        UE_LOG(LogAssets, Verbose, "RequestAsyncLoad: no valid path among %zu", Targets.size());
        return nullptr;
    }
    Handle->Owner = this;
    Handle->Callback = std::move(Callback);
    Pending.push_back(FPending{Handle, 0});
    return Handle;
}

std::shared_ptr<FStreamableHandle> FStreamableManager::RequestAsyncLoad(const FSoftObjectPath& Target,
                                                                        FStreamableDelegate Callback)
{
    return RequestAsyncLoad(std::vector<FSoftObjectPath>{Target}, std::move(Callback));
}

UObject* FStreamableManager::LoadSynchronous(const FSoftObjectPath& Target)
{
    return Target.TryLoad();
}

void FStreamableManager::Tick()
{
    int32 Budget = MaxLoadsPerTick;
    // Requests made by a completion callback wait for the next tick.
    const size_t NumAtStart = Pending.size();
    std::vector<std::shared_ptr<FStreamableHandle>> Completed;
    size_t I = 0;
    for (size_t Visited = 0; Visited < NumAtStart && I < Pending.size() && Budget > 0; ++Visited)
    {
        FPending& Request = Pending[I];
        const std::vector<FSoftObjectPath>& Paths = Request.Handle->Requested;
        // With a budget of 16, a request of 20 paths loads 16 now and NextPath stays at 16; the
        // next tick loads the last 4 and has 12 left for later requests.
        while (Request.NextPath < Paths.size() && Budget > 0)
        {
            FAssetLoader::Get().LoadAsset(Paths[Request.NextPath].ToString());
            ++Request.NextPath;
            --Budget;
        }
        if (Request.NextPath < Paths.size())
            break;
        Completed.push_back(Request.Handle);
        Pending.erase(Pending.begin() + std::ptrdiff_t(I));
    }
    for (const std::shared_ptr<FStreamableHandle>& Handle : Completed)
    {
        // Set before the callback runs, because the handle's asset getters give nothing until it
        // is true.
        Handle->bCompleted = true;
        Handle->Owner = nullptr;
        FStreamableDelegate Callback = std::move(Handle->Callback);
        Handle->Callback.Unbind();
        Callback.ExecuteIfBound();
    }
}

void FStreamableManager::RemovePending(const FStreamableHandle* Handle)
{
    std::erase_if(Pending, [Handle](const FPending& Request) { return Request.Handle.get() == Handle; });
}
