#include "Object/Object.h"

#include "Core/Log.h"
#include "Core/Strings.h"
#include "Object/Class.h"
#include "Object/ObjectArray.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{
// The initializer of the object whose constructor is running; nested NewObject calls inside a
// constructor run after the base UObject constructor has taken its own, so a single slot is enough.
thread_local const FObjectInitializer* PendingInitializer = nullptr;

// Numbers of made names, per class. A freed object's number is handed out again (lowest first),
// so the name table holds no more "Class_N" than the most objects of a class alive at once,
// rather than one more name for every object a long run makes and frees. The numbers given back
// are bits sized as numbers are taken: giving one back, while a scene is being freed, never
// allocates (a growing queue would land in the freed scene's holes and pin them for the run).
struct FNameNumbers
{
    int32 Next = 0;
    int32 FreeCount = 0;
    size_t FirstFreeWord = 0;          // no number is free below this word
    std::vector<uint64_t> FreeBits;    // bit N: number N is free

    int32 Take()
    {
        if (FreeCount == 0)
        {
            const int32 N = Next++;
            if (size_t(N) / 64 >= FreeBits.size())
                FreeBits.resize(size_t(N) / 64 + 1);
            return N;
        }
        while (FreeBits[FirstFreeWord] == 0)
            ++FirstFreeWord;
        uint64_t& Word = FreeBits[FirstFreeWord];
        const int32 Bit = std::countr_zero(Word);
        Word &= Word - 1;
        --FreeCount;
        return int32(FirstFreeWord * 64) + Bit;
    }
    void GiveBack(int32 N)
    {
        if (N < 0 || N >= Next)
            return;
        const size_t WordIndex = size_t(N) / 64;
        const uint64_t Bit = uint64_t(1) << (N % 64);
        if (FreeBits[WordIndex] & Bit)
            return;
        FreeBits[WordIndex] |= Bit;
        ++FreeCount;
        FirstFreeWord = std::min(FirstFreeWord, WordIndex);
    }
};

struct FMadeNames
{
    std::mutex Lock;
    std::unordered_map<const UClass*, FNameNumbers> ByClass;
    // Keyed by address: an object made by another's destructor may take the slot being freed,
    // never the memory.
    std::unordered_map<const UObject*, int32> NumberOf;
};

FMadeNames& MadeNames()
{
    // Never destroyed: objects freed during exit still give their numbers back.
    static FMadeNames* Instance = new FMadeNames;
    return *Instance;
}

int32 TakeNameNumber(const UClass* Class)
{
    FMadeNames& Names = MadeNames();
    std::lock_guard<std::mutex> Guard(Names.Lock);
    return Names.ByClass[Class].Take();
}

void GiveBackNameNumber(const UClass* Class, int32 N)
{
    FMadeNames& Names = MadeNames();
    std::lock_guard<std::mutex> Guard(Names.Lock);
    Names.ByClass[Class].GiveBack(N);
}

void NoteNameNumber(const UObject* Object, int32 N)
{
    FMadeNames& Names = MadeNames();
    std::lock_guard<std::mutex> Guard(Names.Lock);
    Names.NumberOf[Object] = N;
}

void GiveBackNameNumberOf(const UObject* Object, const UClass* Class)
{
    FMadeNames& Names = MadeNames();
    std::lock_guard<std::mutex> Guard(Names.Lock);
    const auto It = Names.NumberOf.find(Object);
    if (It == Names.NumberOf.end())
        return;
    Names.ByClass[Class].GiveBack(It->second);
    Names.NumberOf.erase(It);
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

UObject::~UObject()
{
    GiveBackNameNumberOf(this, Class);
}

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
    int32 NameNumber = INDEX_NONE;
    if (Filled.Name.IsNone())
    {
        NameNumber = TakeNameNumber(Init.Class);
        Filled.Name = FName(Printf("%s_%d", Init.Class->GetName().c_str(), NameNumber));
    }
    const FObjectInitializer* Saved = PendingInitializer;
    PendingInitializer = &Filled;
    UObject* Object = Init.Class->Construct();
    PendingInitializer = Saved;
    if (!Object)
    {
        if (NameNumber != INDEX_NONE)
            GiveBackNameNumber(Init.Class, NameNumber);
        UE_LOG(LogEngine, Error, "Class %s cannot be constructed", Init.Class->GetCppName().c_str());
        return nullptr;
    }
    if (NameNumber != INDEX_NONE)
        NoteNameNumber(Object, NameNumber);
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
