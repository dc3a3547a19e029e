#pragma once
// FMorvekUIPixelCanvas: a grid of art pixels laid over a widget for one paint, each art pixel a
// whole number of device pixels wide. Callers design for a canvas size (384 x 216 for most
// widgets, 480 x 270 for the dithered fade) and add CanvasOffsetX/Y; on larger screens the
// margins around the designed canvas are drawable too. Coordinates and sizes are whole art pixels
// of the visible area, (0, 0) at its top left.

#include "CoreMinimal.h"
#include "Slate/Geometry.h"

#include <functional>

class FSlateWindowElementList;

class FMorvekUIPixelCanvas
{
public:
    // Draws into Elements on Layer, over Geometry, for a designed canvas of DesignWidth x DesignHeight.
    FMorvekUIPixelCanvas(FSlateWindowElementList& InElements, const FGeometry& InGeometry, int32 InLayer, int32 DesignWidth,
                         int32 DesignHeight);

    int32 Scale = 1;             // device pixels per art pixel, at least 1
    int32 VisibleWidth = 0;      // whole art pixels across the widget
    int32 VisibleHeight = 0;
    int32 CanvasOffsetX = 0;     // where the designed canvas starts in the visible area
    int32 CanvasOffsetY = 0;
    float Opacity = 1.f;         // multiplies every alpha drawn
    float LocalOriginX = 0.f;    // local position of art pixel (0, 0)
    float LocalOriginY = 0.f;
    float UnitsPerArtPixel = 1.f;

    [[nodiscard]] FVector2f ToLocal(float X, float Y) const;
    [[nodiscard]] float ToLocalScale(float Length) const { return Length * UnitsPerArtPixel; }

    // A solid rectangle; nothing when empty or at an alpha of 0.003 or less. Advances the layer.
    void FillRect(int32 X, int32 Y, int32 Width, int32 Height, const FLinearColor& Color);

    // Fills the visible area in cells of 2 x 2 art pixels: a cell is filled when its coverage
    // exceeds the 4 x 4 ordered-dither threshold of the cell; each row's filled cells are drawn as
    // runs. Advances the layer once.
    void FillDithered(const FLinearColor& Color, const std::function<float(int32 CellX, int32 CellY)>& CoverageOf);

    // Cells of the dithered fill across and down (half the visible size, an odd size adding one).
    [[nodiscard]] int32 GetCellColumns() const { return (VisibleWidth + 1) / 2; }
    [[nodiscard]] int32 GetCellRows() const { return (VisibleHeight + 1) / 2; }

    [[nodiscard]] int32 GetLayer() const { return Layer; }

private:
    void DrawBox(float X, float Y, float Width, float Height, const FLinearColor& Color);

    FSlateWindowElementList& Elements;
    FGeometry Geometry;
    int32 Layer = 0;
};
