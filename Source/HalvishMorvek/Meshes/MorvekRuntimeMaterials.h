#pragma once
// Run-time materials and textures the scenes dress themselves with: dynamic instances of the
// packaged parent materials (effects, tutorial panel and surface), packaged textures named
// "folder/name", picture files named "file:<path under Content>", the CPU mip builder for those
// pictures, the 4 cm art-pixel grid and the star field. Free functions, game thread only.
// Everything answers null when an asset, a file or a texture is missing; callers go on without it.

#include "CoreMinimal.h"

class AActor;
class UInstancedStaticMeshComponent;
class UMaterialInstanceDynamic;
class USceneComponent;
class UTexture;
class UTexture2D;

// The sky of camera-facing glow cards built by AddStarField.
struct FMorvekStarFieldParams
{
    FVector Center = FVector::ZeroVector;   // cm, relative to the parent component
    float RadiusCm = 15000.0f;
    int32 Count = 0;
    int32 Seed = 0;
    float MinPitchDegrees = -70.0f;
    float MaxPitchDegrees = 86.0f;
    float MinSize = 60.0f;                  // cm at a radius of 15000 cm, proportionally larger farther out
    float MaxSize = 210.0f;
    float Brightness = 1.0f;
};

namespace MorvekMaterialPaths
{
inline constexpr const TCHAR* VfxGlow = TEXT("/Game/MorvekDemo/Art/VFX/M_MorvekVfx_Glow.M_MorvekVfx_Glow");
inline constexpr const TCHAR* VfxSoft = TEXT("/Game/MorvekDemo/Art/VFX/M_MorvekVfx_Soft.M_MorvekVfx_Soft");
inline constexpr const TCHAR* PlayerSprite = TEXT("/Game/MorvekDemo/Art/Player2D/M_MorvekPlayer_Sprite.M_MorvekPlayer_Sprite");
}

// "file:<path>" (prefix in any case) -> LoadFileTexture(path); "folder/name" -> the packaged
// texture "/Game/MorvekDemo/Art/Textures/<folder>/<name>.<name>"; null otherwise.
[[nodiscard]] UTexture* LoadTexture(const TCHAR* Path);

// The file for RelativePath ("UI/Dream/x.png") in the first content root that has it (names
// matched without regard to case when needed); empty for a path that is empty, absolute or holds
// "..", or that names nothing.
[[nodiscard]] FString FindPictureFile(const FString& RelativePath);

// A picture file under Content (and the generated content roots), imported once per process while
// its texture lives; the cache key ignores letter case. A path that is empty, absolute or holds
// ".." is refused like a missing file. The texture gets its mip chain (BuildTextureMips).
[[nodiscard]] UTexture2D* LoadFileTexture(const FString& RelativePath);

// Adds the full mip chain (2 x 2 box filter, rounding to nearest) to a run-time BGRA texture with
// a single level whose sides are powers of two, and switches it to trilinear filtering. Any other
// texture is left as it is.
void BuildTextureMips(UTexture2D* Texture);

// An instance of the glow (additive) or soft (translucent) effect material owned by Outer, with
// "Color", "Intensity" and "Opacity" set; null when the material is missing.
[[nodiscard]] UMaterialInstanceDynamic* MakeVfxMaterial(UObject* Outer, const FLinearColor& Color, float Intensity,
                                                        float Opacity, bool bGlow);

// An instance of "/Game/MorvekDemo/Art/Tutorial/<Name>.<Name>" owned by Outer, with "BaseTexture"
// from TexturePath when one is given. Null when the material is missing, or when a texture was
// asked for and does not load (no material rather than an untextured one).
[[nodiscard]] UMaterialInstanceDynamic* MakeTutorialMaterial(UObject* Outer, const TCHAR* Name, const TCHAR* TexturePath);

// The panel material tiled TilesU x TilesV times over the mesh's UVs.
[[nodiscard]] UMaterialInstanceDynamic* MakeTiledPanelMaterial(UObject* Outer, const TCHAR* TexturePath, float TilesU,
                                                               float TilesV, const FLinearColor& Tint, float Roughness);

// A picture panel: the texture shown once, glowing by Glow; without a texture a dark, non-glowing panel.
[[nodiscard]] UMaterialInstanceDynamic* MakePanelMaterial(UObject* Outer, UTexture* Texture, float Glow);

// The surface material: the texture repeated every TileSize cm in world space.
[[nodiscard]] UMaterialInstanceDynamic* MakeSurfaceMaterial(UObject* Outer, const TCHAR* TexturePath, float TileSize,
                                                            const FLinearColor& Tint, float Roughness, float Glow);

// 4: the world size in cm of one pixel of the game's pixel art.
[[nodiscard]] float GetArtPixelCm();

// X and Z rounded to the nearest multiple of 4 cm (halves up); Y (depth) kept.
[[nodiscard]] FVector SnapToArtPixelGrid(const FVector& Location);

// One instanced component of glow cards on a sphere around P.Center, attached to Parent and
// owned by Owner; the same seed always gives the same sky. Null without an owner, a parent, the
// plane mesh or the glow material.
UInstancedStaticMeshComponent* AddStarField(AActor* Owner, USceneComponent* Parent, const FMorvekStarFieldParams& P);
