#include "Object/Object.h"

#include "Core/Log.h"
#include "Core/Strings.h"
#include "Object/Class.h"
#include "Object/ObjectArray.h"

#include <algorithm>
#include <unordered_map>

namespace
{
// The initializer of the object whose constructor is running; nested NewObject calls inside a
// constructor run after the base UObject constructor has taken its own, so a single slot is enough.
thread_local const FObjectInitializer* PendingInitializer = nullptr;

FName MakeUniqueName(const UClass* Class)
{
    static std::unordered_map<const UClass*, int32> Counters;
    const int32 N = Counters[Class]++;
    return FName(Printf("%s_%d", Class->GetName().c_str(), N));
}
}

UObject::UObject()
{
    if (const FObjectInitializer* Init = PendingInitializer)
    {
        PendingInitializer = nullptr;
        Outer = Init->Outer;
        Name = Init->Name;
        Class = Init->Class;
        Flags = Init->Flags;
    }
    FUObjectArray::Get().Allocate(this);
    if (Outer)
        Outer->Inners.push_back(this);
}

UObject::~UObject() = default;

bool UObject::IsA(const UClass* SomeBase) const
{
    return Class && Class->IsChildOf(SomeBase);
}

UWorld* UObject::GetWorld() const
{
    return Outer ? Outer->GetWorld() : nullptr;
}

std::vector<UObject*> UObject::GetInners() const
{
    std::vector<UObject*> Out;
    Out.reserve(Inners.size());
    for (UObject* Inner : Inners)
        if (!Inner->IsGarbage())
            Out.push_back(Inner);
    return Out;
}

void UObject::MarkAsGarbage()
{
    if (IsGarbage())
        return;
    BeginDestroy();
    Flags |= RF_Garbage;
    FUObjectArray::Get().MarkGarbage(this);
    for (UObject* Inner : Inners)
        Inner->MarkAsGarbage();
}

FString UObject::GetPathName() const
{
    return Outer ? Outer->GetPathName() + "." + GetName() : GetName();
}

UObject* StaticConstructObject(const FObjectInitializer& Init)
{
    if (!Init.Class)
        return nullptr;
    if (!Init.Class->CanConstruct())
    {
        UE_LOG(LogEngine, Error, "Class %s cannot be constructed", Init.Class->GetCppName().c_str());
        return nullptr;
    }
    FObjectInitializer Filled = Init;
    if (Filled.Name.IsNone())
        Filled.Name = MakeUniqueName(Init.Class);
    const FObjectInitializer* Saved = PendingInitializer;
    PendingInitializer = &Filled;
    UObject* Object = Init.Class->Construct();
    PendingInitializer = Saved;
    if (!Object)
    {
        UE_LOG(LogEngine, Error, "Class %s cannot be constructed", Init.Class->GetCppName().c_str());
        return nullptr;
    }
    Object->PostInitProperties();
    return Object;
}

void CollectGarbage()
{
    FUObjectArray::Get().CollectGarbage();
}

void DestroyAllObjects()
{
    FUObjectArray& Objects = FUObjectArray::Get();
    const auto DestroyRoots = [&Objects](bool bStandalone) {
        std::vector<UObject*> Roots;
        for (int32 I = 0; I < Objects.Num(); ++I)
            if (UObject* Object = Objects.GetObject(I); Object && !Object->GetOuter() && !Object->IsTemplate() &&
                                                        Object->HasAnyFlags(RF_Standalone) == bStandalone)
                Roots.push_back(Object);
        // Oldest marked first: garbage is freed in the reverse order of marking, so the newest root
        // goes first, each after everything it owns.
        std::sort(Roots.begin(), Roots.end(),
                  [](const UObject* A, const UObject* B) { return A->GetSerialNumber() < B->GetSerialNumber(); });
        for (UObject* Root : Roots)
            Root->MarkAsGarbage();
        CollectGarbage();
    };
    // A destructor may still make an object (a class default object asked for the first time, a
    // record written on the way out): go round until the table is empty.
    constexpr int32 MaxRounds = 8;
    CollectGarbage();
    for (int32 Round = 0; Round < MaxRounds && Objects.NumLive() > 0; ++Round)
    {
        DestroyRoots(false);
        DestroyRoots(true);
        for (UClass* Class : UClass::GetAllClasses())
            Class->DestroyDefaultObject();
        CollectGarbage();
    }
    if (Objects.NumLive() > 0)
        UE_LOG(LogEngine, Warning, "%d objects outlived the shutdown", Objects.NumLive());
}

// ---- object table -------------------------------------------------------------------------------

constinit ObjectArrayDetail::FStorage ObjectArrayDetail::GObjectArray;

void FUObjectArray::Allocate(UObject* Object)
{
    int32 Index;
    if (!FreeSlots.empty())
    {
        Index = FreeSlots.back();
        FreeSlots.pop_back();
    }
    else
    {
        Index = int32(Slots.size());
        Slots.emplace_back();
    }
    FSlot& S = Slots[size_t(Index)];
    S.Object = Object;
    S.Serial = NextSerial++;
    S.bGarbage = false;
    Object->Index = Index;
    Object->Serial = S.Serial;
    ++LiveCount;
}

void FUObjectArray::MarkGarbage(UObject* Object)
{
    FSlot& S = Slots[size_t(Object->Index)];
    if (S.bGarbage)
        return;
    S.bGarbage = true;
    --LiveCount;
    PendingFree.push_back(Object);
}

void FUObjectArray::CollectGarbage()
{
    // Destructors may destroy further objects; keep going until nothing is pending.
    while (!PendingFree.empty())
    {
        std::vector<UObject*> Batch;
        Batch.swap(PendingFree);
        // Marking is outer-first, so reverse order frees inners before their outers.
        for (auto It = Batch.rbegin(); It != Batch.rend(); ++It)
        {
            UObject* Object = *It;
            // A non-null outer is still allocated (freeing an outer clears its inners' Outer), so
            // drop this object from its list even when the outer is garbage freed later on.
            if (UObject* Outer = Object->Outer)
            {
                auto& Siblings = Outer->Inners;
                Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), Object), Siblings.end());
            }
            for (UObject* Inner : Object->Inners)
                Inner->Outer = nullptr;
            Object->Inners.clear();
            FSlot& S = Slots[size_t(Object->Index)];
            S.Object = nullptr;
            S.bGarbage = false;
            FreeSlots.push_back(Object->Index);
            delete Object;
        }
    }
}
