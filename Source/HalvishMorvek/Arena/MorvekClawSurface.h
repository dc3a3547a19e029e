#pragma once
// FMorvekClawSurface: the top of a landed claw as a grid of world points (row after row), each
// with a valid flag; the height query the player stands and the hazards test against.

#include "CoreMinimal.h"

#include <vector>

struct FMorvekClawSurface
{
    int32 Rows = 0;
    int32 Columns = 0;
    std::vector<FVector> Points;   // Rows x Columns, world space
    std::vector<uint8> Valid;

    void Reset(int32 InColumns = 0)
    {
        Rows = 0;
        Columns = InColumns;
        Points.clear();
        Valid.clear();
    }
    [[nodiscard]] bool IsCellFull(int32 R, int32 C) const;
    // The highest height of the grid's triangles over P's x and y (cells cut along the (r, c) to
    // (r+1, c+1) diagonal); false, OutHeight untouched, when none covers P.
    bool SampleHeight(const FVector& P, float& OutHeight) const;
};
