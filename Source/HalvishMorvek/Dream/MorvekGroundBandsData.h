#pragma once
// The dream level's ground bands: the painted foreground terrain, described by
// Content/Data/dream_ground_bands.json and three pictures per named sheet (floor, wall, pieces),
// plus the pictures derived from them at load time (the upside-down ceiling picture and the
// dithered fade strips). Positions and sizes are dream pixels of the level (x right, y down).
// Pictures are 32-bit BGRA words, row-major from the top row, sRGB, straight alpha.
//
// DrawGroundBands paints one window of the level from this data for a camera position; every
// rounding step is part of its contract (the picture must match reference renders exactly).
// Implementation by concern: MorvekGroundBandsData.cpp (the file), MorvekGroundBandsDataDraw.cpp.

#include "CoreMinimal.h"

#include <vector>

enum class EMorvekGroundEnd : uint8
{
    None = 0,
    Outer = 1,
    Inner = 2,
    Join = 3,
    CInner = 4,
    COuter = 5,
    Fade = 6,
    Cut = 7,
};

struct FMorvekGroundPicture
{
    int32 Width = 0;
    int32 Height = 0;
    std::vector<uint32> Pixels;
};

// A wall end's link to a floor (Under false) or ceiling (Under true) of the band drawing it.
struct FMorvekGroundLink
{
    bool bPresent = false;
    bool bUnder = false;
    int32 I = -1;
};

struct FMorvekGroundWall
{
    double Face = 1.0;   // above 0 faces +x (its body lies left of X)
    double X = 0.0;
    double Wx = 0.0;     // the camera x at which the wall stands at X
    double Y0 = 0.0;
    double Y1 = 0.0;
    double Thick = 0.0;
    double LxRest = 0.0;
    EMorvekGroundEnd EndT = EMorvekGroundEnd::None;
    EMorvekGroundEnd EndB = EMorvekGroundEnd::None;
    int32 Mat = 0;
    FMorvekGroundLink HT, HB, CT, CB;
};

struct FMorvekGroundFloor
{
    double X0 = 0.0;
    double X1 = 0.0;
    double Y = 0.0;
    double FloorY = 0.0;   // the camera y at which the line stands at Y
    double Depth = 0.0;
    double Md = 160.0;
    int32 Mat = 0;
    EMorvekGroundEnd EndL = EMorvekGroundEnd::None;
    EMorvekGroundEnd EndR = EMorvekGroundEnd::None;
    int32 VL = -1;
    int32 VR = -1;
    bool bBlendL = false;
    bool bBlendR = false;
};

struct FMorvekGroundPiece
{
    int32 V = 0;
    double X = 0.0;
    double Wx = 0.0;
    int32 Mat = 0;
    int32 Floor = -1;
    int32 Sx = 0, Sy = 0, W = 0, H = 0;
};

struct FMorvekGroundBand
{
    double F = 1.0;      // parallax factor
    double Top = 0.0;
    double Up = 1.0;
    double Down = 1.0;
    int32 P = 128;
    int32 Cw = 0;
    int32 Bump = 0;
    int32 Rows = 0;      // 0: nothing of the band is drawn
    int32 Inset = 0;
    int32 Ext = 0;
    int32 OvB = 0;
    std::vector<FMorvekGroundFloor> Floors;
    std::vector<FMorvekGroundFloor> Ceilings;
    std::vector<int32> Walls;
    std::vector<FMorvekGroundPiece> Pieces;
};

struct FMorvekGroundRect
{
    int32 X = 0, Y = 0, W = 0, H = 0;
    int32 Sheet = 0;
};

struct FMorvekGroundSheet
{
    FName Name;
    FMorvekGroundPicture Floor;
    FMorvekGroundPicture Wall;
    FMorvekGroundPicture Pieces;
    FMorvekGroundPicture Ceiling;         // the floor picture's 80-row strips upside down
    FMorvekGroundPicture FloorFades;      // 768 x 240
    FMorvekGroundPicture CeilingFades;    // 768 x 240
    FMorvekGroundPicture WallFades;       // 640 x 576
    uint32 Dark = 0xFF000000u;            // opaque black
};

struct FMorvekGroundBandsData
{
    bool bLoaded = false;
    std::vector<FMorvekGroundSheet> Sheets;
    std::vector<FMorvekGroundBand> Bands;
    std::vector<FMorvekGroundWall> Walls;
    std::vector<int32> FillOrder;
    std::vector<FMorvekGroundRect> FillRects;

    // Reads "Data/dream_ground_bands.json" and its pictures from the first content root that has
    // them; true when everything loaded. On false, OutReason (when given) says why.
    bool Load(FString* OutReason = nullptr);
    // The same from a file under a content root ("Data/x.json") or from text; sheet pictures are
    // named relative to the Data folder and never leave the content roots.
    bool LoadFile(const FString& RelativePath, FString* OutReason = nullptr);
    bool LoadText(const FString& Text, FString* OutReason = nullptr);
};

// Four dithered copies side by side of Source's top-left Width x Height pixels, keeping 3, 6, 10
// and 13 of every 16 of them.
void BuildFadeStrips(const FMorvekGroundPicture& Source, int32 Width, int32 Height, FMorvekGroundPicture& Out);

// Paints the window (Left, Top, Width, Height) of the level into Out (resized to Width x Height,
// cleared to transparent) for the camera at (CameraX, CameraY), all in dream pixels. Layer < 0
// paints every band, else that band alone. Nothing is painted when the data is not loaded.
void DrawGroundBands(const FMorvekGroundBandsData& Data, double CameraX, double CameraY, int32 Left, int32 Top, int32 Width,
                     int32 Height, std::vector<uint32>& Out, int32 Layer);
