/*
 * Links subsystems and their game instance in both directions: a subsystem searches its outers for
 * the instance, and a world-context object leads to the instance, which looks the subsystem up by
 * class.
 */
#include "Framework/GameInstanceSubsystem.h"

#include "Framework/GameInstance.h"
#include "Framework/GameplayStatics.h"

MORVEK_IMPLEMENT_CLASS(UGameInstanceSubsystem, CLASS_Abstract) {}

UGameInstance* UGameInstanceSubsystem::GetGameInstance() const { return GetTypedOuter<UGameInstance>(); }

UGameInstanceSubsystem* GetGameInstanceSubsystemOfClass(const UObject* WorldContextObject, const UClass* Class)
{
    UGameInstance* GameInstance = UGameplayStatics::GetGameInstance(WorldContextObject);
    return GameInstance ? static_cast<UGameInstanceSubsystem*>(GameInstance->GetSubsystemBase(Class)) : nullptr;
}
