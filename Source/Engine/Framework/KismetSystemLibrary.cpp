/*
 * Gives game code a few engine-wide queries and the exit request as thin static calls: nothing is
 * stored here, and each answer comes from FApp, UGameplayStatics or the process's server mode.
 */
#include "Framework/KismetSystemLibrary.h"

#include "Core/App.h"
#include "Framework/EngineGlobals.h"
#include "Framework/GameplayStatics.h"

// All four arguments are discarded, so null pointers change nothing here.
void UKismetSystemLibrary::QuitGame(const UObject* WorldContextObject, AActor* SpecificPlayer, EQuitPreference::Type QuitPreference,
                                    bool bIgnorePlatformRestrictions)
{
    (void)WorldContextObject;
    (void)SpecificPlayer;
    (void)QuitPreference;
    (void)bIgnorePlatformRestrictions;
    FApp::RequestExit();
}

bool UKismetSystemLibrary::IsDedicatedServer(const UObject* WorldContextObject)
{
    (void)WorldContextObject;
    return IsRunningDedicatedServer();
}

bool UKismetSystemLibrary::IsUnattended() { return FApp::IsUnattended(); }

double UKismetSystemLibrary::GetGameTimeInSeconds(const UObject* WorldContextObject)
{
    return UGameplayStatics::GetTimeSeconds(WorldContextObject);
}
