#pragma once
// The boss's 2D sprite data: Content/Data/boss_sprite.json (drawing settings, state animations,
// attack step lists, prop sheets and leg tuning) and Content/Data/boss_sprite_frames.json (sheet
// pages and every animation's cells and points), read once per process into one shared cache.
//
// Property names are the files' keys; an absent key keeps the default. Pixel quantities are sheet
// pixels, one of them CmPerPixel cm in the world; frame coordinates run x toward her facing and y
// down. Map keys and animation names compare without regard to case. Game thread only.

#include "CoreMinimal.h"
#include "Player/AttackTiming.h"

#include <map>
#include <vector>

struct FMorvekBossSpriteStep
{
    MORVEK_STRUCT(FMorvekBossSpriteStep)

    FString Anim;                         // a name that exists nowhere shows "idle"
    FString To;                           // time expression of the step's end; empty: the segment's end
    FString Strike;                       // time expression of the strike frame's moment; empty: none
    int32 StrikeFrame = -1;               // < 0: StrikeFrames of Anim (0 when absent, or with Frames)
    bool Loop = false;                    // loop instead of stretching over the step
    std::vector<int32> Frames;            // explicit frame list; empty plays the animation's own
    float Fps = 0.0f;                     // looping rate; 0 uses the animation's timing
    float Lift = -1.0f;                   // px the body rises to, eased in; < 0 keeps the last lift
};

struct FMorvekBossSpriteAttack
{
    MORVEK_STRUCT(FMorvekBossSpriteAttack)

    FString Source;                       // the source label; empty reads "own"
    FString Web;                          // a reference text; not read
    std::vector<FMorvekBossSpriteStep> Steps;   // in time order; empty counts as absent
};

struct FMorvekBossSpriteProp
{
    MORVEK_STRUCT(FMorvekBossSpriteProp)

    FString Sheet;                        // object path; empty: not drawn
    int32 SheetWidth = 0;                 // informational
    int32 SheetHeight = 0;
    int32 CellWidth = 0;                  // 0 draws nothing
    int32 CellHeight = 0;
    int32 AnchorX = 0;                    // the point of a cell placed at the prop's position
    int32 AnchorY = 0;
    std::map<FString, int32, FAttackEventKeyLess> Rows;     // row name -> row index (down the sheet)
    std::map<FString, int32, FAttackEventKeyLess> Frames;   // row name -> frames across (missing: 1)
    float Fps = 24.0f;

    // The row's index, or INDEX_NONE.
    [[nodiscard]] int32 FindRow(const FString& Name) const;
    // Frames of the row, at least 1.
    [[nodiscard]] int32 CountFrames(const FString& Name) const;
};

struct FMorvekBossSpriteData
{
    MORVEK_STRUCT(FMorvekBossSpriteData)

    float CmPerPixel = 4.0f;
    float TowardCamera = 30.0f;           // cm every card is pulled toward the camera (same apparent size)
    float SelfLight = 0.0f;
    float HitFlashSeconds = 0.09f;
    float HitFlash = 0.85f;
    float FlinchPx = 10.0f;
    std::map<FString, FString, FAttackEventKeyLess> Base;       // state key -> animation
    std::map<FString, FString, FAttackEventKeyLess> BaseLegs;   // the same while her legs are out
    std::map<FString, int32, FAttackEventKeyLess> StrikeFrames; // animation -> strike frame
    std::map<FString, FMorvekBossSpriteAttack, FAttackEventKeyLess> Attacks;   // attack id -> steps
    FMorvekBossSpriteProp Axe;            // row "spin"
    FMorvekBossSpriteProp Umbrella;       // rows "spin_tip", "dome_spin"
    FMorvekBossSpriteProp Leg;            // rows "thigh", "thigh_far", "shin", "shin_far" (+ "_l")
    float LegHipX = 5.0f;
    float LegHipStepX = 3.0f;
    float LegHipY = 38.0f;
    float LegRestX = 38.0f;
    float LegRestStepX = 18.0f;
    float LegUpper = 52.0f;
    float LegLower = 70.0f;
    int32 LegsPerSide = 4;                // used clamped to 1..6

    // The CmPerPixel the drawing uses: 4 unless the file gives a positive one.
    [[nodiscard]] float GetCmPerPixel() const { return CmPerPixel > 0.0f ? CmPerPixel : 4.0f; }
};

struct FMorvekBossSpriteCell
{
    MORVEK_STRUCT(FMorvekBossSpriteCell)

    int32 Page = -1;                      // index into Pages; outside the loaded pages: not drawn
    int32 X = 0;                          // the picture's rectangle on the page, texels
    int32 Y = 0;
    int32 W = 0;
    int32 H = 0;
    int32 OffX = 0;                       // the picture's top left in the frame canvas
    int32 OffY = 0;
};

struct FMorvekBossSpritePoints
{
    MORVEK_STRUCT(FMorvekBossSpritePoints)

    // Each point is [x, y] px from the anchor (x toward the facing, y down); fewer than two
    // numbers: absent. The game reads AxeF and HandF; the rest are carried for tools.
    std::vector<float> AxeF;
    std::vector<float> AxeB;
    std::vector<float> HandF;
    std::vector<float> HandB;
    std::vector<float> Canopy;
    std::vector<float> UmbGrip;
    float UmbRot = 0.0f;

    [[nodiscard]] bool HasWeapon() const { return AxeF.size() >= 2 && HandF.size() >= 2; }
};

struct FMorvekBossSpriteAnim
{
    MORVEK_STRUCT(FMorvekBossSpriteAnim)

    FString Name;
    int32 Frames = 1;                     // taken as at least 1
    float Fps = 8.0f;                     // taken as at least 0.1
    bool Loop = false;
    std::vector<float> Durations;         // s per frame; frames past its end last 1 / Fps
    std::vector<int32> KeyFrames;         // informational
    FString Source;                       // "custom": drawn in umbrella poses that hide the figure
    bool HasLegs = false;                 // the pictures hold her legs: no procedural legs, no lift
    int32 AnchorX = 162;                  // her feet in the frame canvas
    int32 AnchorY = 238;
    std::vector<FMorvekBossSpritePoints> Points;   // per frame
    std::vector<FMorvekBossSpriteCell> Cells;      // per frame; a frame without one is not drawn

    // max(Frames, 1).
    [[nodiscard]] int32 CountFrames() const { return Frames > 1 ? Frames : 1; }
    // Seconds frame I lasts: its Durations entry (negative taken as 0), else 1 / max(Fps, 0.1).
    [[nodiscard]] float FrameSeconds(int32 I) const;
    // The frame shown Time s in at Speed (at least 0.01); looping wraps by the frames' total.
    [[nodiscard]] int32 FrameAt(float Time, bool bLoop, float Speed) const;
};

struct FMorvekBossSpriteFrames
{
    MORVEK_STRUCT(FMorvekBossSpriteFrames)

    int32 FrameW = 352;                   // the nominal frame canvas
    int32 FrameH = 256;
    std::vector<FString> Pages;           // object paths of the sheet pages
    std::vector<int32> PageWidths;        // informational
    std::vector<int32> PageHeights;
    std::vector<FMorvekBossSpriteAnim> Animations;
};

struct FMorvekBossSpriteCache
{
    bool bLoadTried = false;
    bool bValid = false;
    FMorvekBossSpriteData Data;
    FMorvekBossSpriteFrames Frames;
    std::map<FString, int32, FAttackEventKeyLess> AnimIndex;   // name -> index in Frames.Animations
    std::map<FString, FMorvekBossSpriteAttack, FAttackEventKeyLess> GeneratedAttacks;
    // The attack data's LoadCount the generated lists were made from; a reload drops them.
    int32 AttackDataLoadCount = -1;
};

// The process-wide cache, created empty on first use.
[[nodiscard]] FMorvekBossSpriteCache& GetBossSpriteCache();
// Loads the cache once per process: both files, then valid when there is an animation, a page
// and an "idle". A file that is missing or does not convert logs a warning naming it and leaves
// the cache not valid (the boss keeps her 3D figure in the side view).
void LoadBossSpriteData();
// The same from the two files' texts (tests), replacing whatever was loaded. False when not valid.
bool LoadBossSpriteDataFromText(const FString& DataText, const FString& FramesText);
// The animation of that name, or null. Reads the cache as loaded.
[[nodiscard]] const FMorvekBossSpriteAnim* FindBossSpriteAnim(const FString& Name);
// Seconds on the row's clock for a time expression ("start", "end", "lock", "tail:F", "hitN",
// a number, each with an optional trailing +/- offset). Empty or unknown: FallbackSeconds.
[[nodiscard]] float ParseSpriteTime(const FString& Text, const FAttackTiming& Row, float EndSeconds, float FallbackSeconds);
// The source label of the step list animating the row: the file's entry ("own" when it has no
// label), else "fallback".
[[nodiscard]] FString GetBossSpriteAttackSource(const FAttackTiming& Row);
// The Attacks entry with steps for the id, or null.
[[nodiscard]] const FMorvekBossSpriteAttack* FindBossSpriteAttack(const FString& AttackID);
