#pragma once
// Engine-wide state the game reads.

#include "Core/CoreTypes.h"

class UGameEngine;

// The running engine; null before start-up and after shutdown.
extern UGameEngine* GEngine;
// Frames completed by the engine loop (advanced after each frame's present).
extern uint64 GFrameCounter;
// This program is never the editor.
inline constexpr bool GIsEditor = false;
// Never a dedicated server: this is a single-player game.
[[nodiscard]] inline constexpr bool IsRunningDedicatedServer() { return false; }
