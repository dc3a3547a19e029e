#pragma once
// Engine queries and requests the game makes from anywhere.

#include "Core/CoreTypes.h"

class AActor;
class UObject;

namespace EQuitPreference
{
enum Type : uint8
{
    Quit,
    Background,   // treated as Quit: there is no background state on this platform
};
}

class UKismetSystemLibrary
{
public:
    // The platform's normal exit request: the engine loop ends after the current frame.
    // SpecificPlayer (a player controller, may be null) and the platform flag are accepted for
    // the callers' sake; a single-player desktop game has nothing to choose between.
    static void QuitGame(const UObject* WorldContextObject, AActor* SpecificPlayer = nullptr,
                         EQuitPreference::Type QuitPreference = EQuitPreference::Quit, bool bIgnorePlatformRestrictions = false);
    [[nodiscard]] static bool IsDedicatedServer(const UObject* WorldContextObject);
    // True with the -Unattended switch (automated runs: no user present).
    [[nodiscard]] static bool IsUnattended();
    [[nodiscard]] static double GetGameTimeInSeconds(const UObject* WorldContextObject);
};
