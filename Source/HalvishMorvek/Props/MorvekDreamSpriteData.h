#pragma once
// The pixel-sprite catalog (Content/Data/dream_sprites.json): sheets of frames with their clips,
// named rectangles and glint points, read once per process. Property names are the file's keys;
// a key that is absent keeps the default below. Sheet pixels count x right and y down from the
// sheet's top-left corner.

#include "CoreMinimal.h"

#include <vector>

struct FMorvekDreamClipEvent
{
    MORVEK_STRUCT(FMorvekDreamClipEvent)

    int32 Frame = 0;
    FString Name;
};

struct FMorvekDreamClip
{
    MORVEK_STRUCT(FMorvekDreamClip)

    FString Name;
    int32 Row = 0;                        // sheet row of the clip, in frames
    int32 Col0 = 0;                       // left edge of the first frame, in sheet pixels
    std::vector<float> DurationsMs;       // one per frame; below 1 counts as 1
    bool Loop = true;
    std::vector<FMorvekDreamClipEvent> Events;
    std::vector<int32> Phases;            // frames per consecutive phase (windups driven from outside)

    [[nodiscard]] int32 NumFrames() const { return int32(DurationsMs.size()); }
};

struct FMorvekDreamRect
{
    MORVEK_STRUCT(FMorvekDreamRect)

    FString Name;
    FString Clip;                         // empty: any clip
    int32 Frame = -1;                     // below 0: any frame
    std::vector<int32> Rect;              // x, y, width, height in sheet pixels; other counts are ignored
};

struct FMorvekDreamSheet
{
    MORVEK_STRUCT(FMorvekDreamSheet)

    FString Name;                         // looked up without regard to case
    FString Texture;                      // object path of the sheet texture
    int32 SheetWidth = 0;
    int32 SheetHeight = 0;
    int32 FrameWidth = 32;
    int32 FrameHeight = 32;
    int32 PivotX = 0;                     // the frame pixel on the owner's anchor, from the frame's left
    int32 PivotY = 0;                     // ... and from its top
    std::vector<FMorvekDreamClip> Clips;
    std::vector<FMorvekDreamRect> Rects;

    // The first clip of that name (ignoring case); null when absent.
    [[nodiscard]] const FMorvekDreamClip* FindClip(FName Clip) const;
    [[nodiscard]] int32 FindClipIndex(FName Clip) const;
    // The best rect named Name for that clip and frame: one for any clip ranks 0, one for the clip
    // 1, one for the clip and exactly that frame 2; the first of the highest rank wins.
    // Out = (x, y, x + width, y + height).
    bool FindRect(FName Name, FName Clip, int32 Frame, FIntRect& Out) const;
};

struct FMorvekDreamGlint
{
    MORVEK_STRUCT(FMorvekDreamGlint)

    FString Sheet;
    int32 X = 0;
    int32 Y = 0;
};

struct FMorvekDreamSpriteData
{
    MORVEK_STRUCT(FMorvekDreamSpriteData)

    std::vector<FMorvekDreamGlint> Glints;
    std::vector<FMorvekDreamSheet> Sheets;

    // Index of the first sheet of that name (ignoring case), or INDEX_NONE.
    [[nodiscard]] int32 FindSheetIndex(FName Sheet) const;
};

// The process-wide catalog, read from the file on the first call; missing or malformed: empty.
[[nodiscard]] const FMorvekDreamSpriteData& GetDreamSpriteCatalog();
// Replaces the catalog (tools and tests); the file is not read afterwards.
void SetDreamSpriteCatalog(FMorvekDreamSpriteData Data);
// Forgets the catalog: the next call reads the file again.
void ResetDreamSpriteCatalog();
// Converts the file's text; false (Out untouched) when it is not a valid catalog.
bool ParseDreamSpriteCatalog(const FString& Text, FMorvekDreamSpriteData& Out, const FString& SourceName = "Data/dream_sprites.json");

// The first glint on that sheet; false when the catalog has none.
bool FindDreamSpriteGlint(FName Sheet, FIntPoint& OutPixel);
inline bool FindDreamGlint(FName Sheet, FIntPoint& OutPixel) { return FindDreamSpriteGlint(Sheet, OutPixel); }

// Seconds of one frame (at least 1 ms) and of the whole clip.
[[nodiscard]] float GetDreamFrameSeconds(const FMorvekDreamClip& Clip, int32 Frame);
[[nodiscard]] float GetDreamClipSeconds(const FMorvekDreamClip& Clip);
