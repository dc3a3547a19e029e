/*
 * Finds the living player, measures a character's capsule with its scale applied and plays a cue
 * where an actor stands. DreamFeetZ rests on the capsule measurement.
 */
#include "Dream/MorvekDreamActorHelpers.h"

#include "Audio/MorvekAudio.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Framework/Components/CapsuleComponent.h"

#include <algorithm>

AMorvekPlayerCharacter* GetLivingDreamPlayer(const UObject* WorldContext)
{
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(WorldContext);
    return Player && !Player->IsDead() ? Player : nullptr;
}

void GetDreamPlayerCapsule(const ACharacter* Character, double& OutRadius, double& OutHalfHeight)
{
    // Cleared first, so the caller reads 0 for both when there is no character or capsule.
    OutRadius = 0.0;
    OutHalfHeight = 0.0;
    const UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
    if (!Capsule)
        return;
    const FVector Scale = Capsule->GetComponentScale();
    OutRadius = Capsule->GetUnscaledCapsuleRadius() * std::min(Scale.X, Scale.Y);
    OutHalfHeight = Capsule->GetUnscaledCapsuleHalfHeight() * Scale.Z;
}

float DreamFeetZ(const ACharacter* Character)
{
    if (!Character)
        return 0.0f;
    double Radius = 0.0, Half = 0.0;
    GetDreamPlayerCapsule(Character, Radius, Half);
    // At Z 100 with a half height of 90 scaled by 1.1, the feet are at 1. Without a capsule Half
    // is 0 and the actor's own Z is returned.
    return float(Character->GetActorLocation().Z - Half);
}

void PlayCueAtActor(const AActor* Actor, FName Cue)
{
    if (!Actor)
        return;
    if (UMorvekAudio* Audio = UMorvekAudio::Get(Actor))
        Audio->PlayCueAtLocation(Actor, Cue, Actor->GetActorLocation());
}
