#pragma once
// The platform clock in seconds, double precision, with the conventional offset of 16777216 s
// (2^24) so values are never near zero. Only differences are meaningful.

#include "Core/CoreTypes.h"

class FPlatformTime
{
public:
    // The clock the game reads. In fixed-step mode it is the application clock (it advances by
    // exactly one step per frame and stands still within a frame), so self-tests behave the same
    // on any machine; otherwise it is WallSeconds.
    [[nodiscard]] static double Seconds();
    // The monotonic high-resolution wall clock, whatever the mode: for profiling only.
    [[nodiscard]] static double WallSeconds();
};
