#pragma once
// The subsystems of one outer (a game instance or a world), made from every non-abstract class
// derived from the collection's base class, in the fixed class order (dependencies first).

#include "Framework/Subsystem.h"
#include "Object/ObjectPtr.h"

#include <unordered_map>
#include <vector>

class FSubsystemCollectionBase
{
public:
    explicit FSubsystemCollectionBase(UClass* InBaseType) : BaseType(InBaseType) {}
    FSubsystemCollectionBase(const FSubsystemCollectionBase&) = delete;
    FSubsystemCollectionBase& operator=(const FSubsystemCollectionBase&) = delete;

    // Makes and initializes the subsystems for Outer. Once only; call Deinitialize to start over.
    void Initialize(UObject* InOuter);
    // Deinitializes in reverse order of initialization, then marks the subsystems as garbage.
    void Deinitialize();
    [[nodiscard]] bool IsInitialized() const { return Outer != nullptr; }

    // Inside a subsystem's Initialize: makes sure the subsystem of SubsystemClass (derived from
    // this collection's base) is initialized first and returns it; null when it is not made
    // (ShouldCreateSubsystem said no, wrong base, or a dependency cycle).
    USubsystem* InitializeDependency(UClass* SubsystemClass);
    template <class T>
    T* InitializeDependency() { return Cast<T>(InitializeDependency(T::StaticClass())); }

    // The subsystem of exactly this class, or else the first one derived from it.
    [[nodiscard]] USubsystem* GetSubsystemInternal(const UClass* SubsystemClass) const;
    template <class T>
    [[nodiscard]] T* GetSubsystem() const { return static_cast<T*>(GetSubsystemInternal(T::StaticClass())); }

    // Live subsystems in initialization order.
    [[nodiscard]] std::vector<USubsystem*> GetSubsystems() const;

private:
    USubsystem* AddAndInitializeSubsystem(UClass* SubsystemClass);

    UClass* BaseType = nullptr;
    UObject* Outer = nullptr;
    std::vector<TObjectPtr<USubsystem>> Subsystems;   // initialization order
    std::unordered_map<const UClass*, TObjectPtr<USubsystem>> ByClass;
    std::vector<UClass*> Initializing;
    mutable std::unordered_map<const UClass*, TObjectPtr<USubsystem>> LookupCache;
};
