/*
 * Keeps world-time callbacks in a map keyed by handle number and runs the due ones. The setters
 * fill an entry and pass it to Add, which numbers it; the queries go through Find. Tick first
 * collects the due entries and sorts them, then calls them, looking each one up again because a
 * callback may clear or replace timers. SetTime or Tick must have set the current time before a
 * timer is set, since expiries are counted from it.
 */
#include "Framework/TimerManager.h"

#include "Core/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// Rounding slack between an expiry and the world clock: far below a frame, far above the error
// of a float rate.
constexpr double ExpirySlack = 1e-6;

// A float rate as the decimal number it was written as (0.1f -> 0.1), so expiries line up with
// fixed-step world times (frames / fps) instead of drifting by the float's error.
double SecondsFromFloat(float Seconds)
{
    // Seven significant digits recover the short decimal: 0.1f widens to about 0.10000000149,
    // prints as "0.1" and parses back to the double nearest 0.1.
    return std::strtod(Printf("%.7g", double(Seconds)).c_str(), nullptr);
}
}

void FTimerManager::SetTimer(FTimerHandle& InOutHandle, FTimerDelegate Delegate, float Rate, bool bLoop, float FirstDelay)
{
    // The old timer goes before the arguments are checked, so a rejected call still leaves the
    // handle invalid.
    ClearTimer(InOutHandle);
    if (Rate <= 0.0f || !Delegate.IsBound())
        return;
    FTimerData Data;
    Data.Delegate = std::move(Delegate);
    Data.Rate = SecondsFromFloat(Rate);
    Data.bLoop = bLoop;
    // With Now 2.0, Rate 0.5 and no FirstDelay the calls fall at 2.5, 3.0, 3.5; with FirstDelay 0
    // they start at 2.0.
    Data.FirstExpire = Now + (FirstDelay >= 0.0f ? SecondsFromFloat(FirstDelay) : Data.Rate);
    Data.LastFire = Now;
    InOutHandle = Add(std::move(Data));
}

void FTimerManager::SetTimer(FTimerHandle& InOutHandle, std::function<void()> Callback, float Rate, bool bLoop, float FirstDelay)
{
    SetTimer(InOutHandle, FTimerDelegate::CreateLambda(std::move(Callback)), Rate, bLoop, FirstDelay);
}

FTimerHandle FTimerManager::SetTimerForNextTick(FTimerDelegate Delegate)
{
    if (!Delegate.IsBound())
        return FTimerHandle();
    FTimerData Data;
    Data.Delegate = std::move(Delegate);
    Data.FirstExpire = Now;
    Data.LastFire = Now;
    Data.bNextTick = true;
    return Add(std::move(Data));
}

FTimerHandle FTimerManager::SetTimerForNextTick(std::function<void()> Callback)
{
    return SetTimerForNextTick(FTimerDelegate::CreateLambda(std::move(Callback)));
}

FTimerHandle FTimerManager::Add(FTimerData&& Data)
{
    Data.RunGeneration = Generation;
    FTimerHandle Handle;
    Handle.Handle = NextHandle++;
    Timers.emplace(Handle.Handle, std::move(Data));
    return Handle;
}

void FTimerManager::ClearTimer(FTimerHandle& InOutHandle)
{
    // Numbers are not reused, so a stale handle, such as that of a one-shot that has fired, erases
    // nothing.
    if (InOutHandle.IsValid())
        Timers.erase(InOutHandle.Handle);
    InOutHandle.Invalidate();
}

void FTimerManager::ClearAllTimersForOwner(const void* Owner)
{
    // A null owner would match any timer whose delegate reports a null identity.
    if (!Owner)
        return;
    std::erase_if(Timers, [Owner](const auto& Entry) { return Entry.second.Delegate.GetOwnerIdentity() == Owner; });
}

const FTimerManager::FTimerData* FTimerManager::Find(FTimerHandle Handle) const
{
    auto It = Timers.find(Handle.Handle);
    // A timer whose delegate came unbound counts as gone here, though it stays in the map, and in
    // NumTimers, until the next Tick.
    if (It == Timers.end() || !It->second.Delegate.IsBound())
        return nullptr;
    return &It->second;
}

bool FTimerManager::IsTimerActive(FTimerHandle Handle) const { return Find(Handle) != nullptr; }

float FTimerManager::GetTimerRemaining(FTimerHandle Handle) const
{
    const FTimerData* T = Find(Handle);
    if (!T)
        return -1.0f;
    // An overdue timer that has not run yet reports 0, which keeps -1 free to mean "no timer".
    return T->bNextTick ? 0.0f : float(std::max(T->Expire() - Now, 0.0));
}

float FTimerManager::GetTimerElapsed(FTimerHandle Handle) const
{
    const FTimerData* T = Find(Handle);
    return T ? float(Now - T->LastFire) : -1.0f;
}

float FTimerManager::GetTimerRate(FTimerHandle Handle) const
{
    const FTimerData* T = Find(Handle);
    return T ? float(T->Rate) : -1.0f;
}

void FTimerManager::Tick(double WorldTimeSeconds)
{
    Now = WorldTimeSeconds;
    const uint64 RunGeneration = Generation++;

    struct FDue
    {
        double Expire;
        uint64 Handle;
    };
    std::vector<FDue> Due;
    for (auto It = Timers.begin(); It != Timers.end();)
    {
        const FTimerData& T = It->second;
        if (!T.Delegate.IsBound())
        {
            It = Timers.erase(It);
            continue;
        }
        // Next-tick timers sort as -1, ahead of expiries on a clock that starts at zero.
        if (T.RunGeneration <= RunGeneration && (T.bNextTick || T.Expire() <= Now + ExpirySlack))
            Due.push_back({T.bNextTick ? -1.0 : T.Expire(), It->first});
        ++It;
    }
    // The map yields ascending handles and the sort is stable, so timers with equal expiries run
    // in the order they were set.
    std::stable_sort(Due.begin(), Due.end(), [](const FDue& A, const FDue& B) { return A.Expire < B.Expire; });

    for (const FDue& D : Due)
    {
        auto It = Timers.find(D.Handle);
        if (It == Timers.end())
            continue;   // cleared by an earlier callback
        FTimerData& T = It->second;
        if (!T.bLoop)
        {
            // Removed before the call, so the callback may set the same handle again.
            FTimerDelegate Delegate = std::move(T.Delegate);
            Timers.erase(It);
            Delegate.ExecuteIfBound();
            continue;
        }
        // One call per period reached: with expiry 1.0, rate 0.5 and Now 2.1 this is floor(2.2) +
        // 1 = 3 calls (1.0, 1.5, 2.0), and the next expiry becomes 2.5.
        const uint64 Calls = uint64(std::floor((Now - T.Expire()) / T.Rate + ExpirySlack)) + 1;
        T.Fired += Calls;
        T.LastFire = Now;
        // The counters are updated and the delegate copied before the first call, because a
        // callback may erase the entry and leave T dangling.
        const FTimerDelegate Delegate = T.Delegate;
        for (uint64 I = 0; I < Calls; ++I)
        {
            if (Timers.find(D.Handle) == Timers.end())
                break;   // cleared by its own callback
            Delegate.ExecuteIfBound();
        }
    }
}
