/*
 * Finds the moment of first contact by looking at the player from the blow's owner, so that the
 * moving box stands still and the player follows a straight path. SecondsAgo tries the older
 * stretch before the newer one, so the earliest contact wins. Each stretch is clipped against the
 * two axes separately, and contact needs both at once.
 */
#include "Dream/MorvekDreamContactTrack.h"

#include <algorithm>
#include <cmath>

namespace
{
// The open range of shares (Enter, Exit) in which A + (B - A)·s lies strictly inside (Lo, Hi).
void ShareRange(double A, double B, double Lo, double Hi, double& Enter, double& Exit)
{
    const double D = B - A;
    if (std::abs(D) < 1e-9)
    {
        // Without movement on this axis the division below is impossible, so the range is
        // everything or empty.
        const bool bInside = Lo < A && A < Hi;
        Enter = bInside ? -1e300 : 1e300;
        Exit = bInside ? 1e300 : -1e300;
        return;
    }
    // Going from -10 to 10 through (0, 5) gives 0.5 and 0.75; going backwards swaps them, hence
    // the min and max.
    const double S1 = (Lo - A) / D, S2 = (Hi - A) / D;
    Enter = std::min(S1, S2);
    Exit = std::max(S1, S2);
}
}

double FMorvekDreamContactTrack::FirstShareInside(const FVector2D& A, const FVector2D& B, const FVector2D& X, const FVector2D& Z)
{
    double EnterX, ExitX, EnterZ, ExitZ;
    ShareRange(A.X, B.X, X.X, X.Y, EnterX, ExitX);
    ShareRange(A.Y, B.Y, Z.X, Z.Y, EnterZ, ExitZ);
    const double Enter = std::max({0.0, EnterX, EnterZ});
    const double Exit = std::min({1.0, ExitX, ExitZ});
    return Enter < Exit ? Enter : -1.0;
}

float FMorvekDreamContactTrack::SecondsAgo(const FSample& End, float Facing, const FVector2D& X, const FVector2D& Z, double LiveSeconds) const
{
    auto Relative = [Facing](const FSample& S) {
        return FVector2D((S.Player.X - S.Owner.X) * Facing, S.Player.Z - S.Owner.Z);
    };
    const FSample* Path[3] = {&Before, &Start, &End};
    for (int I = 0; I < 2; ++I)
    {
        const FSample& From = *Path[I];
        const FSample& To = *Path[I + 1];
        // Skips a stretch whose first sample was never taken or that spans no time.
        if (From.Time < 0.0 || !(To.Time > From.Time))
            continue;
        const double Share = FirstShareInside(Relative(From), Relative(To), X, Z);
        if (Share < 0.0)
            continue;
        const double Ago = End.Time - (From.Time + Share * (To.Time - From.Time));
        return float(std::clamp(Ago, 0.0, std::max(LiveSeconds, 0.0)));
    }
    return 0.0f;
}
