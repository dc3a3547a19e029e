/*
 * Lets a requester cancel, release or read the results of an asynchronous load. Assets are looked
 * up by path at each call, not stored, so one that is not loaded at that moment is skipped.
 */
#include "Assets/StreamableHandle.h"

#include "Assets/StreamableManager.h"

void FStreamableHandle::CancelHandle()
{
    if (bCompleted)
    {
        ReleaseHandle();
        return;
    }
    if (bCanceled)
        return;
    bCanceled = true;
    Callback.Unbind();
    // Owner is null once the manager has let go of the request, as in its destructor.
    if (Owner)
        Owner->RemovePending(this);
}

void FStreamableHandle::ReleaseHandle()
{
    bReleased = true;
}

UObject* FStreamableHandle::GetLoadedAsset() const
{
    if (!bCompleted)
        return nullptr;
    for (const FSoftObjectPath& Path : Requested)
        if (UObject* Object = Path.ResolveObject())
            return Object;
    return nullptr;
}

void FStreamableHandle::GetLoadedAssets(std::vector<UObject*>& OutAssets) const
{
    OutAssets.clear();
    if (!bCompleted)
        return;
    for (const FSoftObjectPath& Path : Requested)
        if (UObject* Object = Path.ResolveObject())
            OutAssets.push_back(Object);
}
