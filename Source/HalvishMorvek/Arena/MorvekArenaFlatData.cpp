/*
 * Registers the flat side-view records' fields by name for the reflected-structure system and
 * works out sprite-sheet timing. FrameAt and Length both look the animation up through FindAnim
 * and fall back to fixed values when the sheet has no such name, so a missing animation does not
 * stop the caller.
 */
#include "Arena/MorvekArenaFlatData.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_STRUCT(FMorvekArenaFlatLayerRow)
{
    MORVEK_PROPERTY(Name);
    MORVEK_PROPERTY(Role);
    MORVEK_PROPERTY(Textures);
    MORVEK_PROPERTY(ScrollX);
    MORVEK_PROPERTY(ScrollY);
    MORVEK_PROPERTY(OriginX);
    MORVEK_PROPERTY(OriginY);
    MORVEK_PROPERTY(Width);
    MORVEK_PROPERTY(Height);
    MORVEK_PROPERTY(RepeatX);
    MORVEK_PROPERTY(RepeatY);
    MORVEK_PROPERTY(Fps);
    MORVEK_PROPERTY(DepthCm);
    MORVEK_PROPERTY(AtViewBottom);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekArenaFlatAnimRow)
{
    MORVEK_PROPERTY(Name);
    MORVEK_PROPERTY(First);
    MORVEK_PROPERTY(Count);
    MORVEK_PROPERTY(Fps);
    MORVEK_PROPERTY(Loop);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekArenaFlatSheetRow)
{
    MORVEK_PROPERTY(Texture);
    MORVEK_PROPERTY(TextureFlipped);
    MORVEK_PROPERTY(SheetWidth);
    MORVEK_PROPERTY(SheetHeight);
    MORVEK_PROPERTY(FrameWidth);
    MORVEK_PROPERTY(FrameHeight);
    MORVEK_PROPERTY(AnchorX);
    MORVEK_PROPERTY(AnchorY);
    MORVEK_PROPERTY(Anims);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekArenaFlatData)
{
    MORVEK_PROPERTY(Mockup);
    MORVEK_PROPERTY(CmPerPixel);
    MORVEK_PROPERTY(DeckLeftPx);
    MORVEK_PROPERTY(DeckRightPx);
    MORVEK_PROPERTY(FloorPx);
    MORVEK_PROPERTY(Layers);
    MORVEK_PROPERTY(Claw);
    MORVEK_PROPERTY(ClawHoldPlatform);
    MORVEK_PROPERTY(ClawDownPlatform);
    MORVEK_PROPERTY(ClawClipBelowFloorPx);
    MORVEK_PROPERTY(Wave);
    MORVEK_PROPERTY(WaveFaceAheadPx);
    MORVEK_PROPERTY(WaveSinkPx);
    MORVEK_PROPERTY(WaveFrontTexture);
    MORVEK_PROPERTY(WaveFrontTextureFlipped);
    MORVEK_PROPERTY(WaveFrontSinkPx);
    MORVEK_PROPERTY(TideTextures);
    MORVEK_PROPERTY(TideWidthPx);
    MORVEK_PROPERTY(TideHeightPx);
    MORVEK_PROPERTY(TideSurfacePx);
    MORVEK_PROPERTY(TideFps);
}

const FMorvekArenaFlatAnimRow* FMorvekArenaFlatSheetRow::FindAnim(const char* Name) const
{
    for (const FMorvekArenaFlatAnimRow& A : Anims)
        if (Str::EqualsIgnoreCase(A.Name, Name))
            return &A;
    return nullptr;
}

int32 FMorvekArenaFlatSheetRow::FrameAt(const char* Name, float T) const
{
    const FMorvekArenaFlatAnimRow* A = FindAnim(Name);
    // A Count below 1 has to leave here, because K % 0 is undefined.
    if (!A || A->Count < 1)
        return 0;
    int32 K = int32(std::floor(std::max(T, 0.0f) * A->Fps));
    // A looping animation wraps, any other stays on its last frame. With First 8, Count 4 and Fps
    // 10, T = 0.65 gives K = 6: frame 10 when looping, frame 11 when not.
    K = A->Loop ? K % A->Count : std::min(K, A->Count - 1);
    // A negative Fps makes K negative, so it is raised to 0 and the first frame stays up.
    return std::max(A->First + std::max(K, 0), 0);
}

float FMorvekArenaFlatSheetRow::Length(const char* Name) const
{
    const FMorvekArenaFlatAnimRow* A = FindAnim(Name);
    // Six frames at Fps 8 last 0.75 s. The Fps test also keeps the division away from zero.
    return (A && A->Fps > 0.0f) ? float(A->Count) / A->Fps : 0.3f;
}
