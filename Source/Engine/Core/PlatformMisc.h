#pragma once
// The platform's exit request. A normal request only raises a flag: the engine loop finishes the
// current frame and then shuts down in order. Asking again (every frame) is harmless.

#include "Core/CoreTypes.h"

class FPlatformMisc
{
public:
    // bForce ends the process at once with exit code 0 (files already written stay; nothing else
    // is finished). Safe from a signal handler when not forced.
    static void RequestExit(bool bForce);
    [[nodiscard]] static bool IsExitRequested();
    // Withdraws a normal request (tests that drive the loop more than once).
    static void ClearExitRequest();
};
