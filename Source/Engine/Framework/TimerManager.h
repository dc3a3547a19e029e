#pragma once
// FTimerManager: a world's timers, on world time: they follow the global time dilation and stand
// still while the world is paused; an actor's own CustomTimeDilation does not affect them.
//
// Timers run in the world tick after the post-physics group. A timer is due once the world time
// reaches its expiry (times are kept as start + count * rate, so fixed-step runs are exact). Due
// timers run in expiry order. A looping timer that fell more than one period behind runs once
// per period missed. Timers set while timers run wait for the next frame.
// Callbacks bound to an object (method or weak lambda) are dropped when the object is gone.
// Clearing any timer, the running one included, is safe at any time.

#include "Core/CoreTypes.h"
#include "Core/Delegate.h"
#include "Framework/TimerHandle.h"
#include "Object/DelegateWeakCheck.h"

#include <functional>
#include <map>

using FTimerDelegate = TDelegate<void()>;

class FTimerManager
{
public:
    // Rate in seconds of world time. Rate <= 0 just clears the handle's timer. FirstDelay < 0
    // means the first call comes after Rate; otherwise after FirstDelay (0: on the next timer run).
    // A handle that already names a timer has that timer replaced.
    void SetTimer(FTimerHandle& InOutHandle, FTimerDelegate Delegate, float Rate, bool bLoop = false, float FirstDelay = -1.0f);
    void SetTimer(FTimerHandle& InOutHandle, std::function<void()> Callback, float Rate, bool bLoop = false, float FirstDelay = -1.0f);
    template <class UserClass>
    void SetTimer(FTimerHandle& InOutHandle, UserClass* Object, void (UserClass::*Method)(), float Rate, bool bLoop = false,
                  float FirstDelay = -1.0f)
    {
        SetTimer(InOutHandle, FTimerDelegate::CreateUObject(Object, Method), Rate, bLoop, FirstDelay);
    }

    // Runs once at the next timer run (the current frame's when timers have not run yet).
    FTimerHandle SetTimerForNextTick(FTimerDelegate Delegate);
    FTimerHandle SetTimerForNextTick(std::function<void()> Callback);
    template <class UserClass>
    FTimerHandle SetTimerForNextTick(UserClass* Object, void (UserClass::*Method)())
    {
        return SetTimerForNextTick(FTimerDelegate::CreateUObject(Object, Method));
    }

    void ClearTimer(FTimerHandle& InOutHandle);
    // Clears every timer bound to Object's methods or weak lambdas.
    template <class T>
    void ClearAllTimersForObject(const T* Object) { ClearAllTimersForOwner(DelegateIdentity(Object)); }

    [[nodiscard]] bool IsTimerActive(FTimerHandle Handle) const;
    [[nodiscard]] bool TimerExists(FTimerHandle Handle) const { return IsTimerActive(Handle); }
    // Seconds of world time until the timer next fires; -1 when there is no such timer.
    [[nodiscard]] float GetTimerRemaining(FTimerHandle Handle) const;
    // Seconds since it was set or last fired; -1 when there is no such timer.
    [[nodiscard]] float GetTimerElapsed(FTimerHandle Handle) const;
    [[nodiscard]] float GetTimerRate(FTimerHandle Handle) const;
    [[nodiscard]] int32 NumTimers() const { return int32(Timers.size()); }

    // World routing: the current world time (set at the start of every world tick), and the
    // timer run of the frame.
    void SetTime(double WorldTimeSeconds) { Now = WorldTimeSeconds; }
    void Tick(double WorldTimeSeconds);
    void ClearAll() { Timers.clear(); }

private:
    struct FTimerData
    {
        FTimerDelegate Delegate;
        double Rate = 0.0;
        double FirstExpire = 0.0;  // expiry of the first call
        uint64 Fired = 0;          // calls made so far (looping)
        double LastFire = 0.0;     // when it was set or last fired
        bool bLoop = false;
        bool bNextTick = false;
        uint64 RunGeneration = 0;  // timer runs that started before it was set skip it
        [[nodiscard]] double Expire() const { return FirstExpire + double(Fired) * Rate; }
    };

    FTimerHandle Add(FTimerData&& Data);
    void ClearAllTimersForOwner(const void* Owner);
    [[nodiscard]] const FTimerData* Find(FTimerHandle Handle) const;

    std::map<uint64, FTimerData> Timers;   // by handle: creation order
    uint64 NextHandle = 1;
    uint64 Generation = 0;
    double Now = 0.0;
};
