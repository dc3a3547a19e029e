/*
 * Answers how high a landed claw's top lies under a point. SampleHeight walks every grid cell,
 * IsCellFull lets through those with four valid corners, and TriangleHeight tests the point
 * against both halves of the cell. The highest hit wins, so where parts of the grid overlap the
 * upper one counts. Nothing is cached: each query costs a pass over the whole grid.
 */
#include "Arena/MorvekClawSurface.h"

#include <cmath>

namespace
{
// Blended z of triangle ABC at P (x and y only); false outside it or for a degenerate triangle.
bool TriangleHeight(const FVector& A, const FVector& B, const FVector& C, const FVector& P, double& OutZ)
{
    // Twice the signed area seen from above, so a vertical triangle counts as degenerate too.
    const double Det = (B.Y - C.Y) * (A.X - C.X) + (C.X - B.X) * (A.Y - C.Y);
    if (std::abs(Det) < 1e-6)
        return false;
    const double Wa = ((B.Y - C.Y) * (P.X - C.X) + (C.X - B.X) * (P.Y - C.Y)) / Det;
    const double Wb = ((C.Y - A.Y) * (P.X - C.X) + (A.X - C.X) * (P.Y - C.Y)) / Det;
    const double Wc = 1.0 - Wa - Wb;
    // The small slack lets a point on a shared edge hit despite rounding, so no gap opens between
    // neighbouring triangles.
    if (Wa < -0.0001 || Wb < -0.0001 || Wc < -0.0001)
        return false;
    OutZ = Wa * A.Z + Wb * B.Z + Wc * C.Z;
    return true;
}
}

bool FMorvekClawSurface::IsCellFull(int32 R, int32 C) const
{
    if (R < 0 || C < 0 || R + 1 >= Rows || C + 1 >= Columns)
        return false;
    auto V = [&](int32 Row, int32 Col) { return Valid[size_t(Row * Columns + Col)] != 0; };
    return V(R, C) && V(R + 1, C) && V(R + 1, C + 1) && V(R, C + 1);
}

bool FMorvekClawSurface::SampleHeight(const FVector& P, float& OutHeight) const
{
    // Both vectors are indexed unchecked below, so their sizes must cover Rows x Columns.
    if (Rows < 2 || Columns < 2 || Points.size() < size_t(Rows * Columns) || Valid.size() < Points.size())
        return false;
    bool bFound = false;
    double Best = 0.0;
    auto At = [&](int32 Row, int32 Col) -> const FVector& { return Points[size_t(Row * Columns + Col)]; };
    for (int32 R = 0; R + 1 < Rows; ++R)
        for (int32 C = 0; C + 1 < Columns; ++C)
        {
            if (!IsCellFull(R, C))
                continue;
            double Z;
            if (TriangleHeight(At(R, C), At(R + 1, C), At(R + 1, C + 1), P, Z) && (!bFound || Z > Best))
            {
                Best = Z;
                bFound = true;
            }
            if (TriangleHeight(At(R, C), At(R, C + 1), At(R + 1, C + 1), P, Z) && (!bFound || Z > Best))
            {
                Best = Z;
                bFound = true;
            }
        }
    if (bFound)
        OutHeight = float(Best);
    return bFound;
}
