/*
 * Decides which worlds get a subsystem and finds one from a context object. Creation needs an
 * outer that is a world whose type passes the virtual DoesSupportWorldType.
 */
#include "Framework/WorldSubsystem.h"

#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UWorldSubsystem, CLASS_Abstract) {}

bool UWorldSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    const UWorld* World = Cast<UWorld>(Outer);
    return World && DoesSupportWorldType(World->WorldType);
}

bool UWorldSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
}

UWorld* UWorldSubsystem::GetWorld() const { return GetTypedOuter<UWorld>(); }

UWorldSubsystem* GetWorldSubsystemOfClass(const UObject* WorldContextObject, const UClass* Class)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    // The static_cast checks nothing, so Class must derive from UWorldSubsystem.
    return World ? static_cast<UWorldSubsystem*>(World->GetSubsystemBase(Class)) : nullptr;
}
