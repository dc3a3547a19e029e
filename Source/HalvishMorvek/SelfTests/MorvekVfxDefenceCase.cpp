/*
 * Builds the prefix of an exchange's check sentences, so Guard against "Slam" gives "guard vs
 * Slam"; a value outside the enum reads "take hit".
 */
#include "SelfTests/MorvekVfxDefenceCase.h"

const char* FMorvekVfxDefenceCase::DefenceName(EMorvekVfxDefence Defence)
{
    switch (Defence)
    {
    case EMorvekVfxDefence::PerfectParry: return "perfect parry";
    case EMorvekVfxDefence::Guard: return "guard";
    case EMorvekVfxDefence::TakeHit: return "take hit";
    case EMorvekVfxDefence::Dodge: return "dodge";
    }
    return "take hit";
}

FString FMorvekVfxDefenceCase::GetName() const
{
    return FString(DefenceName(Defence)) + " vs " + Attack;
}
