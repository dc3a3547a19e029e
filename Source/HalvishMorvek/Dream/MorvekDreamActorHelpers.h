#pragma once
// Small helpers the dream level's enemies and props share.

#include "CoreMinimal.h"

class AActor;
class ACharacter;
class AMorvekPlayerCharacter;
class UObject;

// Player pawn 0 when it is the player character and alive; else null.
[[nodiscard]] AMorvekPlayerCharacter* GetLivingDreamPlayer(const UObject* WorldContext);
// World Z (cm) of the character's feet: its Z less its scaled capsule half height.
[[nodiscard]] float DreamFeetZ(const ACharacter* Character);
// The cue at the actor's location; nothing without the audio service.
void PlayCueAtActor(const AActor* Actor, FName Cue);
// The player's capsule radius (times the smaller XY scale) and half height (times the Z scale), cm.
void GetDreamPlayerCapsule(const ACharacter* Character, double& OutRadius, double& OutHalfHeight);
