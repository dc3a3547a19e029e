#pragma once
// UClass: the run-time description of a reflected class: its name (the C++ name, "AMorvekBoss",
// and GetName() without the prefix letter, "MorvekBoss"), parent, flags, reflected properties,
// a factory and the class default object (built on first request).
//
// Classes register themselves from static objects (MORVEK_IMPLEMENT_CLASS), so iteration sees
// every class linked into the program. Iteration order is fixed: by C++ name.

#include "Object/ObjectMacros.h"
#include "Object/Struct.h"

#include <functional>
#include <vector>

class UObject;
struct FObjectInitializer;

class UClass : public UStruct
{
public:
    using FFactory = UObject* (*)();

    UClass(FString InCppName, UClass* InSuper, uint32 InFlags, FFactory InFactory);

    [[nodiscard]] const FString& GetCppName() const { return CppName; }
    [[nodiscard]] UClass* GetSuperClass() const { return SuperClass; }
    [[nodiscard]] const UStruct* GetSuperStruct() const override;
    [[nodiscard]] uint32 GetClassFlags() const { return Flags; }
    [[nodiscard]] bool HasAnyClassFlags(uint32 Mask) const { return (Flags & Mask) != 0; }
    // True when the class is marked abstract or cannot be made in C++.
    [[nodiscard]] bool IsAbstract() const { return HasAnyClassFlags(CLASS_Abstract) || !Factory; }

    [[nodiscard]] bool IsChildOf(const UClass* Base) const;
    template <class T>
    [[nodiscard]] bool IsChildOf() const { return IsChildOf(T::StaticClass()); }

    // The class default object, made on first request (even for abstract classes when the C++
    // type can be made). Null only when the C++ type is abstract.
    [[nodiscard]] UObject* GetDefaultObject() const;
    template <class T>
    [[nodiscard]] T* GetDefaultObject() const { return dynamic_cast<T*>(GetDefaultObject()); }
    // Marks the class default object as garbage and forgets it (process end); a later request
    // makes a new one.
    void DestroyDefaultObject();

    // For interface classes: whether Object implements the interface.
    [[nodiscard]] bool IsImplementedBy(const UObject* Object) const;
    // Whether objects of this class implement the interface class Interface.
    [[nodiscard]] bool ImplementsInterface(const UClass* Interface) const;

    // Every registered class, in a fixed order (by C++ name).
    [[nodiscard]] static const std::vector<UClass*>& GetAllClasses();
    // Finds a class by its C++ name or its name without the prefix, without regard to case.
    [[nodiscard]] static UClass* FindClass(std::string_view Name);

    template <class T>
    static UClass* RegisterNative(const char* CppName, uint32 Flags);

    // Used by NewObject: constructs an instance of this class (initializer set up by the caller).
    [[nodiscard]] UObject* Construct() const { return Factory ? Factory() : nullptr; }
    [[nodiscard]] bool CanConstruct() const { return Factory != nullptr; }

    // Interface classes record how to test an object for the C++ interface.
    bool (*InterfaceTest)(const UObject*) = nullptr;

private:
    static void AddToRegistry(UClass* Class);

    FString CppName;
    UClass* SuperClass = nullptr;
    uint32 Flags = 0;
    FFactory Factory = nullptr;
    mutable UObject* DefaultObject = nullptr;
};

template <class T>
class TClassBuilder : public TPropertyBuilder<T, true>
{
public:
    TClassBuilder(UClass& InClass) : TPropertyBuilder<T, true>(InClass), Class(InClass) {}
    [[nodiscard]] UClass& GetClass() const { return Class; }

private:
    UClass& Class;
};

template <class T>
UClass* UClass::RegisterNative(const char* CppName, uint32 Flags)
{
    UClass* Super = nullptr;
    if constexpr (!std::is_same_v<T, UObject>)
        Super = T::Super::StaticClass();
    FFactory Factory = nullptr;
    if constexpr (!std::is_abstract_v<T>)
        Factory = []() -> UObject* { return new T(); };
    UClass* Class = new UClass(CppName, Super, Flags, Factory); // lives for the process
    TClassBuilder<T> Builder(*Class);
    T::DescribeClass(Builder);
    AddToRegistry(Class);
    return Class;
}

// All non-abstract classes that are Base or derive from it, in the fixed class order.
std::vector<UClass*> GetDerivedClasses(const UClass* Base, bool bIncludeAbstract = false);
