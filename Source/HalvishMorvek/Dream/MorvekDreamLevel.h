#pragma once
// FMorvekDreamLevel: the dream level as read from Content/Data/dream_tutorial.json, and the
// plain records it is made of. Positions are dream pixels (4 cm, y downward) unless a name says
// tiles; see Dream/MorvekDreamCoordinates.h for the way into world space.
//
// Reading never throws and never logs: Parse says whether the level is usable and, when it is
// not, why (the scene logs that one line). Members of the wrong JSON type leave their defaults.

#include "CoreMinimal.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Vector2D.h"
#include "Json/Json.h"
#include "Object/ObjectPtr.h"

#include <map>
#include <unordered_map>
#include <vector>

class UMaterialInstanceDynamic;
class UStaticMeshComponent;

DECLARE_LOG_CATEGORY_EXTERN(LogMorvekDream);

// A rectangle of dream pixels; bValid says whether the file gave it.
struct FMorvekDreamBox
{
    FVector2D Min = FVector2D::ZeroVector;
    FVector2D Max = FVector2D::ZeroVector;
    bool bValid = false;
};

struct FMorvekDreamSection
{
    FName Id;
    int32 X0Tiles = 0;   // holds the columns X0Tiles <= x / TilePx < X1Tiles
    int32 X1Tiles = 0;
    FMorvekDreamBox CameraBoxPx;
    float OffsetYPx = -24.0f;   // added to the camera's height target
};

struct FMorvekDreamCheckpoint
{
    FName Id;
    float AtTiles = 0.0f;   // reached when the player's x passes AtTiles x TilePx
    FVector2D PositionPx = FVector2D::ZeroVector;
};

struct FMorvekDreamSignEntry
{
    FName Id;
    int32 Order = 0;   // lower is said first
    FVector2D PositionPx = FVector2D::ZeroVector;
    float RadiusPx = 150.0f;
    bool bStart = false;
    bool bShowAlways = false;
    FName VariantOf;   // set: takes no part in lessons
    FString Text;
    FString Sub;
    bool bSaid = false;
    bool bTriggered = false;
};

struct FMorvekDreamPit
{
    FName Id;
    FMorvekDreamBox BoxPx;
    FVector2D RespawnPx = FVector2D::ZeroVector;
};

struct FMorvekDreamFillRange
{
    int32 X0 = 0;   // columns X0 up to, not including, X1
    int32 X1 = 0;
    int32 TopIndex = 0;
    int32 SideIndex = 0;
};

struct FMorvekDreamForegroundPiece
{
    float Parallax = 1.0f;   // 1 stays fixed in the level
    FVector2D AnchorPx = FVector2D::ZeroVector;   // camera position at which it stands where drawn
    FMorvekDreamBox BoxPx;
    float AtlasU = 0.0f;   // left edge in the foreground picture, px
    TObjectPtr<UStaticMeshComponent> Plane;   // set by the build
    TObjectPtr<UMaterialInstanceDynamic> Material;
};

// A background picture: a zone record (zone mode) or one layer of a cave zone (cave mode).
struct FMorvekDreamBackgroundLayer
{
    FName Id;
    std::vector<FName> Sections;
    float TopWy = 0.0f;
    float CutX = -1.0f;
    bool bHasEnter = false;
    float EnterX0 = 0.0f;
    float EnterY = 0.0f;
    FLinearColor Lift = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    bool bHasLift = false;
    float AnchorX = 0.0f;
    float AnchorY = 0.0f;
    float CamX0 = 0.0f;
    float CamX1 = 0.0f;
    float CamY0 = 0.0f;
    float CamY1 = 0.0f;
    float MidX = 0.0f;
    float MidY = 0.0f;
    FVector2D SizePx = FVector2D::ZeroVector;
    FLinearColor Color = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    FString Texture;
    TObjectPtr<UStaticMeshComponent> Plane;   // set by the build
    TObjectPtr<UMaterialInstanceDynamic> Material;
    int32 ZoneIndex = -1;
    float Parallax = 0.0f;
    FVector2D PositionPx = FVector2D::ZeroVector;
    int32 Depth = 0;   // 0 far, 1 mid, 2 near
};

struct FMorvekDreamBackgrounds
{
    float FX = 0.5f;
    float FY = 0.6f;
    float Fade = 150.0f;
    float YPad = 48.0f;
    float Blend = 120.0f;
    bool bCaveMode = false;
    FLinearColor Tint = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Cave mode: zone names and top colours in file order, and the cuts between them (x, width).
    std::vector<FName> CaveZones;
    std::vector<FLinearColor> CaveZoneColors;
    std::vector<FVector2D> Cuts;
    std::vector<FMorvekDreamBackgroundLayer> Layers;
};

// The eight pictures of "layers", as object paths (empty: none).
struct FMorvekDreamLayerPaths
{
    FString Terrain;
    FString TerrainBare;
    FString Back;
    FString Front;
    FString FrontPieces;
    FString Light;
    FString Vignette;
    FString Fill;
};

struct FMorvekDreamLevel
{
    int32 LevelWidthTiles = 0;
    int32 LevelHeightTiles = 0;
    float TilePx = 16.0f;
    std::vector<FString> SolidRows;   // top row first; '#' is solid
    std::vector<FMorvekDreamSection> Sections;
    std::vector<FMorvekDreamCheckpoint> Checkpoints;
    std::vector<FMorvekDreamSignEntry> Signs;
    std::vector<FMorvekDreamPit> Pits;
    std::unordered_map<FName, FVector2D> Warps;
    std::vector<FJsonValue> Objects;   // the "objects" array's values, unchanged
    FVector2D StartPx = FVector2D::ZeroVector;
    float KillY = 1000000000.0f;
    FMorvekDreamLayerPaths Layers;
    int32 FillCount = 1;
    std::vector<FMorvekDreamFillRange> FillRanges;
    FVector2D ForegroundAtlasPx = FVector2D::ZeroVector;
    std::vector<FMorvekDreamForegroundPiece> ForegroundPieces;
    FMorvekDreamBackgrounds Backgrounds;
    std::map<FString, float> WebPlayer;
    // Numbers of the file that are not finite or beyond 10,000,000: each reads as its default.
    int32 IgnoredNumbers = 0;

    // Reads Text into this level (lists are appended to, not cleared). True when the grid is
    // usable: W > 0, H > 0 and H "solid" rows. On false, OutReason says why in a few words.
    bool Parse(const FString& Text, FString* OutReason = nullptr);

    // True outside the grid, and on a '#' cell; a row shorter than the grid is open past its end.
    [[nodiscard]] bool IsSolid(int32 Col, int32 Row) const;
    // The first fill range holding Column, or null.
    [[nodiscard]] const FMorvekDreamFillRange* FindFillRange(double Column) const;
    // The named warp (names compare without regard to case), or null.
    [[nodiscard]] const FVector2D* FindWarp(FName Name) const;
};

// "#rrggbb" or "rgb(r, g, b)" as sRGB bytes; anything else is opaque black.
[[nodiscard]] FLinearColor ParseDreamColor(const FString& Text);
// Text of a JSON value for object records: strings as they are, numbers with at most six
// decimals and no trailing zeros, booleans as "true"/"false", arrays and objects as compact
// JSON, null as "".
[[nodiscard]] FString JsonValueToString(const FJsonValue& Value);
// The member's number, or Default when Object is null or the member is missing or not a number.
[[nodiscard]] float GetNumberFieldOr(const FJsonValue* Object, const FString& Key, float Default);
