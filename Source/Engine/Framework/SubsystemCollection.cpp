/*
 * Builds, finds and tears down the subsystems of one outer. Initialize walks the classes derived
 * from BaseType, and a subsystem that asks for a dependency from its own Initialize re-enters the
 * same creation path, so the recursion settles the order. That order, kept in Subsystems, drives
 * teardown in reverse and decides which derived subsystem answers a lookup by base class. ByClass
 * holds exact matches, and LookupCache remembers resolved lookups until the set changes.
 */
#include "Framework/SubsystemCollection.h"

#include "Framework/FrameworkLog.h"

#include <algorithm>

void FSubsystemCollectionBase::Initialize(UObject* InOuter)
{
    if (Outer || !InOuter)
        return;
    // Set before the loop, because InitializeDependency refuses to work while Outer is null.
    Outer = InOuter;
    for (UClass* Class : GetDerivedClasses(BaseType))
        AddAndInitializeSubsystem(Class);
}

USubsystem* FSubsystemCollectionBase::AddAndInitializeSubsystem(UClass* SubsystemClass)
{
    if (auto It = ByClass.find(SubsystemClass); It != ByClass.end())
        return It->second.Get();
    // If A asks for B and B asks for A, Initializing holds A and B, so the second request for A
    // gets null; B then finishes and is recorded before A.
    if (std::find(Initializing.begin(), Initializing.end(), SubsystemClass) != Initializing.end())
    {
        UE_LOG(LogFramework, Error, "Subsystem %s depends on itself", SubsystemClass->GetCppName().c_str());
        return nullptr;
    }
    if (!SubsystemClass->IsChildOf(BaseType) || SubsystemClass->IsAbstract())
        return nullptr;
    const USubsystem* Default = SubsystemClass->GetDefaultObject<USubsystem>();
    if (!Default || !Default->ShouldCreateSubsystem(Outer))
        return nullptr;

    USubsystem* Subsystem = NewObject<USubsystem>(Outer, SubsystemClass);
    if (!Subsystem)
        return nullptr;
    Initializing.push_back(SubsystemClass);
    Subsystem->Initialize(*this);
    Initializing.pop_back();
    // Recorded after Initialize, so a subsystem's dependencies come before it in the order.
    ByClass[SubsystemClass] = Subsystem;
    Subsystems.push_back(Subsystem);
    // A base class lookup may have cached a derived subsystem; an exact match added now must win.
    LookupCache.clear();
    return Subsystem;
}

USubsystem* FSubsystemCollectionBase::InitializeDependency(UClass* SubsystemClass)
{
    if (!Outer || !SubsystemClass)
        return nullptr;
    if (!SubsystemClass->IsChildOf(BaseType))
    {
        UE_LOG(LogFramework, Error, "InitializeDependency: %s is not a %s", SubsystemClass->GetCppName().c_str(),
               BaseType->GetCppName().c_str());
        return nullptr;
    }
    return AddAndInitializeSubsystem(SubsystemClass);
}

void FSubsystemCollectionBase::Deinitialize()
{
    // All of these run before the first one is marked as garbage, while the lookup tables are
    // still filled.
    for (auto It = Subsystems.rbegin(); It != Subsystems.rend(); ++It)
        if (USubsystem* S = It->Get())
            S->Deinitialize();
    for (const TObjectPtr<USubsystem>& S : Subsystems)
        if (USubsystem* Live = S.Get())
            Live->MarkAsGarbage();
    Subsystems.clear();
    ByClass.clear();
    LookupCache.clear();
    Outer = nullptr;
}

USubsystem* FSubsystemCollectionBase::GetSubsystemInternal(const UClass* SubsystemClass) const
{
    if (!SubsystemClass)
        return nullptr;
    if (auto It = LookupCache.find(SubsystemClass); It != LookupCache.end())
        if (USubsystem* Cached = It->second.Get())
            return Cached;
    USubsystem* Found = nullptr;
    if (auto It = ByClass.find(SubsystemClass); It != ByClass.end())
        Found = It->second.Get();
    if (!Found)
        for (const TObjectPtr<USubsystem>& S : Subsystems)
            if (USubsystem* Live = S.Get(); Live && Live->IsA(SubsystemClass))
            {
                Found = Live;
                break;
            }
    // Misses are not cached, so a repeated miss walks the list again.
    if (Found)
        LookupCache[SubsystemClass] = Found;
    return Found;
}

std::vector<USubsystem*> FSubsystemCollectionBase::GetSubsystems() const
{
    std::vector<USubsystem*> Out;
    for (const TObjectPtr<USubsystem>& S : Subsystems)
        if (USubsystem* Live = S.Get())
            Out.push_back(Live);
    return Out;
}
