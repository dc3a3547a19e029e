#pragma once
// The flat side-view picture of the arena as Data/arena_2d.json describes it (keys are the field
// names). "Px" values are art pixels; one art pixel is CmPerPixel cm in the world. Columns grow
// to the right (+X), rows downward; world x = 0 is the middle of the deck's two ends and world
// z = 0 the floor row.

#include "CoreMinimal.h"

#include <vector>

struct FMorvekArenaFlatLayerRow
{
    MORVEK_STRUCT(FMorvekArenaFlatLayerRow)

    FString Name;
    FString Role;
    std::vector<FString> Textures;   // one still picture, or animation / lightning frames
    float ScrollX = 1.0f;            // 1 fixed in the world, 0 moves with the eye
    float ScrollY = 1.0f;
    float OriginX = 0.0f;            // top-left corner, picture columns and rows
    float OriginY = 0.0f;
    float Width = 0.0f;              // art pixels
    float Height = 0.0f;
    float RepeatX = 0.0f;            // above 0: covers the whole view that way
    float RepeatY = 0.0f;
    float Fps = 0.0f;                // 0 or less with several textures: frames follow the lightning
    float DepthCm = -100.0f;         // along Y; more negative is farther back
    bool AtViewBottom = false;
};

struct FMorvekArenaFlatAnimRow
{
    MORVEK_STRUCT(FMorvekArenaFlatAnimRow)

    FString Name;
    int32 First = 0;
    int32 Count = 1;
    float Fps = 8.0f;
    bool Loop = false;
};

struct FMorvekArenaFlatSheetRow
{
    MORVEK_STRUCT(FMorvekArenaFlatSheetRow)

    FString Texture;
    FString TextureFlipped;
    int32 SheetWidth = 0;
    int32 SheetHeight = 0;
    int32 FrameWidth = 0;
    int32 FrameHeight = 0;
    int32 AnchorX = 0;               // the column on the sprite's x
    int32 AnchorY = 0;               // the row on the floor
    std::vector<FMorvekArenaFlatAnimRow> Anims;

    // The first animation of that name (without regard to case), or null.
    [[nodiscard]] const FMorvekArenaFlatAnimRow* FindAnim(const char* Name) const;
    // Frame at T seconds into the animation; 0 when missing or empty.
    [[nodiscard]] int32 FrameAt(const char* Name, float T) const;
    // Count / Fps; 0.3 when missing or Fps <= 0.
    [[nodiscard]] float Length(const char* Name) const;
};

struct FMorvekArenaFlatData
{
    MORVEK_STRUCT(FMorvekArenaFlatData)

    bool Mockup = true;
    float CmPerPixel = 4.0f;
    float DeckLeftPx = 400.0f;
    float DeckRightPx = 2000.0f;
    float FloorPx = 352.0f;
    std::vector<FMorvekArenaFlatLayerRow> Layers;
    FMorvekArenaFlatSheetRow Claw;
    std::vector<float> ClawHoldPlatform;   // x0, y, x1 from the frame's anchor
    std::vector<float> ClawDownPlatform;
    float ClawClipBelowFloorPx = 20.0f;
    FMorvekArenaFlatSheetRow Wave;
    float WaveFaceAheadPx = 70.0f;
    float WaveSinkPx = 0.0f;
    FString WaveFrontTexture;
    FString WaveFrontTextureFlipped;
    float WaveFrontSinkPx = 40.0f;
    std::vector<FString> TideTextures;
    float TideWidthPx = 64.0f;
    float TideHeightPx = 256.0f;
    float TideSurfacePx = 4.0f;
    float TideFps = 6.0f;
};
