#pragma once
// FStreamableHandle: one request of FStreamableManager::RequestAsyncLoad. Shared between the
// manager and the requester; polling it is how the game learns that its loads are done.
//   loading  -> completed (HasLoadCompleted; the callback ran; assets available)
//   loading  -> canceled  (CancelHandle; the callback never runs)
// ReleaseHandle says the requester no longer needs the assets; a handle released while loading
// still completes. Assets loaded by path stay whatever happens to the handle, until a travel's
// release frees the pictures, figures and sounds the next scene does not ask for (FAssetLoader).

#include "Assets/SoftObjectPath.h"
#include "Core/Delegate.h"

#include <vector>

class FStreamableManager;
class UObject;

using FStreamableDelegate = TDelegate<void()>;

class FStreamableHandle
{
public:
    [[nodiscard]] bool HasLoadCompleted() const { return bCompleted; }
    [[nodiscard]] bool WasCanceled() const { return bCanceled; }
    [[nodiscard]] bool IsLoadingInProgress() const { return !bCompleted && !bCanceled; }
    // Neither canceled nor released.
    [[nodiscard]] bool IsActive() const { return !bCanceled && !bReleased; }

    // Stops a load that has not completed: it never completes and its callback never runs.
    // After completion it only releases the handle.
    void CancelHandle();
    void ReleaseHandle();

    [[nodiscard]] const std::vector<FSoftObjectPath>& GetRequestedAssets() const { return Requested; }
    // After completion: the first requested asset, or null (missing, or not loaded yet).
    [[nodiscard]] UObject* GetLoadedAsset() const;
    // After completion: every requested asset that loaded, in request order.
    void GetLoadedAssets(std::vector<UObject*>& OutAssets) const;

private:
    friend class FStreamableManager;

    FStreamableManager* Owner = nullptr;
    std::vector<FSoftObjectPath> Requested;
    FStreamableDelegate Callback;
    bool bCompleted = false;
    bool bCanceled = false;
    bool bReleased = false;
};
