#pragma once
// DefenseOutcomeLabel: the display text of a defence outcome: "PERFECT PARRY", "GUARDED", "DODGED",
// "HIT", and the empty text for None.

#include "CoreMinimal.h"
#include "Player/DefenseOutcome.h"

[[nodiscard]] FString DefenseOutcomeLabel(EDefenseOutcome Outcome);
