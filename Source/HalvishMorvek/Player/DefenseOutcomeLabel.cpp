/*
 * Maps each outcome to fixed wording; None, or a value outside the enum, ends at the empty string.
 */
#include "Player/DefenseOutcomeLabel.h"

FString DefenseOutcomeLabel(EDefenseOutcome Outcome)
{
    switch (Outcome)
    {
    case EDefenseOutcome::Perfect: return "PERFECT PARRY";
    case EDefenseOutcome::Guarded: return "GUARDED";
    case EDefenseOutcome::Evaded: return "DODGED";
    case EDefenseOutcome::Hit: return "HIT";
    case EDefenseOutcome::None: break;
    }
    return FString();
}
