/*
 * Defines the console variables with their defaults and help texts, plus a setter for the picture
 * style. They are globals, so each is constructed during static initialisation, before the game's
 * own code runs. The value ranges live in the help texts only; a value typed at the console does
 * not pass through the clamp in SetVfxStyle, so readers should expect numbers outside the range.
 */
#include "Flow/MorvekConsoleVariables.h"

#include "Core/Math/MathUtility.h"

TAutoConsoleVariable<int32> CVarMorvekMovementProfile(
    "morvek.Movement.Profile", 2,
    "Player movement: 0 = Classic 2D (the web version's), 1 = 3D (ours), 2 = Balanced (default). Numbers in "
    "Content/Data/movement_profiles.json.");

TAutoConsoleVariable<int32> CVarMorvekVfxCameraKick(
    "morvek.Vfx.CameraKick", 1, "1 = camera kick on a perfect parry, 0 = off (comfort setting).");

TAutoConsoleVariable<int32> CVarMorvekPixelLookOnWebArt(
    "morvek.Vfx.PixelLookOnWebArt", 0,
    "0 = art that is pixel art already (the web version's art, with its 2D layers and effects) shows clean at its "
    "own pixels, in the side view and in 3D; 1 = the pixel look runs over it too.");

TAutoConsoleVariable<int32> CVarMorvekPixelLook(
    "morvek.Vfx.PixelLook", 1, "1 = pixel-art look in the side view, 0 = off.");

TAutoConsoleVariable<int32> CVarMorvekPixelSnapResolution(
    "morvek.Vfx.PixelSnapResolution", 0,
    "Below 100 % screen percentage (the web build on a slower GPU): round r.ScreenPercentage, in the side view, so "
    "the pixel look's squares fall on whole render pixels and keep an even size on the screen. 0 = leave it, 1 = a "
    "cell of the grid is a whole number of render pixels, 2 = an art pixel of the 2D sprite is (finer).");

TAutoConsoleVariable<int32> CVarMorvekVfxStyle(
    "morvek.Vfx.Style", 0,
    "The look of the whole picture: 0 = normal, 1 = ink sketch, 2 = night blue, 3 = tape glitch. Starts at 0 in "
    "every scene.");

void SetVfxStyle(int32 Style)
{
    // Style 7 becomes 3 and -1 becomes 0. The set-by-code priority tells this change apart from
    // one entered at the console.
    CVarMorvekVfxStyle->Set(FMath::Clamp(Style, 0, 3), ECVF_SetByCode);
}
