/*
 * Each tick reads the player's last defence outcome and its age in world time, lets TakeIfDue
 * decide whether that outcome's picture is due, and requests it; Captured carries the memory of
 * pictures already taken from tick to tick.
 */
#include "SelfTests/MorvekOutcomeShots.h"

#include "Player/CombatComponent.h"
#include "Player/DefenseOutcomeLabel.h"
#include "Player/MorvekPlayerCharacter.h"
#include "SelfTests/MorvekSelfTestRun.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekOutcomeShots, CLASS_None) {}

bool UMorvekOutcomeShots::ShouldCreateSubsystem(UObject* Outer) const
{
    return Super::ShouldCreateSubsystem(Outer) && FParse::Param(FCommandLine::Get(), "MorvekOutcomeShots");
}

FString UMorvekOutcomeShots::LabelFor(EDefenseOutcome Outcome)
{
    // A hit has no picture: only the three defences are photographed.
    return Outcome == EDefenseOutcome::Hit ? FString() : DefenseOutcomeLabel(Outcome);
}

bool UMorvekOutcomeShots::TakeIfDue(EDefenseOutcome Outcome, float SecondsSince)
{
    // At an age of 0.30 s it is too early and at 0.53 s too late; 0.40 s passes. A missed window
    // leaves Captured untouched, so a later outcome of the same kind gets another try.
    if (LabelFor(Outcome).empty() || Captured.count(Outcome) || SecondsSince < DelaySeconds || SecondsSince > DelaySeconds + WindowSeconds)
        return false;
    Captured.insert(Outcome);
    return true;
}

void UMorvekOutcomeShots::Tick(float DeltaTime)
{
    Super::Tick(DeltaTime);
    UWorld* World = GetWorld();
    if (!World || !World->IsGameWorld())
        return;
    const AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(World);
    const UCombatComponent* Combat = Player ? Player->Combat.Get() : nullptr;
    if (!Combat)
        return;
    const EDefenseOutcome Outcome = Combat->LastOutcome;
    if (TakeIfDue(Outcome, float(World->GetTimeSeconds()) - Combat->LastOutcomeTime))
        FMorvekSelfTestRun::RequestShot(FMorvekSelfTestRun::SavedPath("OutcomeShots/" + LabelFor(Outcome) + ".png"), true);
}
