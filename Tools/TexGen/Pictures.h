#pragma once
// The pictures TexGen makes. Surface shaders take U, V in [0, 1) and are periodic in both, so the
// textures they fill repeat without a seam; overlay pictures are drawn whole.

#include "Paint.h"

// Fills a Size x Size picture by evaluating Shader at every pixel centre.
[[nodiscard]] FPicture ShadeTile(int32_t Size, FRgb (*Shader)(float U, float V));

namespace SurfacePictures
{
FRgb DarkWood(float U, float V);
FRgb SeawornStoneTiles(float U, float V);
FRgb ShellFloor(float U, float V);
FRgb FloralJacquard(float U, float V);
FRgb PlankFlooring(float U, float V);
FRgb DarkPaneledWood(float U, float V);
FRgb VioletWallpaper(float U, float V);
FRgb CrabShell(float U, float V);
FRgb Bark(float U, float V);
FRgb Leaves(float U, float V);
FRgb Grass(float U, float V);
FRgb Earth(float U, float V);
}

namespace OverlayPictures
{
// Luminous silk bands the four ribbon knots read, one quarter each (mirrored like the knot).
[[nodiscard]] FPicture Ribbons(int32_t Size);
// A cheering crowd of crabs under warm stage light, 16:9.
[[nodiscard]] FPicture VictoryCrowd(int32_t Width, int32_t Height);
// The menus' pixel-art backdrop: a night sky with stars over a dark sea with a moon path, in a
// few flat bands of colour so it reads as pixel art at whole-number scales.
[[nodiscard]] FPicture NightSea(int32_t Width, int32_t Height);
// The title's painted backdrop without the kit, and the credits card's behind its veil: a
// moonlit night shore, 16:9, darkest at the top where the heading sits.
[[nodiscard]] FPicture TitleShore(int32_t Width, int32_t Height);
}

namespace VoidFramePictures
{
// The void's hanging pictures, 16:9: a seaside at dusk, a moonlit window, a lamp-lit room.
[[nodiscard]] FPicture Seaside(int32_t Width, int32_t Height);
[[nodiscard]] FPicture MoonWindow(int32_t Width, int32_t Height);
[[nodiscard]] FPicture LampRoom(int32_t Width, int32_t Height);
}

namespace ForestPictures
{
// The tutorial stage's painted backdrop behind the set: a misty forest with a bright clearing, 16:9.
[[nodiscard]] FPicture Backdrop(int32_t Width, int32_t Height);
}

namespace WorldPictures
{
enum class EKind
{
    Fantasy,
    Lava,
    Ocean,
    Desert,
    Ice,
};
// The breakout's small worlds as 2:1 maps for the sphere's UVs (U once around, V pole to pole):
// green lands in a blue sea, cracked lava, deep ocean under cloud bands, banded dunes, fractured ice.
[[nodiscard]] FPicture World(EKind Kind, int32_t Width, int32_t Height);
}

namespace AssemblePictures
{
// The tutorial island in the side view's pixel art, for the assemble transition's picture, 16:9.
[[nodiscard]] FPicture TutorialIsland2D(int32_t Width, int32_t Height);
}
