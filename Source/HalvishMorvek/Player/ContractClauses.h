#pragma once
// The contract's three process-wide clause flags (1 = in force, 0 = struck out), flipped by the
// contract screen after a death and never saved. Every process starts with I and II in force and
// III struck out:
//   0  CLAUSE I   GHOST WOUNDS       blows leave ghost health; struck: every loss lasts, max health +20 %
//   1  CLAUSE II  THE UNTOUCHED STEP a dash evades blows;      struck: no dash evasion, max health +15 %
//   2  CLAUSE III THE THORNED STEP   the dash strikes and costs some recoverable health
// Game thread only.

#include "CoreMinimal.h"

// The first of the three flags.
[[nodiscard]] uint8* GetClauseFlags();
// One flag: 0 or less clause I, 1 clause II, 2 or more clause III.
[[nodiscard]] uint8* GetClauseFlag(int32 Clause);
// Percent added to the maximum health while the clause is struck out: 20, 15, else 0.
[[nodiscard]] int32 GetClauseHealthBonus(int32 Clause);
// 1 + the bonuses of the struck clauses I and II (1.35 with both struck).
[[nodiscard]] float GetMaxHealthScale();
