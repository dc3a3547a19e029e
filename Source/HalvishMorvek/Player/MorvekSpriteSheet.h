#pragma once
// The player's sprite sheet (Content/Data/player_sprite.json): the body sheet with its named
// animations and the effects drawn on cards beside it. Property names are the file's keys; an
// absent key keeps the default. Pixel quantities are art pixels; y counts down from a cell's top.

#include "CoreMinimal.h"

#include <vector>

struct FMorvekSpriteAnim
{
    MORVEK_STRUCT(FMorvekSpriteAnim)

    FString Name;                         // matched without regard to case
    int32 Row = 0;                        // cell row from the top
    int32 Col0 = 0;                       // pixels from the row's left edge to the first frame
    int32 Frames = 1;
    std::vector<float> Durations;         // ms per frame; the last entry repeats; empty = 100 ms
    bool Loop = true;
    std::vector<int32> Phases;            // frame counts of consecutive phases
    std::vector<FString> Events;          // raised when playback enters a frame; "" raises nothing
    std::vector<FVector2D> Tips;          // sword tip from the pivot: X forward, Y down

    // Seconds frame I is shown: at least 1 ms.
    [[nodiscard]] float FrameSeconds(int32 I) const;
    // The sum of the frame times.
    [[nodiscard]] float NaturalSeconds() const;
};

struct FMorvekSpriteFx
{
    MORVEK_STRUCT(FMorvekSpriteFx)

    FString Name;
    FString Sheet;                        // object path of the effect's texture
    int32 SheetWidth = 384;
    int32 SheetHeight = 2688;
    int32 CellWidth = 64;
    int32 CellHeight = 64;
    int32 Row = 0;
    int32 Frames = 6;                     // cells from the row's left edge
    float Fps = 14.0f;
    bool Loop = false;
    float AlphaCut = 0.5f;
    float AlphaCover = 0.0f;
    float SelfLight = 1.0f;
};

struct FMorvekSpriteSheet
{
    MORVEK_STRUCT(FMorvekSpriteSheet)

    FString Sheet;                        // object path of the body texture
    int32 SheetWidth = 768;
    int32 SheetHeight = 2000;
    int32 CellWidth = 96;
    int32 CellHeight = 80;
    int32 PivotX = 40;                    // the feet pivot within a cell
    int32 PivotY = 68;
    float CmPerPixel = 4.0f;
    int32 LookCells = 2;                  // kept for the pixel look's cell size
    int32 StandingPixels = 44;
    int32 SwapFrame = 0;                  // frame of "idle" held in the swap pose
    float GroundDropCm = 0.0f;
    float BodyWidth = 14.0f;
    float BodyHeight = 42.0f;
    std::vector<float> SlashBox;          // x, y, width, height
    std::vector<float> DashTrail;         // distance behind, drop below the body's middle
    std::vector<float> DashTrailLoop;
    float DashTrailEvery = 0.05f;
    float ParryAtX = 14.0f;
    std::vector<float> RangedFrom;
    float RunSpeed = 128.0f;              // px/s at which "run" plays at rate 1
    float RunMinSpeed = 12.0f;
    float RunRateMin = 0.6f;
    float RunRateMax = 1.6f;
    float LandAnimSpeed = 220.0f;
    float LandDustSpeed = 150.0f;
    float LandSeconds = 0.16f;
    float WallKickSeconds = 0.33f;
    float PerfectSeconds = 0.27f;
    float RecoverSeconds = 0.23f;
    float DashEndSeconds = 0.09f;
    float HurtSeconds = 0.2f;
    float DeathSeconds = 1.1f;
    float WakeSeconds = 1.6f;
    float GlowAt = 0.59f;
    std::vector<FMorvekSpriteAnim> Animations;
    std::vector<FMorvekSpriteFx> Effects;

    [[nodiscard]] const FMorvekSpriteAnim* FindAnim(const FString& Name) const;
    [[nodiscard]] int32 FindEffect(const FString& Name) const;   // INDEX_NONE when absent
};

// Fills Out from the file's text; false (Out untouched) when it does not convert.
bool ParseSpriteSheet(const FString& Text, FMorvekSpriteSheet& Out, const FString& SourceName = "Data/player_sprite.json");
