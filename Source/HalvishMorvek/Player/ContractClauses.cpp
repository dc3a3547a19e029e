/*
 * Callers get writable pointers into one shared array, and the health scale is recomputed from it
 * per call.
 */
#include "Player/ContractClauses.h"

namespace
{
uint8 ClauseFlags[3] = {1, 1, 0};
}

uint8* GetClauseFlags()
{
    return ClauseFlags;
}

uint8* GetClauseFlag(int32 Clause)
{
    // Clamping keeps the pointer inside the array: -3 gives entry 0, 7 gives entry 2.
    return &ClauseFlags[Clause <= 0 ? 0 : (Clause >= 2 ? 2 : Clause)];
}

int32 GetClauseHealthBonus(int32 Clause)
{
    return Clause == 0 ? 20 : (Clause == 1 ? 15 : 0);
}

float GetMaxHealthScale()
{
    int32 Percent = 0;
    // Clause 2 is left out because its bonus is 0.
    for (int32 Clause = 0; Clause < 2; ++Clause)
        if (*GetClauseFlag(Clause) == 0)
            Percent += GetClauseHealthBonus(Clause);
    return 1.0f + float(Percent) * 0.01f;
}
