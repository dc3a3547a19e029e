/*
 * Keeps the sorted list of reflected classes and answers questions about them: ancestry, lookup by
 * name, interfaces and default objects. RegisterNative fills the list through AddToRegistry, and
 * the searches here walk it in that order.
 */
#include "Object/Class.h"

#include "Core/Strings.h"
#include "Object/Object.h"

#include <algorithm>
#include <mutex>

namespace
{
struct FClassRegistry
{
    std::vector<UClass*> Classes; // kept sorted by C++ name
};

// Built on first use, because static objects in other source files register classes before main,
// in no set order between files.
FClassRegistry& Registry()
{
    static FClassRegistry Instance;
    return Instance;
}

// "AMorvekBoss" -> "MorvekBoss": the engine's class names drop the one-letter type prefix.
FString StripPrefix(const FString& CppName)
{
    // "UObject" becomes "Object", but "Actor" stays whole because its second letter is lower case.
    if (CppName.size() > 1 && (CppName[0] == 'A' || CppName[0] == 'U') && std::isupper((unsigned char)CppName[1]))
        return CppName.substr(1);
    return CppName;
}
}

UClass::UClass(FString InCppName, UClass* InSuper, uint32 InFlags, FFactory InFactory)
    : UStruct(StripPrefix(InCppName)), CppName(std::move(InCppName)), SuperClass(InSuper), Flags(InFlags),
      Factory(InFactory)
{
}

const UStruct* UClass::GetSuperStruct() const { return SuperClass; }

// A class counts as a child of itself; a null Base gives false.
bool UClass::IsChildOf(const UClass* Base) const
{
    for (const UClass* C = this; C; C = C->SuperClass)
        if (C == Base)
            return true;
    return false;
}

UObject* UClass::GetDefaultObject() const
{
    if (!DefaultObject && Factory)
    {
        FObjectInitializer Init;
        Init.Class = const_cast<UClass*>(this);
        Init.Name = FName("Default__" + GetName());
        Init.Flags = RF_ClassDefaultObject;
        DefaultObject = StaticConstructObject(Init);
    }
    return DefaultObject;
}

// The pointer is cleared before the marking, so code run by BeginDestroy cannot be handed the
// dying object.
void UClass::DestroyDefaultObject()
{
    if (UObject* Default = DefaultObject)
    {
        DefaultObject = nullptr;
        Default->MarkAsGarbage();
    }
}

bool UClass::IsImplementedBy(const UObject* Object) const
{
    return InterfaceTest && Object && InterfaceTest(Object);
}

// Tests the default object, building it if needed; a class that cannot have one gives false.
bool UClass::ImplementsInterface(const UClass* Interface) const
{
    return Interface && Interface->IsImplementedBy(GetDefaultObject());
}

void UClass::AddToRegistry(UClass* Class)
{
    auto& Classes = Registry().Classes;
    auto At = std::lower_bound(Classes.begin(), Classes.end(), Class,
                               [](const UClass* A, const UClass* B) { return A->GetCppName() < B->GetCppName(); });
    Classes.insert(At, Class);
}

// Returned by reference: registering a class during iteration would invalidate the iterators.
const std::vector<UClass*>& UClass::GetAllClasses() { return Registry().Classes; }

UClass* UClass::FindClass(std::string_view Name)
{
    for (UClass* C : Registry().Classes)
        if (Str::EqualsIgnoreCase(C->GetCppName(), Name) || Str::EqualsIgnoreCase(C->GetName(), Name))
            return C;
    return nullptr;
}

std::vector<UClass*> GetDerivedClasses(const UClass* Base, bool bIncludeAbstract)
{
    std::vector<UClass*> Out;
    for (UClass* C : UClass::GetAllClasses())
        if (C->IsChildOf(Base) && (bIncludeAbstract || !C->IsAbstract()))
            Out.push_back(C);
    return Out;
}
