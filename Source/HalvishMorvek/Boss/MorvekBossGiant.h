#pragma once
// AMorvekBossGiant: the boss's giant form. For now a stand-in that is never shown: the boss and
// the fight subsystem set it up and warm it, and it answers that it is hidden.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

class AMorvekBoss;

class AMorvekBossGiant : public AActor
{
    MORVEK_CLASS(AMorvekBossGiant, AActor)
public:
    AMorvekBossGiant();

    TWeakObjectPtr<AMorvekBoss> Boss;
    FString FormName;
    int32 WarmCount = 0;
    bool bShown = false;
    bool bStaggered = false;      // shrinking back into the boss
    bool bDissolving = false;     // the dining room dissolves away

    // Takes the boss and the form to show ("Mother", ...).
    void SetupForm(AMorvekBoss* InBoss, const FString& Form);
    // Would stand a hidden copy of the named world below the giant; counts the request.
    void WarmDiningWorld(const FString& World);
    [[nodiscard]] bool IsShown() const { return false; }
};
