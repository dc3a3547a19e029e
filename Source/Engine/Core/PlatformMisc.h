#pragma once
// The platform's exit request. A normal request only raises a flag: the engine loop finishes the
// current frame and then shuts down in order. Asking again (every frame) is harmless. A request
// may carry an exit status, which the launcher returns (self-tests: 0 only when all passed).

#include "Core/CoreTypes.h"

class FPlatformMisc
{
public:
    // bForce ends the process at once with exit code 0 (files already written stay; nothing else
    // is finished). Safe from a signal handler when not forced.
    static void RequestExit(bool bForce);
    // The same request carrying the process's exit status (0 success); forced, it exits with it.
    static void RequestExitWithStatus(bool bForce, int32 Status);
    [[nodiscard]] static bool IsExitRequested();
    // The status the launcher returns after the loop: 0 unless a request or SetExitStatus set one.
    static void SetExitStatus(int32 Status);
    [[nodiscard]] static int32 GetExitStatus();
    // Withdraws a normal request and its status (tests that drive the loop more than once).
    static void ClearExitRequest();
};
