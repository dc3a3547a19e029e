#pragma once
// The game's console variables (all int32, registered at program start) and the one free
// setter of the picture style.

#include "Core/AutoConsoleVariable.h"

extern TAutoConsoleVariable<int32> CVarMorvekMovementProfile;   // "morvek.Movement.Profile"
extern TAutoConsoleVariable<int32> CVarMorvekVfxCameraKick;      // "morvek.Vfx.CameraKick"
extern TAutoConsoleVariable<int32> CVarMorvekPixelLookOnWebArt;  // "morvek.Vfx.PixelLookOnWebArt"
extern TAutoConsoleVariable<int32> CVarMorvekPixelLook;          // "morvek.Vfx.PixelLook"
extern TAutoConsoleVariable<int32> CVarMorvekPixelSnapResolution; // "morvek.Vfx.PixelSnapResolution"
extern TAutoConsoleVariable<int32> CVarMorvekVfxStyle;           // "morvek.Vfx.Style"

// Sets "morvek.Vfx.Style" to Style clamped to 0..3 (0 normal, 1 ink sketch, 2 night blue,
// 3 tape glitch), with the set-by-code priority.
void SetVfxStyle(int32 Style);
