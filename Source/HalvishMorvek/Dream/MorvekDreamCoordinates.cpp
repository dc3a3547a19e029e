/*
 * Converts dream pixels to world centimetres and snaps world points to the pixel grid, both
 * relative to one shared origin, so the origin must be set before positions are computed.
 */
#include "Dream/MorvekDreamCoordinates.h"

#include <cmath>

namespace
{
FVector& Origin()
{
    static FVector Value = FVector::ZeroVector;
    return Value;
}
}

void SetDreamOrigin(const FVector& InOrigin)
{
    Origin() = InOrigin;
}

FVector GetDreamOrigin()
{
    return Origin();
}

FVector DreamPixelToWorld(float X, float Y, float Depth)
{
    const FVector& O = Origin();
    return FVector(O.X + DreamCmPerPixel * X, O.Y - Depth, O.Z - DreamCmPerPixel * Y);
}

FVector SnapToDreamArtGrid(const FVector& World)
{
    const FVector& O = Origin();
    // Rounds the distance from the origin: with the origin at 1, 8 becomes 9.
    const auto Snap = [](double V, double From) { return From + std::round((V - From) / DreamCmPerPixel) * DreamCmPerPixel; };
    return FVector(Snap(World.X, O.X), World.Y, Snap(World.Z, O.Z));
}
