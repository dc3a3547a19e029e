/*
 * Default subsystem behaviour: creation is allowed for every outer, and both lifetime hooks do
 * nothing.
 */
#include "Framework/Subsystem.h"

MORVEK_IMPLEMENT_CLASS(USubsystem, CLASS_Abstract) {}

bool USubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    (void)Outer;
    return true;
}

void USubsystem::Initialize(FSubsystemCollectionBase& Collection) { (void)Collection; }

void USubsystem::Deinitialize() {}
