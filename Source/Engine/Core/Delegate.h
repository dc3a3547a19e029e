#pragma once
// Delegates: a single-cast TDelegate<R(Args...)> and a multicast TMulticastDelegate<void(Args...)>.
//
// Bindings: a lambda, a free function, a raw object and method (the caller keeps the object alive),
// a shared object (std::shared_ptr, held weakly), or a weakly held engine object (BindUObject /
// BindWeakLambda). A weak binding whose object is gone is not called: a single-cast delegate then
// reads as unbound, a multicast delegate skips the listener and drops it after the broadcast.
// Extra "payload" arguments given when binding a method are passed after the call's arguments.
//
// Multicast rules: Broadcast calls the latest-added listener first. Removing a listener during a
// broadcast is safe and it is not called afterwards; a listener added during a broadcast is first
// called by the next one. Handles are unique for the process. Game thread only.
//
// Weak binding hook: the object system specializes
//     template <> struct TDelegateWeakCheck<T> { static std::function<bool()> Make(const T*);
//                                                static const void* Owner(const T*); };
// (partially, for every type derived from its object base). Make returns "is it still alive";
// Owner must return DelegateIdentity(Obj), the identity RemoveAll and IsBoundToObject compare.

#include "Core/CoreTypes.h"
#include "Core/Log.h"

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class T, class = void>
struct TDelegateWeakCheck;

// The address of the whole object (most-derived for polymorphic types), so a listener added
// through a base pointer is found again through a derived one.
template <class T>
[[nodiscard]] const void* DelegateIdentity(const T* Obj)
{
    if constexpr (std::is_polymorphic_v<T>)
        return Obj ? dynamic_cast<const void*>(Obj) : nullptr;
    else
        return static_cast<const void*>(Obj);
}

// Identifies one multicast listener or core-ticker entry. Default-constructed handles are invalid.
class FDelegateHandle
{
public:
    FDelegateHandle() = default;

    [[nodiscard]] bool IsValid() const { return Id != 0; }
    void Reset() { Id = 0; }
    bool operator==(const FDelegateHandle& Other) const { return Id == Other.Id; }
    bool operator!=(const FDelegateHandle& Other) const { return Id != Other.Id; }

    [[nodiscard]] static FDelegateHandle MakeNew()
    {
        static std::atomic<uint64> Next{1};
        FDelegateHandle H;
        H.Id = Next++;
        return H;
    }

private:
    uint64 Id = 0;
};

DECLARE_LOG_CATEGORY_EXTERN(LogDelegates);

template <class Signature>
class TDelegate;

template <class R, class... Args>
class TDelegate<R(Args...)>
{
public:
    using FFunction = std::function<R(Args...)>;

    TDelegate() = default;

    // ----- Factories (each Bind* below assigns one of these) -----
    template <class F>
    [[nodiscard]] static TDelegate CreateLambda(F&& Fn)
    {
        return Make(FFunction(std::forward<F>(Fn)), nullptr, nullptr);
    }

    // A free function (or any callable without an owner), payload values after the call's arguments.
    template <class F, class... V>
    [[nodiscard]] static TDelegate CreateStatic(F Fn, V... Vars)
    {
        return Make([Fn, Vars...](Args... A) -> R { return std::invoke(Fn, std::forward<Args>(A)..., Vars...); }, nullptr, nullptr);
    }

    template <class T, class M, class... V>
    [[nodiscard]] static TDelegate CreateRaw(T* Obj, M Method, V... Vars)
    {
        return Make(MethodCall(Obj, Method, Vars...), nullptr, DelegateIdentity(Obj));
    }

    template <class T, class M, class... V>
    [[nodiscard]] static TDelegate CreateSP(const std::shared_ptr<T>& Obj, M Method, V... Vars)
    {
        std::weak_ptr<T> Weak = Obj;
        FFunction Call = [Weak, Method, Vars...](Args... A) -> R {
            if (auto Strong = Weak.lock())
                return std::invoke(Method, Strong.get(), std::forward<Args>(A)..., Vars...);
            return DefaultResult();
        };
        return Make(std::move(Call), [Weak] { return !Weak.expired(); }, DelegateIdentity(Obj.get()));
    }

    template <class T, class M, class... V>
    [[nodiscard]] static TDelegate CreateUObject(T* Obj, M Method, V... Vars)
    {
        return Make(MethodCall(Obj, Method, Vars...), TDelegateWeakCheck<std::remove_const_t<T>>::Make(Obj),
                    TDelegateWeakCheck<std::remove_const_t<T>>::Owner(Obj));
    }

    template <class T, class F>
    [[nodiscard]] static TDelegate CreateWeakLambda(T* Obj, F&& Fn)
    {
        return Make(FFunction(std::forward<F>(Fn)), TDelegateWeakCheck<std::remove_const_t<T>>::Make(Obj),
                    TDelegateWeakCheck<std::remove_const_t<T>>::Owner(Obj));
    }

    // ----- Binding -----
    template <class F>
    void BindLambda(F&& Fn) { *this = CreateLambda(std::forward<F>(Fn)); }
    template <class F, class... V>
    void BindStatic(F Fn, V... Vars) { *this = CreateStatic(Fn, Vars...); }
    template <class T, class M, class... V>
    void BindRaw(T* Obj, M Method, V... Vars) { *this = CreateRaw(Obj, Method, Vars...); }
    template <class T, class M, class... V>
    void BindSP(const std::shared_ptr<T>& Obj, M Method, V... Vars) { *this = CreateSP(Obj, Method, Vars...); }
    template <class T, class M, class... V>
    void BindUObject(T* Obj, M Method, V... Vars) { *this = CreateUObject(Obj, Method, Vars...); }
    template <class T, class F>
    void BindWeakLambda(T* Obj, F&& Fn) { *this = CreateWeakLambda(Obj, std::forward<F>(Fn)); }

    void Unbind() { *this = TDelegate(); }

    // ----- Queries and calls -----
    // Bound and, for a weak binding, its object still alive: safe to Execute.
    [[nodiscard]] bool IsBound() const { return Function && (!IsAlive || IsAlive()); }
    // True when bound to a method or weak lambda of Obj (raw, shared or engine object).
    template <class T>
    [[nodiscard]] bool IsBoundToObject(const T* Obj) const
    {
        return Function && Owner && Owner == DelegateIdentity(Obj);
    }

    // Calls the binding. Calling an unbound delegate is a programming error: it logs and returns a
    // default value.
    R Execute(Args... A) const
    {
        if (!IsBound())
        {
            UE_LOG(LogDelegates, Error, "Execute called on an unbound delegate");
            return DefaultResult();
        }
        return Function(std::forward<Args>(A)...);
    }

    // Calls the binding when IsBound; returns whether it was called (any result is dropped).
    bool ExecuteIfBound(Args... A) const
    {
        if (!IsBound())
            return false;
        Function(std::forward<Args>(A)...);
        return true;
    }

    // The owner identity RemoveAll compares, null for lambdas and free functions.
    [[nodiscard]] const void* GetOwnerIdentity() const { return Owner; }
    // False once a weak binding's object is gone; true for every other binding.
    [[nodiscard]] bool IsOwnerAlive() const { return !IsAlive || IsAlive(); }

private:
    static R DefaultResult()
    {
        if constexpr (!std::is_void_v<R>)
            return R{};
    }

    template <class T, class M, class... V>
    static FFunction MethodCall(T* Obj, M Method, V... Vars)
    {
        return [Obj, Method, Vars...](Args... A) -> R { return std::invoke(Method, Obj, std::forward<Args>(A)..., Vars...); };
    }

    static TDelegate Make(FFunction Fn, std::function<bool()> Alive, const void* InOwner)
    {
        TDelegate D;
        D.Function = std::move(Fn);
        D.IsAlive = std::move(Alive);
        D.Owner = InOwner;
        return D;
    }

    FFunction Function;
    std::function<bool()> IsAlive;   // empty for strong bindings
    const void* Owner = nullptr;
};

template <class Signature>
class TMulticastDelegate;

template <class... Args>
class TMulticastDelegate<void(Args...)>
{
public:
    using FDelegate = TDelegate<void(Args...)>;

    TMulticastDelegate() = default;
    // A copy gets its own list holding the same listeners (with new entries, same handles).
    TMulticastDelegate(const TMulticastDelegate& Other) { CopyFrom(Other); }
    TMulticastDelegate& operator=(const TMulticastDelegate& Other)
    {
        if (this != &Other)
        {
            Clear();
            CopyFrom(Other);
        }
        return *this;
    }

    FDelegateHandle Add(FDelegate Delegate)
    {
        if (!Delegate.IsBound())
            return FDelegateHandle();
        auto E = std::make_shared<FEntry>();
        E->Handle = FDelegateHandle::MakeNew();
        E->Delegate = std::move(Delegate);
        Entries.push_back(E);
        return E->Handle;
    }

    template <class F>
    FDelegateHandle AddLambda(F&& Fn) { return Add(FDelegate::CreateLambda(std::forward<F>(Fn))); }
    template <class F, class... V>
    FDelegateHandle AddStatic(F Fn, V... Vars) { return Add(FDelegate::CreateStatic(Fn, Vars...)); }
    template <class T, class M, class... V>
    FDelegateHandle AddRaw(T* Obj, M Method, V... Vars) { return Add(FDelegate::CreateRaw(Obj, Method, Vars...)); }
    template <class T, class M, class... V>
    FDelegateHandle AddSP(const std::shared_ptr<T>& Obj, M Method, V... Vars) { return Add(FDelegate::CreateSP(Obj, Method, Vars...)); }
    template <class T, class M, class... V>
    FDelegateHandle AddUObject(T* Obj, M Method, V... Vars) { return Add(FDelegate::CreateUObject(Obj, Method, Vars...)); }
    template <class T, class F>
    FDelegateHandle AddWeakLambda(T* Obj, F&& Fn) { return Add(FDelegate::CreateWeakLambda(Obj, std::forward<F>(Fn))); }

    // True when the listener was there (and not already removed).
    bool Remove(FDelegateHandle Handle)
    {
        for (const auto& E : Entries)
            if (!E->bRemoved && E->Handle == Handle)
            {
                Drop(*E);
                CompactIfIdle();
                return true;
            }
        return false;
    }

    // Removes every listener bound to Obj's methods or weak lambdas; returns how many.
    template <class T>
    int32 RemoveAll(const T* Obj)
    {
        const void* Identity = DelegateIdentity(Obj);
        int32 Count = 0;
        for (const auto& E : Entries)
            if (!E->bRemoved && Identity && E->Delegate.GetOwnerIdentity() == Identity)
            {
                Drop(*E);
                ++Count;
            }
        CompactIfIdle();
        return Count;
    }

    void Clear()
    {
        for (const auto& E : Entries)
            Drop(*E);
        CompactIfIdle();
    }

    // Any listener that would be called now.
    [[nodiscard]] bool IsBound() const
    {
        for (const auto& E : Entries)
            if (!E->bRemoved && E->Delegate.IsOwnerAlive())
                return true;
        return false;
    }

    void Broadcast(Args... A) const
    {
        ++BroadcastDepth;
        // Walks down from the end: entries a listener adds land above I and wait for the next
        // broadcast; removed ones stay in place (marked) until the outermost broadcast ends.
        for (size_t I = Entries.size(); I-- > 0;)
        {
            const std::shared_ptr<FEntry> E = Entries[I];   // kept alive even if Entries reallocates
            if (E->bRemoved)
                continue;
            if (!E->Delegate.IsOwnerAlive())
            {
                Drop(*E);
                continue;
            }
            E->Delegate.ExecuteIfBound(A...);
        }
        --BroadcastDepth;
        CompactIfIdle();
    }

private:
    struct FEntry
    {
        FDelegateHandle Handle;
        FDelegate Delegate;
        bool bRemoved = false;
    };

    void CopyFrom(const TMulticastDelegate& Other)
    {
        for (const auto& E : Other.Entries)
            if (!E->bRemoved)
                Entries.push_back(std::make_shared<FEntry>(*E));
    }

    // Marks only: the list is compacted by CompactIfIdle once no loop walks it.
    void Drop(FEntry& E) const
    {
        E.bRemoved = true;
        bNeedsCompact = true;
    }

    void CompactIfIdle() const
    {
        if (BroadcastDepth > 0 || !bNeedsCompact)
            return;
        bNeedsCompact = false;
        std::erase_if(Entries, [](const std::shared_ptr<FEntry>& E) { return E->bRemoved; });
    }

    // Broadcast is const like any notification, yet drops dead listeners as it goes.
    mutable std::vector<std::shared_ptr<FEntry>> Entries;
    mutable int32 BroadcastDepth = 0;
    mutable bool bNeedsCompact = false;
};

// Declaration macros, named by parameter count: DECLARE_MULTICAST_DELEGATE_TwoParams(FOnX, int32, float).
#define DECLARE_DELEGATE(Name) using Name = TDelegate<void()>
#define DECLARE_DELEGATE_OneParam(Name, T1) using Name = TDelegate<void(T1)>
#define DECLARE_DELEGATE_TwoParams(Name, T1, T2) using Name = TDelegate<void(T1, T2)>
#define DECLARE_DELEGATE_ThreeParams(Name, T1, T2, T3) using Name = TDelegate<void(T1, T2, T3)>
#define DECLARE_DELEGATE_FourParams(Name, T1, T2, T3, T4) using Name = TDelegate<void(T1, T2, T3, T4)>

#define DECLARE_DELEGATE_RetVal(R, Name) using Name = TDelegate<R()>
#define DECLARE_DELEGATE_RetVal_OneParam(R, Name, T1) using Name = TDelegate<R(T1)>
#define DECLARE_DELEGATE_RetVal_TwoParams(R, Name, T1, T2) using Name = TDelegate<R(T1, T2)>
#define DECLARE_DELEGATE_RetVal_ThreeParams(R, Name, T1, T2, T3) using Name = TDelegate<R(T1, T2, T3)>
#define DECLARE_DELEGATE_RetVal_FourParams(R, Name, T1, T2, T3, T4) using Name = TDelegate<R(T1, T2, T3, T4)>

#define DECLARE_MULTICAST_DELEGATE(Name) using Name = TMulticastDelegate<void()>
#define DECLARE_MULTICAST_DELEGATE_OneParam(Name, T1) using Name = TMulticastDelegate<void(T1)>
#define DECLARE_MULTICAST_DELEGATE_TwoParams(Name, T1, T2) using Name = TMulticastDelegate<void(T1, T2)>
#define DECLARE_MULTICAST_DELEGATE_ThreeParams(Name, T1, T2, T3) using Name = TMulticastDelegate<void(T1, T2, T3)>
#define DECLARE_MULTICAST_DELEGATE_FourParams(Name, T1, T2, T3, T4) using Name = TMulticastDelegate<void(T1, T2, T3, T4)>
